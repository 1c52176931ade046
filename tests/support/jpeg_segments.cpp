/*
 * Works on JPEG files at the byte level. It lists a file's markers, APPn and COM segments and the
 * bytes after the picture, reads the MPF index of a multi-picture file, and builds metadata-heavy
 * test files through EncodeJpeg. It then compares an old and a new file. LayoutOf and
 * MpfPicturesOf supply SegmentDifferences and CarriedOver, which return an empty string when
 * nothing differs. Malformed layouts throw std::runtime_error through Bad.
 */
#include "tests/support/jpeg_segments.h"

#include <cstring>
#include <sstream>
#include <stdexcept>

#include "tests/support/picture.h"

namespace testsupport {

namespace {

using Bytes = std::vector<uint8_t>;

[[noreturn]] void Bad(const char *what) { throw std::runtime_error(std::string("JPEG layout: ") + what); }

// Segment lengths are big-endian and include their own two bytes: 0x00 0x10 gives 16, which is a
// 14-byte payload.
size_t Length(const Bytes &f, size_t at) {
    if (at + 2 > f.size()) Bad("segment length past the end");
    return size_t{f[at]} << 8 | f[at + 1];
}

// little selects TIFF byte order ("II" little, "MM" big). The bytes 01 02 03 04 read as 0x04030201
// little-endian and 0x01020304 big-endian.
uint32_t Read32(const uint8_t *p, bool little) {
    return little ? uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24
                  : uint32_t{p[3]} | uint32_t{p[2]} << 8 | uint32_t{p[1]} << 16 | uint32_t{p[0]} << 24;
}
uint16_t Read16(const uint8_t *p, bool little) {
    return static_cast<uint16_t>(little ? p[0] | p[1] << 8 : p[1] | p[0] << 8);
}
// Puts the low byte first when little, last otherwise.
void Write32(uint8_t *p, uint32_t v, bool little) {
    for (int i = 0; i < 4; ++i) p[little ? i : 3 - i] = static_cast<uint8_t>(v >> (8 * i));
}
void Add16LE(Bytes &b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Add32LE(Bytes &b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The explicit length keeps embedded NULs, such as the two after "Exif".
Bytes Text(const char *s, size_t n) { return Bytes(s, s + n); }
Bytes Text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// A TIFF block in EXIF: orientation, and a thumbnail offset pointing inside
// the block (as cameras write it), which must stay valid.
Bytes ExifPayload() {
    // Offsets in the TIFF block count from its "II" mark, which is why tiff records where it
    // starts. The header takes 8 bytes, then a 2-byte count, two 12-byte entries and a 4-byte
    // link, ending at 8+2+24+4 = 38, the offset the thumbnail tag gives.
    Bytes b = Text("Exif\0\0", 6);
    const size_t tiff = b.size();
    b.insert(b.end(), {'I', 'I', 42, 0});
    Add32LE(b, 8);
    Add16LE(b, 2);
    Add16LE(b, 0x0112), Add16LE(b, 3), Add32LE(b, 1), Add32LE(b, 1);        // orientation 1
    Add16LE(b, 0x0201), Add16LE(b, 4), Add32LE(b, 1), Add32LE(b, 38);       // thumbnail offset
    Add32LE(b, 0);
    while (b.size() - tiff < 38) b.push_back(0);
    // SOI directly followed by EOI, placed at offset 38 where the thumbnail tag points.
    b.insert(b.end(), {0xFF, 0xD8, 0xFF, 0xD9});  // a stand-in thumbnail
    return b;
}

// An MPF index of count pictures in either byte order (cameras write both),
// its lengths and offsets left 0 for the caller.
Bytes MpfPayload(uint32_t count, bool little) {
    // Layout: "MPF\0", an 8-byte TIFF header, a three-entry IFD and a 4-byte link. The
    // 16-byte-per-picture index follows at 8+2+3*12+4 = 50 from the byte order mark, which is the
    // offset and 16 * count the size that the 0xB002 entry records.
    Bytes b = Text("MPF\0", 4);
    const auto add16 = [&](uint16_t v) {
        // Writes the two bytes in the chosen order, high byte first for big-endian.
        little ? Add16LE(b, v) : (b.push_back(static_cast<uint8_t>(v >> 8)), b.push_back(static_cast<uint8_t>(v)));
    };
    const auto add32 = [&](uint32_t v) {
        b.resize(b.size() + 4);
        Write32(&b[b.size() - 4], v, little);
    };
    if (little)
        b.insert(b.end(), {'I', 'I', 42, 0});
    else
        b.insert(b.end(), {'M', 'M', 0, 42});
    add32(8);
    add16(3);
    // Four bytes of type 7 fit in the value field, so the version is stored inline.
    add16(0xB000), add16(7), add32(4), b.insert(b.end(), {'0', '1', '0', '0'});
    add16(0xB001), add16(4), add32(1), add32(count);
    add16(0xB002), add16(7), add32(16 * count), add32(8 + 2 + 3 * 12 + 4);
    add32(0);  // no next IFD
    for (uint32_t i = 0; i < count; ++i) {
        // Each entry is an attribute word, a size, an offset and a last word. Size and offset stay
        // 0 here for MultiPictureJpeg to patch.
        add32(i == 0 ? 0x20030000u : 0x00010001u);
        add32(0), add32(0), add32(0);
    }
    return b;
}

}  // namespace

// Scans marker by marker. Markers without a length (0x01, RST0-7, SOI) are stepped over, and every
// other segment is skipped by its length, keeping APPn and COM payloads without their length
// bytes. headerMarkers collects markers up to and including the first SOS. pictureEnd lands just
// after EOI, or at the file's end if EOI is missing, and trailer holds everything after it.
JpegLayout LayoutOf(const Bytes &f) {
    if (f.size() < 4 || f[0] != 0xFF || f[1] != 0xD8) Bad("no SOI");
    JpegLayout layout;
    layout.headerMarkers.push_back(0xD8);
    bool inHeader = true;
    size_t pos = 2;
    for (;;) {
        while (pos < f.size() && f[pos] != 0xFF) ++pos;
        while (pos + 1 < f.size() && f[pos + 1] == 0xFF) ++pos;
        // A file cut after its last scan (decoders accept it) has no EOI
        // and nothing after its picture.
        if (pos + 1 >= f.size()) {
            pos = f.size();
            break;
        }
        // pos now sits on the last 0xFF of a fill run, so the next byte is the marker code.
        const int marker = f[pos + 1];
        pos += 2;
        if (inHeader) layout.headerMarkers.push_back(marker);
        // EOI goes into headerMarkers only if no SOS came first; pos already points past it.
        if (marker == 0xD9) break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
        const size_t length = Length(f, pos);
        if (length < 2 || pos + length > f.size()) Bad("segment past the end");
        // A COM segment FF FE 00 05 'a' 'b' 'c' has length 5 and keeps the payload "abc".
        if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE)
            layout.segments.push_back({marker, Bytes(f.begin() + pos + 2, f.begin() + pos + length)});
        pos += length;
        if (marker == 0xDA) {
            inHeader = false;
            // Entropy data: up to a marker that is neither stuffing nor RSTn.
            for (;;) {
                while (pos < f.size() && f[pos] != 0xFF) ++pos;
                if (pos + 1 >= f.size()) break;
                const int next = f[pos + 1];
                // 0x00 is a stuffed data byte, 0xFF a fill byte (step one and look again), and
                // RST0-7 lie inside the scan. Any other marker ends the scan and is read by the
                // outer loop, so each scan of a progressive file is walked the same way.
                if (next == 0x00 || next == 0xFF || (next >= 0xD0 && next <= 0xD7)) {
                    pos += next == 0xFF ? 1 : 2;
                    continue;
                }
                break;
            }
        }
    }
    layout.pictureEnd = pos;
    layout.trailer.assign(f.begin() + pos, f.end());
    return layout;
}

// Walks the header segments after SOI while each starts with 0xFF, stopping at SOS. Returns an
// empty list when no APP2 MPF segment appears before that.
std::vector<MpfPicture> MpfPicturesOf(const Bytes &f) {
    // Find the APP2 "MPF\0" segment among the header's.
    size_t pos = 2;
    while (pos + 4 <= f.size() && f[pos] == 0xFF && f[pos + 1] != 0xDA) {
        const size_t length = Length(f, pos + 2);
        if (f[pos + 1] == 0xE2 && length >= 6 && std::memcmp(&f[pos + 4], "MPF\0", 4) == 0) {
            // base is the byte order mark: pos + 2 (marker) + 2 (length) + 4 ("MPF\0"). Every MPF
            // offset counts from it.
            const size_t base = pos + 8;
            const uint8_t *tiff = &f[base];
            const bool little = tiff[0] == 'I';
            const uint32_t ifd = Read32(tiff + 4, little);
            const uint16_t tags = Read16(tiff + ifd, little);
            for (uint16_t t = 0; t < tags; ++t) {
                const uint8_t *tag = tiff + ifd + 2 + 12 * t;
                if (Read16(tag, little) != 0xB002) continue;
                // The tag's count field is the index size in bytes, 16 per picture (48 gives 3),
                // and its value field is the index offset.
                const uint32_t count = Read32(tag + 4, little) / 16, at = Read32(tag + 8, little);
                std::vector<MpfPicture> pictures;
                for (uint32_t i = 0; i < count; ++i) {
                    const uint8_t *e = tiff + at + 16 * i;
                    const uint32_t offset = Read32(e + 8, little);
                    // Size is at +4 and offset at +8 in each entry. Offset 0 marks the picture
                    // that starts the file; any other offset becomes a file position by adding
                    // base.
                    pictures.push_back({Read32(e + 4, little), offset == 0 ? 0 : base + offset});
                }
                return pictures;
            }
            // An MPF segment with no 0xB002 entry throws instead of giving an empty list.
            Bad("MPF index without pictures");
        }
        pos += 2 + length;
    }
    return {};
}

// Without JFIF, the EXIF APP1 is the first segment after SOI. The 3000-byte ICC profile fits in
// one APP2 chunk after it.
Bytes ExifFirstJpeg(int width, int height, uint32_t seed, bool progressive) {
    JpegWriteOptions options;
    options.jfif = false;
    options.progressive = progressive;
    options.markers = {{0xE1, ExifPayload()}};
    options.icc = Bytes(3000, 0x42);
    return EncodeJpeg(MakePhotoLike(width, height, seed), options);
}

// The JFIF segment comes in as an ordinary marker, so its exact bytes are known to the test.
// Comments stand on both sides of the APP14 segment, so a change of order shows up in
// SegmentDifferences.
Bytes RichMetadataJpeg(int width, int height, uint32_t seed) {
    JpegWriteOptions options;
    options.jfif = false;
    // JFIF 1.02, dots per inch, 96 x 96, no thumbnail.
    const Bytes jfif = {'J', 'F', 'I', 'F', 0, 1, 2, 1, 0, 96, 0, 96, 0, 0};
    // Length 29 keeps the NUL that ends the namespace identifier.
    const Bytes xmp = Text(std::string("http://ns.adobe.com/xap/1.0/", 29) +
                           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF/></x:xmpmeta>");
    // An image resource block 0x0404 holding one IPTC record: the caption.
    static const char kIptc[] = "Photoshop 3.0\0" "8BIM\x04\x04\0\0\0\0\0\x0b\x1c\x02\x78\0\x06" "zelfin\0";
    // sizeof - 1 drops only the literal's own final NUL; the embedded NULs stay.
    const Bytes iptc = Text(kIptc, sizeof kIptc - 1);
    const Bytes adobe = {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 1};
    options.markers = {{0xE0, jfif},   {0xE1, ExifPayload()}, {0xE1, xmp},
                       {0xED, iptc},   {0xFE, Text("first comment")}, {0xEE, adobe},
                       {0xFE, Text("second comment, after the Adobe segment")}};
    return EncodeJpeg(MakePhotoLike(width, height, seed), options);
}

Bytes MultiPictureJpeg(int width, int height, uint32_t seed, bool bigEndian) {
    // Two more complete JPEGs at half and quarter size, appended after the main file below.
    const Bytes second = EncodeJpeg(MakePhotoLike(width / 2, height / 2, seed + 1), 80, Subsampling::k420);
    const Bytes third = EncodeJpeg(MakePhotoLike(width / 4, height / 4, seed + 2), 70, Subsampling::k420);
    JpegWriteOptions options;
    options.jfif = false;
    options.markers = {{0xE1, ExifPayload()}, {0xE2, MpfPayload(3, !bigEndian)}};
    Bytes main = EncodeJpeg(MakePhotoLike(width, height, seed), options);
    // The index's offsets count from its byte order mark.
    size_t pos = 2;
    while (!(main[pos + 1] == 0xE2 && std::memcmp(&main[pos + 4], "MPF\0", 4) == 0)) pos += 2 + Length(main, pos + 2);
    // Found by hopping segment lengths from SOI to the APP2 MPF segment. base is its byte order
    // mark, 8 bytes into the segment.
    const size_t base = pos + 8;
    // The index starts 50 bytes past base. Entry i lies 16 * i further on, with its size at +4 and
    // its offset at +8.
    uint8_t *entries = &main[base + 8 + 2 + 3 * 12 + 4];
    const size_t mainLength = main.size();
    const bool little = !bigEndian;
    // Patching changes no sizes, so the main picture spans the whole file as encoded. Its offset
    // stays 0.
    Write32(entries + 4, static_cast<uint32_t>(mainLength), little);
    Write32(entries + 16 + 4, static_cast<uint32_t>(second.size()), little);
    // The second picture starts at mainLength, which is mainLength - base counted from base. The
    // third follows second.size() bytes later.
    Write32(entries + 16 + 8, static_cast<uint32_t>(mainLength - base), little);
    Write32(entries + 32 + 4, static_cast<uint32_t>(third.size()), little);
    Write32(entries + 32 + 8, static_cast<uint32_t>(mainLength + second.size() - base), little);
    main.insert(main.end(), second.begin(), second.end());
    main.insert(main.end(), third.begin(), third.end());
    return main;
}

// Encodes a 16x16 picture, then rewrites the frame header so it claims a far larger size while the
// scan data stays 16x16. After FF C0 or FF C2 come the length (2 bytes), precision (1), height (2)
// and width (2), hence offsets 5 and 7.
Bytes OverLimitJpeg() {
    Bytes b = EncodeJpeg(MakePhotoLike(16, 16, 1), 90, Subsampling::k420);
    // i + 9 < size keeps i + 8 inside the file.
    for (size_t i = 2; i + 9 < b.size(); ++i)
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
            b[i + 5] = 33300 >> 8, b[i + 6] = 33300 & 0xFF;  // height
            b[i + 7] = 22500 >> 8, b[i + 8] = 22500 & 0xFF;  // width
            return b;
        }
    Bad("no frame header");
}

// Compares segments pairwise by position and walks only the shorter list, so a single dropped
// segment makes each later pair differ as well. Codes print in hex: an expected COM found as APP1
// reads "marker 0xe1 instead of 0xfe".
std::string SegmentDifferences(const JpegLayout &expected, const JpegLayout &actual) {
    std::ostringstream out;
    if (expected.segments.size() != actual.segments.size())
        out << expected.segments.size() << " segments expected, " << actual.segments.size() << " found; ";
    for (size_t i = 0; i < expected.segments.size() && i < actual.segments.size(); ++i) {
        const JpegMarker &e = expected.segments[i], &a = actual.segments[i];
        if (e.code != a.code)
            out << "segment " << i << ": marker 0x" << std::hex << a.code << " instead of 0x" << e.code << std::dec
                << "; ";
        else if (e.data != a.data)
            out << "segment " << i << " (0x" << std::hex << e.code << std::dec << "): payload differs; ";
    }
    if (expected.trailer != actual.trailer)
        out << "trailer: " << actual.trailer.size() << " bytes instead of " << expected.trailer.size() << "; ";
    return out.str();
}

std::string CarriedOver(const Bytes &old, const Bytes &now) {
    // MPF payloads are blanked in both layouts before comparing, because their sizes and offsets
    // follow the main picture's size. The pictures they index are checked separately below.
    JpegLayout before = LayoutOf(old), after = LayoutOf(now);
    std::ostringstream out;
    // headerMarkers[0] is always SOI, so index 1 is the first marker after it.
    if (after.headerMarkers.size() < 2 || before.headerMarkers.size() < 2 ||
        after.headerMarkers[1] != before.headerMarkers[1])
        out << "another segment follows SOI; ";
    for (JpegLayout *layout : {&before, &after})
        for (JpegMarker &m : layout->segments)
            if (m.code == 0xE2 && m.data.size() >= 4 && std::memcmp(m.data.data(), "MPF", 4) == 0) m.data.clear();
    out << SegmentDifferences(before, after);
    const std::vector<MpfPicture> oldPictures = MpfPicturesOf(old), newPictures = MpfPicturesOf(now);
    if (oldPictures.size() != newPictures.size()) {
        out << "MPF index of " << newPictures.size() << " pictures instead of " << oldPictures.size() << "; ";
        return out.str();
    }
    for (size_t i = 0; i < newPictures.size(); ++i) {
        const MpfPicture &o = oldPictures[i], &n = newPictures[i];
        // The first picture, or any picture with offset 0, must start at 0 and span exactly the
        // main picture, up to pictureEnd.
        if (i == 0 || n.start == 0) {
            if (n.start != 0 || n.length != after.pictureEnd)
                out << "MPF picture " << i << ": length " << n.length << ", main picture " << after.pictureEnd << "; ";
            continue;
        }
        // Pictures the old index put inside the main picture are not
        // checked: they had no place of their own.
        if (o.start < before.pictureEnd) continue;
        // Every other picture must keep its length, lie wholly inside both files and have
        // identical bytes at its old and new positions.
        if (n.length != o.length || n.start + n.length > now.size() || o.start + o.length > old.size() ||
            !std::equal(now.begin() + static_cast<std::ptrdiff_t>(n.start),
                        now.begin() + static_cast<std::ptrdiff_t>(n.start + n.length),
                        old.begin() + static_cast<std::ptrdiff_t>(o.start)))
            out << "MPF picture " << i << " is not found where the index says; ";
    }
    return out.str();
}

}  // namespace testsupport
