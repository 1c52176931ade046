#include "nviewlib/jpeg_layout.h"

#include <cstring>
#include <memory>
#include <new>

namespace nviewlib {

namespace {

// Bytes of the file by position, read a window at a time: segments are
// visited in order and entropy data is scanned forward.
class Window {
public:
    explicit Window(InputFile &file) : file_(file) {}

    // The byte at pos, or -1 past the end (or on a read error).
    int At(int64_t pos) {
        if (pos < start_ || pos >= start_ + static_cast<int64_t>(length_)) {
            if (pos < 0 || pos >= file_.Size()) return -1;
            start_ = pos;
            length_ = file_.ReadAt(pos, buffer_, sizeof buffer_);
            if (length_ == 0) return -1;
        }
        return buffer_[pos - start_];
    }
    // Position of the next 0xFF at or after pos, or the file's size.
    int64_t NextFF(int64_t pos) {
        for (;;) {
            if (At(pos) < 0) return file_.Size();
            const size_t from = static_cast<size_t>(pos - start_);
            const void *hit = std::memchr(buffer_ + from, 0xFF, length_ - from);
            if (hit != nullptr) return start_ + (static_cast<const uint8_t *>(hit) - buffer_);
            pos = start_ + static_cast<int64_t>(length_);
        }
    }
    bool Copy(int64_t pos, size_t count, std::vector<uint8_t> &to) {
        to.resize(count);
        return count == 0 || file_.ReadAt(pos, to.data(), count) == count;
    }

private:
    InputFile &file_;
    uint8_t buffer_[64 * 1024];
    int64_t start_ = 0;
    size_t length_ = 0;
};

bool IsKept(int marker) { return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE; }

// Standalone markers carry no length.
bool IsStandalone(int marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }

// Past the entropy-coded data that starts at pos: the position of the 0xFF
// of the marker that ends it (or the file's size).
int64_t SkipEntropyData(Window &w, int64_t pos, int64_t size) {
    for (;;) {
        pos = w.NextFF(pos);
        if (pos >= size) return size;
        int next = w.At(pos + 1);
        // Fill bytes: 0xFF may repeat before a marker.
        int64_t at = pos;
        while (next == 0xFF) next = w.At(++at + 1);
        if (next < 0) return size;
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
            pos = at + 2;
            continue;
        }
        return at;
    }
}

bool Walk(InputFile &file, JpegMetadata &out) {
    auto window = std::unique_ptr<Window>(new (std::nothrow) Window(file));
    if (!window) return false;
    Window &w = *window;
    const int64_t size = file.Size();
    out = JpegMetadata{};
    if (w.At(0) != 0xFF || w.At(1) != 0xD8) return false;
    out.fromJpeg = true;
    int64_t pos = 2;
    for (;;) {
        // Stray bytes before a marker are passed over, as decoders do.
        pos = w.NextFF(pos);
        int marker = w.At(pos + 1);
        while (marker == 0xFF) marker = w.At(++pos + 1);
        if (marker < 0) break;  // the file ends before its EOI
        pos += 2;
        if (marker == 0xD9) {
            out.pictureEnd = pos;
            return w.Copy(pos, static_cast<size_t>(size - pos), out.trailer);
        }
        if (IsStandalone(marker)) continue;
        const int hi = w.At(pos), lo = w.At(pos + 1);
        if (hi < 0 || lo < 0) break;
        const int length = hi << 8 | lo;
        if (length < 2 || pos + length > size) return false;
        if (IsKept(marker)) {
            JpegSegment segment;
            segment.marker = static_cast<uint8_t>(marker);
            segment.offset = pos + 2;
            if (!w.Copy(pos + 2, static_cast<size_t>(length - 2), segment.data)) return false;
            out.segments.push_back(std::move(segment));
        }
        pos += length;
        if (marker == 0xDA) pos = SkipEntropyData(w, pos, size);
    }
    out.pictureEnd = size;
    out.trailer.clear();
    return true;
}

uint32_t Get(const uint8_t *p, bool little, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint32_t{p[i]} << (8 * (little ? i : bytes - 1 - i));
    return v;
}

void Put(uint8_t *p, bool little, int bytes, uint32_t v) {
    for (int i = 0; i < bytes; ++i) p[little ? i : bytes - 1 - i] = static_cast<uint8_t>(v >> (8 * i));
}

bool IsMpf(const JpegSegment &s) {
    return s.marker == 0xE2 && s.data.size() >= 4 && std::memcmp(s.data.data(), "MPF\0", 4) == 0;
}

}  // namespace

