#include "package/splice_list.h"

#include <cstring>
#include <set>

#include "platform/file.h"

namespace package {

namespace {

constexpr char kMagic[8] = {'Z', 'E', 'L', 'S', 'P', 'L', '0', '1'};

// No JPEG file the applier opens comes near this, and sums of a few such
// values stay far from overflowing 64 bits.
constexpr uint64_t kMaxFileSize = uint64_t{1} << 40;
constexpr uint64_t kMaxBits = kMaxFileSize * 8;

class Writer {
public:
    void U16(uint16_t v) { Little(v, 2); }
    void U32(uint32_t v) { Little(v, 4); }
    void U64(uint64_t v) { Little(v, 8); }
    void Bytes(const void *data, size_t size) {
        const auto *p = static_cast<const uint8_t *>(data);
        out.insert(out.end(), p, p + size);
    }
    std::vector<uint8_t> out;

private:
    void Little(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};

class Reader {
public:
    Reader(const uint8_t *bytes, size_t size) : p_(bytes), left_(size) {}
    bool U16(uint16_t &v) { return Little(v, 2); }
    bool U32(uint32_t &v) { return Little(v, 4); }
    bool U64(uint64_t &v) { return Little(v, 8); }
    bool Bytes(std::vector<uint8_t> &to, uint64_t size) {
        if (size > left_) return false;
        to.assign(p_, p_ + size);
        p_ += size;
        left_ -= static_cast<size_t>(size);
        return true;
    }
    [[nodiscard]] size_t Left() const { return left_; }

private:
    template <typename T>
    bool Little(T &v, int bytes) {
        if (left_ < static_cast<size_t>(bytes)) return false;
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= uint64_t{p_[i]} << (8 * i);
        v = static_cast<T>(value);
        p_ += bytes;
        left_ -= static_cast<size_t>(bytes);
        return true;
    }
    const uint8_t *p_;
    size_t left_;
};

bool ReadSpan(Reader &in, BitSpan &span, uint64_t &previousEnd, uint64_t dataBits) {
    if (!in.U64(span.oldStart) || !in.U64(span.oldEnd) || !in.U64(span.newBitCount)) return false;
    if (span.oldStart < previousEnd || span.oldEnd < span.oldStart || span.oldEnd > dataBits) return false;
    if (span.newBitCount > kMaxBits) return false;
    if (!in.Bytes(span.newBits, (span.newBitCount + 7) / 8)) return false;
    previousEnd = span.oldEnd;
    return true;
}

bool ReadInterval(Reader &in, IntervalSplice &interval, const FileSplice &file) {
    uint32_t spans = 0;
    if (!in.U32(interval.index) || !in.U64(interval.oldDataBits) || !in.U32(spans)) return false;
    // An interval's data lies inside the scan.
    if (interval.oldDataBits > (file.scanEnd - file.scanStart) * 8) return false;
    // Every span takes at least its 24 bytes of offsets.
    if (spans > in.Left() / 24) return false;
    interval.spans.resize(spans);
    uint64_t previousEnd = 0;
    for (BitSpan &span : interval.spans)
        if (!ReadSpan(in, span, previousEnd, interval.oldDataBits)) return false;
    return true;
}

bool ReadFile(Reader &in, FileSplice &file) {
    uint16_t nameLength = 0;
    std::vector<uint8_t> name;
    if (!in.U16(nameLength) || nameLength == 0 || !in.Bytes(name, nameLength)) return false;
    file.name.assign(name.begin(), name.end());
    uint32_t insertLength = 0, intervals = 0;
    if (!in.U64(file.oldSize) || !in.U64(file.newSize) || !in.U64(file.headerKept) || !in.U64(file.headerResume) ||
        !in.U32(insertLength) || !in.Bytes(file.headerInsert, insertLength) || !in.U64(file.scanStart) ||
        !in.U64(file.scanEnd) || !in.U32(intervals))
        return false;
    if (file.oldSize > kMaxFileSize || file.newSize > kMaxFileSize) return false;
    if (file.headerKept > file.headerResume || file.headerResume > file.scanStart ||
        file.scanStart > file.scanEnd || file.scanEnd > file.oldSize)
        return false;
    // Every interval takes at least its 16 bytes.
    if (intervals > in.Left() / 16) return false;
    file.intervals.resize(intervals);
    for (size_t i = 0; i < file.intervals.size(); ++i) {
        if (!ReadInterval(in, file.intervals[i], file)) return false;
        if (i > 0 && file.intervals[i].index <= file.intervals[i - 1].index) return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> FormatSpliceList(const SpliceList &list) {
    Writer w;
    w.Bytes(kMagic, sizeof kMagic);
    w.U32(static_cast<uint32_t>(list.size()));
    for (const FileSplice &file : list) {
        w.U16(static_cast<uint16_t>(file.name.size()));
        w.Bytes(file.name.data(), file.name.size());
        w.U64(file.oldSize);
        w.U64(file.newSize);
        w.U64(file.headerKept);
        w.U64(file.headerResume);
        w.U32(static_cast<uint32_t>(file.headerInsert.size()));
        w.Bytes(file.headerInsert.data(), file.headerInsert.size());
        w.U64(file.scanStart);
        w.U64(file.scanEnd);
        w.U32(static_cast<uint32_t>(file.intervals.size()));
        for (const IntervalSplice &interval : file.intervals) {
            w.U32(interval.index);
            w.U64(interval.oldDataBits);
            w.U32(static_cast<uint32_t>(interval.spans.size()));
            for (const BitSpan &span : interval.spans) {
                w.U64(span.oldStart);
                w.U64(span.oldEnd);
                w.U64(span.newBitCount);
                w.Bytes(span.newBits.data(), span.newBits.size());
            }
        }
    }
    return std::move(w.out);
}

std::optional<SpliceList> ParseSpliceList(const uint8_t *bytes, size_t size) {
    if (size < sizeof kMagic + 4 || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return std::nullopt;
    Reader in(bytes + sizeof kMagic, size - sizeof kMagic);
    uint32_t count = 0;
    // Every record takes at least its 59 bytes (a one-byte name, no intervals).
    if (!in.U32(count) || count > in.Left() / 59) return std::nullopt;
    SpliceList list(count);
    std::set<std::string> names;
    for (FileSplice &file : list) {
        if (!ReadFile(in, file) || !names.insert(file.name).second) return std::nullopt;
    }
    if (in.Left() != 0) return std::nullopt;
    return list;
}

std::optional<SpliceList> ReadSpliceListFile(const std::string &path) {
    if (!platform::FileExists(path)) return SpliceList{};
    const std::optional<std::vector<uint8_t>> bytes = platform::ReadWholeFile(path);
    if (!bytes) return std::nullopt;
    return ParseSpliceList(bytes->data(), bytes->size());
}

}  // namespace package
