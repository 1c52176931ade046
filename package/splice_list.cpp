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

// Every number is written in as few bytes as it needs: seven bits a byte,
// low bits first, the top bit set on every byte but the last. A span's
// offsets then take a few bytes instead of 24.
class Writer {
public:
    void Number(uint64_t v) {
        while (v >= 0x80) {
            out.push_back(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        out.push_back(static_cast<uint8_t>(v));
    }
    void Bytes(const void *data, size_t size) {
        const auto *p = static_cast<const uint8_t *>(data);
        out.insert(out.end(), p, p + size);
    }
    std::vector<uint8_t> out;
};

class Reader {
public:
    Reader(const uint8_t *bytes, size_t size) : p_(bytes), left_(size) {}
    // False for a number that runs past the end or past 64 bits, or is not
    // written in its fewest bytes (every number has one spelling).
    template <typename T>
    bool Number(T &v) {
        uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (left_ == 0) return false;
            const uint8_t byte = *p_++;
            --left_;
            const uint64_t bits = byte & 0x7F;
            if (shift == 63 && bits > 1) return false;
            value |= bits << shift;
            if ((byte & 0x80) == 0) {
                if (byte == 0 && shift > 0) return false;
                if (value > static_cast<uint64_t>(static_cast<T>(-1))) return false;
                v = static_cast<T>(value);
                return true;
            }
        }
        return false;
    }
    bool Bytes(std::vector<uint8_t> &to, uint64_t size) {
        if (size > left_) return false;
        to.assign(p_, p_ + size);
        p_ += size;
        left_ -= static_cast<size_t>(size);
        return true;
    }
    [[nodiscard]] size_t Left() const { return left_; }

private:
    const uint8_t *p_;
    size_t left_;
};

// A span is written as its distance from the end of the one before (or the
// interval's start), its old length and its new length: small numbers.
bool ReadSpan(Reader &in, BitSpan &span, uint64_t &previousEnd, uint64_t dataBits) {
    uint64_t gap = 0, oldLength = 0;
    if (!in.Number(gap) || !in.Number(oldLength) || !in.Number(span.newBitCount)) return false;
    if (gap > dataBits || oldLength > dataBits || span.newBitCount > kMaxBits) return false;
    span.oldStart = previousEnd + gap;
    span.oldEnd = span.oldStart + oldLength;
    if (span.oldEnd > dataBits) return false;
    if (!in.Bytes(span.newBits, (span.newBitCount + 7) / 8)) return false;
    previousEnd = span.oldEnd;
    return true;
}

bool ReadInterval(Reader &in, IntervalSplice &interval, const FileSplice &file) {
    uint32_t spans = 0;
    if (!in.Number(interval.index) || !in.Number(interval.oldDataBits) || !in.Number(spans)) return false;
    // An interval's data lies inside the scan.
    if (interval.oldDataBits > (file.scanEnd - file.scanStart) * 8) return false;
    // Every span takes at least its three numbers.
    if (spans > in.Left() / 3) return false;
    interval.spans.resize(spans);
    uint64_t previousEnd = 0;
    for (BitSpan &span : interval.spans)
        if (!ReadSpan(in, span, previousEnd, interval.oldDataBits)) return false;
    return true;
}

bool ReadFile(Reader &in, FileSplice &file) {
    uint32_t nameLength = 0;
    std::vector<uint8_t> name;
    if (!in.Number(nameLength) || nameLength == 0 || !in.Bytes(name, nameLength)) return false;
    file.name.assign(name.begin(), name.end());
    uint32_t insertLength = 0, intervals = 0;
    if (!in.Number(file.oldSize) || !in.Number(file.newSize) || !in.Number(file.headerKept) ||
        !in.Number(file.headerResume) || !in.Number(insertLength) || !in.Bytes(file.headerInsert, insertLength) ||
        !in.Number(file.scanStart) || !in.Number(file.scanEnd) || !in.Number(intervals))
        return false;
    if (file.oldSize > kMaxFileSize || file.newSize > kMaxFileSize) return false;
    if (file.headerKept > file.headerResume || file.headerResume > file.scanStart ||
        file.scanStart > file.scanEnd || file.scanEnd > file.oldSize)
        return false;
    // Every interval takes at least its three numbers.
    if (intervals > in.Left() / 3) return false;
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
    w.Number(list.size());
    for (const FileSplice &file : list) {
        w.Number(file.name.size());
        w.Bytes(file.name.data(), file.name.size());
        for (const uint64_t v : {file.oldSize, file.newSize, file.headerKept, file.headerResume}) w.Number(v);
        w.Number(file.headerInsert.size());
        w.Bytes(file.headerInsert.data(), file.headerInsert.size());
        w.Number(file.scanStart);
        w.Number(file.scanEnd);
        w.Number(file.intervals.size());
        for (const IntervalSplice &interval : file.intervals) {
            w.Number(interval.index);
            w.Number(interval.oldDataBits);
            w.Number(interval.spans.size());
            uint64_t previousEnd = 0;
            for (const BitSpan &span : interval.spans) {
                w.Number(span.oldStart - previousEnd);
                w.Number(span.oldEnd - span.oldStart);
                w.Number(span.newBitCount);
                previousEnd = span.oldEnd;
                w.Bytes(span.newBits.data(), span.newBits.size());
            }
        }
    }
    return std::move(w.out);
}

std::optional<SpliceList> ParseSpliceList(const uint8_t *bytes, size_t size) {
    if (size < sizeof kMagic + 1 || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return std::nullopt;
    Reader in(bytes + sizeof kMagic, size - sizeof kMagic);
    uint32_t count = 0;
    // Every record takes at least its 10 bytes (a one-byte name after its
    // length, then eight numbers).
    if (!in.Number(count) || count > in.Left() / 10) return std::nullopt;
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
