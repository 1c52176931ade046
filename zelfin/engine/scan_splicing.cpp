#include "zelfin/engine/scan_splicing.h"

#include <algorithm>
#include <cstring>

#include "zelfin/engine/bit_string.h"

namespace zelfin {

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

// Where the restart marker after from lies (its 0xFF), before end; kNone
// when the interval runs to end.
size_t NextRestart(const uint8_t *bytes, size_t from, size_t end) {
    while (from < end) {
        const void *ff = std::memchr(bytes + from, 0xFF, end - from);
        if (ff == nullptr) return kNone;
        const size_t at = static_cast<size_t>(static_cast<const uint8_t *>(ff) - bytes);
        if (at + 1 < end && bytes[at + 1] >= 0xD0 && bytes[at + 1] <= 0xD7) return at;
        from = at + 1;
    }
    return kNone;
}


// Puts a 0x00 after every 0xFF of out from byte from on, in place: the
// 0xFF found first, then each run moved back to its place, last first.
void StuffInPlace(ByteBuffer &out, size_t from) {
    thread_local std::vector<size_t> marks;
    marks.clear();
    const size_t end = out.size();
    for (size_t at = from; at < end;) {
        const void *ff = std::memchr(out.data() + at, 0xFF, end - at);
        if (ff == nullptr) break;
        at = static_cast<size_t>(static_cast<const uint8_t *>(ff) - out.data()) + 1;
        marks.push_back(at);  // a 0x00 goes here
    }
    if (marks.empty()) return;
    out.resize(end + marks.size());
    size_t runEnd = end;
    for (size_t k = marks.size(); k > 0; --k) {
        const size_t mark = marks[k - 1];
        // Bytes [mark, runEnd) move k places on; the 0x00 lands before them.
        std::memmove(out.data() + mark + k, out.data() + mark, runEnd - mark);
        out[mark + k - 1] = 0x00;
        runEnd = mark;
    }
}

// Where the old bytes from from on hold `bytes` bytes of data (each 0xFF
// with its 0x00 counted once); nullptr when they hold fewer or a 0xFF is
// not followed by its 0x00.
const uint8_t *AfterDataBytes(const uint8_t *from, const uint8_t *end, uint64_t bytes) {
    while (bytes > 0) {
        const size_t window = static_cast<size_t>(std::min<uint64_t>(bytes, static_cast<uint64_t>(end - from)));
        if (window == 0) return nullptr;
        const auto *ff = static_cast<const uint8_t *>(std::memchr(from, 0xFF, window));
        if (ff == nullptr) {
            from += window;
            bytes -= window;
            continue;
        }
        bytes -= static_cast<uint64_t>(ff + 1 - from);
        from = ff + 1;
        if (from >= end || *from != 0x00) return nullptr;
        ++from;
    }
    return from;
}

// One changed interval, its old bytes [from, end), appended to out. The
// whole bytes before the first span are the same in the new file: they are
// copied as they stand, and only the rest is taken apart and rebuilt.
bool SpliceInterval(const uint8_t *from, const uint8_t *end, const package::IntervalSplice &interval,
                    ByteBuffer &scratch, ByteBuffer &out) {
    const uint64_t same = (interval.spans.empty() ? interval.oldDataBits : interval.spans.front().oldStart) / 8;
    const uint8_t *rest = AfterDataBytes(from, end, same);
    if (rest == nullptr) return false;
    out.insert(out.end(), from, rest);
    const uint64_t skipped = same * 8;
    if (!UnstuffInto(rest, end, scratch)) return false;
    const uint64_t oldBits = static_cast<uint64_t>(scratch.size() - 8) * 8 + skipped;
    if (interval.oldDataBits > oldBits) return false;
    uint64_t newBits = interval.oldDataBits - skipped;
    for (const package::BitSpan &span : interval.spans)
        newBits = newBits - (span.oldEnd - span.oldStart) + span.newBitCount;
    const size_t rebuilt = out.size();
    BitWriter sink(out, newBits);
    uint64_t at = skipped;
    std::vector<uint8_t> padded;
    for (const package::BitSpan &span : interval.spans) {
        sink.CopyBits(scratch.data(), at - skipped, span.oldStart - skipped);
        padded.assign(span.newBits.begin(), span.newBits.end());
        padded.resize(padded.size() + 8, 0);
        sink.CopyBits(padded.data(), 0, span.newBitCount);
        at = span.oldEnd;
    }
    sink.CopyBits(scratch.data(), at - skipped, interval.oldDataBits - skipped);
    sink.Finish();
    StuffInPlace(out, rebuilt);
    return true;
}

}  // namespace

