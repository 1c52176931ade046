#pragma once
#include <cstdint>
#include <vector>

#include "nviewlib/jpeg_metadata.h"
#include "nviewlib/replacement_file.h"

namespace nviewlib {

// Encodes width x height 0x00RRGGBB pixels (rows top to bottom, no padding)
// as a baseline JPEG into out: quality clamped to 1..100, 4:4:4 chroma from
// quality 90 up and 4:2:0 below, the standard Huffman tables. metadata, when not
// null, is carried over: its segments right after SOI in their order (for a
// JPEG's metadata no JFIF or Adobe header of libjpeg's own; an Adobe segment
// names the YCbCr transform), and after the EOI the old trailer, with an MPF
// index corrected to the new main picture's length. False on any libjpeg or
// write error.
// The same JPEG written a band of rows at a time: Start, Write every row
// in order (rows one after the other, width words each), Finish. Uses the
// calling thread's compressor, so one encoder per thread at a time. Any
// false abandons the file; so does destroying an encoder before Finish.
class JpegRowEncoder {
public:
    JpegRowEncoder() = default;
    JpegRowEncoder(const JpegRowEncoder &) = delete;
    JpegRowEncoder &operator=(const JpegRowEncoder &) = delete;
    ~JpegRowEncoder() { Abandon(); }

    [[nodiscard]] bool Start(int32_t width, int32_t height, int quality, const JpegMetadata *metadata,
                             ReplacementFile &out);
    // The same into memory, appended to out, without metadata.
    [[nodiscard]] bool Start(int32_t width, int32_t height, int quality, std::vector<uint8_t> &out);
    [[nodiscard]] bool Write(const uint32_t *rows, uint32_t count);
    [[nodiscard]] bool Finish();

private:
    bool StartInto(int32_t width, int32_t height, int quality, const JpegMetadata *metadata, ReplacementFile *file,
                   std::vector<uint8_t> *memory);
    void Abandon();
    bool active_ = false;
};

// The trailer of metadata appended to out, which holds a whole main picture
// written after metadata's segments, and its MPF index corrected.
[[nodiscard]] bool AppendTrailer(const JpegMetadata &metadata, ReplacementFile &out);

// The same picture, without metadata, as the whole file's bytes in out.
[[nodiscard]] bool EncodeJpegToMemory(const uint32_t *pixels, int32_t width, int32_t height, int quality,
                                      std::vector<uint8_t> &out);

[[nodiscard]] bool EncodeJpeg(const uint32_t *pixels, int32_t width, int32_t height, int quality,
                              const JpegMetadata *metadata, ReplacementFile &out);

}  // namespace nviewlib
