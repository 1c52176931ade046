#pragma once
#include <cstdint>

namespace zelforge {

// A rectangle of a picture in pixels: columns x .. x + width - 1, rows
// y .. y + height - 1. The corners of an entry are (x, y) and
// (x + width, y + height), as marking would set them.
struct ChangeRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    [[nodiscard]] int64_t Area() const { return int64_t{width} * height; }
    friend bool operator==(const ChangeRect &, const ChangeRect &) = default;
};

}  // namespace zelforge