bool UnstuffInto(const uint8_t *from, const uint8_t *end, ByteBuffer &to) {
    to.resize(static_cast<size_t>(end - from) + 8);
    uint8_t *out = to.data();
    while (from < end) {
        const auto *ff = static_cast<const uint8_t *>(std::memchr(from, 0xFF, static_cast<size_t>(end - from)));
        const uint8_t *runEnd = ff == nullptr ? end : ff + 1;
        std::memcpy(out, from, static_cast<size_t>(runEnd - from));
        out += runEnd - from;
        from = runEnd;
        if (ff == nullptr) break;
        if (from >= end || *from != 0x00) return false;
        ++from;
    }
    const size_t size = static_cast<size_t>(out - to.data());
    std::memset(to.data() + size, 0, 8);
    to.resize(size + 8);
    return true;
}

std::optional<std::vector<uint8_t>> SpliceFile(const uint8_t *old, size_t size, const package::FileSplice &splice) {
    ByteBuffer out;
    if (!SpliceFileInto(old, size, splice, out)) return std::nullopt;
    return std::vector<uint8_t>(out.begin(), out.end());
}

bool SpliceFileInto(const uint8_t *old, size_t size, const package::FileSplice &splice, ByteBuffer &out) {
    // The list's reader has put every offset in order within oldSize.
    if (splice.oldSize != size || splice.scanEnd > size || splice.scanStart > splice.scanEnd ||
        splice.headerResume > splice.scanStart || splice.headerKept > splice.headerResume)
        return false;
    out.clear();
    // Only a hint: a record that promises more than it can make fails below.
    // The writer of a changed interval asks for 8 bytes more than it keeps;
    // a quarter more leaves room for the next, slightly larger file.
    const size_t expected = static_cast<size_t>(std::min<uint64_t>(splice.newSize, uint64_t{size} * 2 + (1u << 20)));
    if (out.capacity() < expected + 16) out.reserve(expected + expected / 4 + 16);
    out.insert(out.end(), old, old + splice.headerKept);
    out.insert(out.end(), splice.headerInsert.begin(), splice.headerInsert.end());
    out.insert(out.end(), old + splice.headerResume, old + splice.scanStart);

    const size_t scanEnd = static_cast<size_t>(splice.scanEnd);
    size_t at = static_cast<size_t>(splice.scanStart);
    uint32_t index = 0;
    thread_local ByteBuffer scratch;
    for (const package::IntervalSplice &interval : splice.intervals) {
        // The intervals before it as they are, with their markers.
        const size_t copyFrom = at;
        while (index < interval.index) {
            const size_t restart = NextRestart(old, at, scanEnd);
            if (restart == kNone) return false;
            at = restart + 2;
            ++index;
        }
        out.insert(out.end(), old + copyFrom, old + at);
        const size_t end = [&] {
            const size_t next = NextRestart(old, at, scanEnd);
            return next == kNone ? scanEnd : next;
        }();
        if (!SpliceInterval(old + at, old + end, interval, scratch, out)) return false;
        at = end;
    }
    out.insert(out.end(), old + at, old + size);
    return out.size() == splice.newSize;
}

}  // namespace zelfin