bool ReadJpegMetadata(InputFile &file, JpegMetadata &out) {
    try {
        if (Walk(file, out)) return true;
    } catch (const std::bad_alloc &) {
    }
    out = JpegMetadata{};
    return false;
}

bool ReadJpegMetadata(const uint8_t *bytes, size_t size, JpegMetadata &out) {
    InputFile input;
    if (!input.OpenMemory(bytes, static_cast<int64_t>(size))) return false;
    return ReadJpegMetadata(input, out);
}

int64_t PayloadOffsetInNewFile(const JpegMetadata &metadata, size_t index) {
    int64_t at = 2;  // SOI
    for (size_t i = 0; i < index && i < metadata.segments.size(); ++i)
        at += 4 + static_cast<int64_t>(metadata.segments[i].data.size());
    return at + 4;  // the marker and length of the segment itself
}

bool CorrectedMpfIndex(const JpegMetadata &metadata, int64_t newPictureEnd, size_t &index,
                       std::vector<uint8_t> &payload) {
    for (index = 0; index < metadata.segments.size(); ++index)
        if (IsMpf(metadata.segments[index])) break;
    if (index == metadata.segments.size()) return false;
    const JpegSegment &mpf = metadata.segments[index];
    payload = mpf.data;
    // Offsets count from the byte order mark of the TIFF-like header that
    // follows "MPF\0".
    uint8_t *tiff = payload.data() + 4;
    const size_t room = payload.size() - 4;
    if (room < 8) return false;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        little = false;
    else
        return false;
    const uint32_t ifd = Get(tiff + 4, little, 4);
    if (ifd > room - 2) return false;
    const uint32_t tags = Get(tiff + ifd, little, 2);
    const int64_t oldBase = mpf.offset + 4, newBase = PayloadOffsetInNewFile(metadata, index) + 4;
    const int64_t shift = newPictureEnd - metadata.pictureEnd;
    bool changed = false;
    for (uint32_t t = 0; t < tags; ++t) {
        const size_t entry = ifd + 2 + size_t{t} * 12;
        if (entry + 12 > room) return false;
        if (Get(tiff + entry, little, 2) != 0xB002) continue;  // MP Entry
        const uint32_t count = Get(tiff + entry + 4, little, 4);
        const uint32_t at = Get(tiff + entry + 8, little, 4);
        if (count % 16 != 0 || at > room || count > room - at) return false;
        for (uint32_t e = 0; e < count / 16; ++e) {
            uint8_t *picture = tiff + at + size_t{e} * 16;
            const uint32_t length = Get(picture + 4, little, 4);
            const uint32_t offset = Get(picture + 8, little, 4);
            if (offset == 0) {
                // The main picture: it starts at the file's SOI.
                const int64_t corrected = int64_t{length} + shift;
                if (corrected <= 0 || corrected > UINT32_MAX) return false;
                Put(picture + 4, little, 4, static_cast<uint32_t>(corrected));
                changed |= corrected != length;
                continue;
            }
            const int64_t where = oldBase + offset;
            // Only pictures in the trailer move with it; an offset into the
            // main picture has no meaning once it is coded anew, and stays.
            if (where < metadata.pictureEnd) continue;
            const int64_t corrected = where + shift - newBase;
            if (corrected <= 0 || corrected > UINT32_MAX) return false;
            Put(picture + 8, little, 4, static_cast<uint32_t>(corrected));
            changed |= corrected != offset;
        }
    }
    return changed;
}

}  // namespace nviewlib
