#include "nviewlib/jpeg_encoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "nviewlib/jpeg_errors.h"
#include "nviewlib/jpeg_layout.h"
#include "nviewlib/last_error.h"
#include "nviewlib/thread_owned.h"

namespace nviewlib {

namespace {

constexpr size_t kOutputChunk = 256 * 1024;

// The encoded bytes go to a file, or to memory when memory is set.
struct FileDestination {
    jpeg_destination_mgr pub;
    ReplacementFile *out;
    std::vector<uint8_t> *memory;
    JOCTET buffer[kOutputChunk];
};

bool Deliver(FileDestination *dest, size_t n) {
    if (dest->memory == nullptr) return dest->out->Write(dest->buffer, n);
    try {
        dest->memory->insert(dest->memory->end(), dest->buffer, dest->buffer + n);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

void InitDestination(j_compress_ptr cinfo) {
    auto *dest = reinterpret_cast<FileDestination *>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kOutputChunk;
}

// libjpeg calls this with the whole buffer full, ignoring free_in_buffer.
boolean EmptyOutput(j_compress_ptr cinfo) {
    auto *dest = reinterpret_cast<FileDestination *>(cinfo->dest);
    if (!Deliver(dest, kOutputChunk)) ERREXIT(cinfo, JERR_FILE_WRITE);
    InitDestination(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    auto *dest = reinterpret_cast<FileDestination *>(cinfo->dest);
    const size_t used = kOutputChunk - dest->pub.free_in_buffer;
    if (used > 0 && !Deliver(dest, used)) ERREXIT(cinfo, JERR_FILE_WRITE);
}

// One per thread, kept from save to save: the compressor and its output
// buffer are made once. After a successful save libjpeg leaves the object
// ready for the next; after a failure it is destroyed and made afresh.
struct Encode {
    jpeg_compress_struct cinfo{};
    JpegErrorTrap trap{};
    FileDestination destination{};
    bool created = false;
    bool started = false;
    // What the file being written carries over from the old one.
    const JpegMetadata *metadata = nullptr;

    Encode() = default;
    Encode(const Encode &) = delete;
    Encode &operator=(const Encode &) = delete;
    ~Encode() { Destroy(); }
    void Destroy() {
        if (created) jpeg_destroy_compress(&cinfo);
        created = false;
        started = false;
    }
};

Encode *ThreadEncode() { return ThreadOwned<Encode>(); }

bool StartEncode(Encode *e, int32_t width, int32_t height, int quality, const JpegMetadata *metadata) {
    if (setjmp(e->trap.jump)) return false;
    if (!e->created) {
        // Before the call: a create that fails half-way must still be
        // destroyed (jpeg_destroy copes with what a failed create leaves).
        e->created = true;
        jpeg_create_compress(&e->cinfo);
    }
    e->destination.pub.init_destination = InitDestination;
    e->destination.pub.empty_output_buffer = EmptyOutput;
    e->destination.pub.term_destination = TermDestination;
    e->cinfo.dest = &e->destination.pub;

    e->cinfo.image_width = static_cast<JDIMENSION>(width);
    e->cinfo.image_height = static_cast<JDIMENSION>(height);
    // Little-endian 0x00RRGGBB words are the bytes B, G, R, 0 in memory:
    // libjpeg-turbo reads them as they are, no conversion pass.
    e->cinfo.input_components = 4;
    e->cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&e->cinfo);
    jpeg_set_quality(&e->cinfo, quality, TRUE);
    const int lumaSampling = quality >= 90 ? 1 : 2;
    e->cinfo.comp_info[0].h_samp_factor = lumaSampling;
    e->cinfo.comp_info[0].v_samp_factor = lumaSampling;
    for (int c = 1; c < e->cinfo.num_components; ++c) {
        e->cinfo.comp_info[c].h_samp_factor = 1;
        e->cinfo.comp_info[c].v_samp_factor = 1;
    }
    // The standard tables of the JPEG standard's annex: optimised ones need
    // a statistics pass that libjpeg-turbo 2.1 runs without SIMD, 2.3 to 3.3
    // times the encode itself, for files only 3.5 to 4.6 % smaller.
    e->cinfo.optimize_coding = FALSE;
    if (metadata != nullptr && metadata->fromJpeg) {
        // The old file's own segments, in its order, and no others: a JFIF
        // header ahead of an EXIF one would break the rule that EXIF follows
        // SOI, and would claim a density the file never had.
        e->cinfo.write_JFIF_header = FALSE;
        e->cinfo.write_Adobe_marker = FALSE;
    }
    jpeg_start_compress(&e->cinfo, TRUE);
    if (metadata != nullptr) {
        for (const JpegSegment &segment : metadata->segments) {
            const auto length = static_cast<unsigned>(segment.data.size());
            if (segment.marker == JPEG_APP0 + 14 && length >= 12 && std::memcmp(segment.data.data(), "Adobe", 5) == 0 &&
                segment.data[11] != 1) {
                // Its last byte names the colour transform; the new file is
                // always YCbCr (1), whatever the old one was.
                JOCTET adobe[64];
                const unsigned n = std::min<unsigned>(length, sizeof adobe);
                std::memcpy(adobe, segment.data.data(), n);
                adobe[11] = 1;
                jpeg_write_marker(&e->cinfo, segment.marker, adobe, n);
                continue;
            }
            jpeg_write_marker(&e->cinfo, segment.marker, segment.data.data(), length);
        }
    }
    return true;
}

bool WriteRows(Encode *e, const uint32_t *rows, uint32_t count) {
    if (setjmp(e->trap.jump)) return false;
    constexpr uint32_t kBatch = 16;
    JSAMPROW pointers[kBatch];
    const size_t width = e->cinfo.image_width;
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min(kBatch, count - done);
        for (uint32_t i = 0; i < n; ++i) {
            // libjpeg's row type is not const, but compression only reads it.
            const uint32_t *row = rows + static_cast<size_t>(done + i) * width;
            pointers[i] = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE *>(row));
        }
        if (jpeg_write_scanlines(&e->cinfo, pointers, n) != n) return false;
        done += n;
    }
    return true;
}

bool FinishEncode(Encode *e) {
    if (setjmp(e->trap.jump)) return false;
    jpeg_finish_compress(&e->cinfo);
    return true;
}

}  // namespace

bool JpegRowEncoder::Start(int32_t width, int32_t height, int quality, const JpegMetadata *metadata,
                           ReplacementFile &out) {
    return StartInto(width, height, quality, metadata, &out, nullptr);
}

bool JpegRowEncoder::Start(int32_t width, int32_t height, int quality, std::vector<uint8_t> &out) {
    return StartInto(width, height, quality, nullptr, nullptr, &out);
}

bool JpegRowEncoder::StartInto(int32_t width, int32_t height, int quality, const JpegMetadata *metadata,
                               ReplacementFile *file, std::vector<uint8_t> *memory) {
    Abandon();
    if (width <= 0 || height <= 0) return false;
    Encode *e = ThreadEncode();
    if (e == nullptr) return false;
    e->destination.out = file;
    e->destination.memory = memory;
    e->metadata = metadata;
    e->cinfo.err = InstallErrorTrap(e->trap);
    if (!StartEncode(e, width, height, std::clamp(quality, 1, 100), metadata)) {
        Fail(ErrorKind::WriteFailed, std::string("cannot encode the picture: ") + e->trap.message);
        e->Destroy();
        return false;
    }
    e->started = true;
    active_ = true;
    return true;
}

bool JpegRowEncoder::Write(const uint32_t *rows, uint32_t count) {
    Encode *e = ThreadEncode();
    if (!active_ || e == nullptr || !e->started) return false;
    if (WriteRows(e, rows, count)) return true;
    Fail(ErrorKind::WriteFailed, std::string("cannot encode the picture: ") + e->trap.message);
    Abandon();
    return false;
}

bool JpegRowEncoder::Finish() {
    Encode *e = ThreadEncode();
    if (!active_ || e == nullptr || !e->started) return false;
    const bool ok = FinishEncode(e);
    if (ok) {
        e->started = false;
        active_ = false;
        return e->metadata == nullptr || AppendTrailer(*e->metadata, *e->destination.out);
    }
    Fail(ErrorKind::WriteFailed, std::string("cannot encode the picture: ") + e->trap.message);
    Abandon();
    return false;
}

bool AppendTrailer(const JpegMetadata &metadata, ReplacementFile &out) {
    if (metadata.trailer.empty()) return true;
    const int64_t pictureEnd = out.Written();
    if (!out.Write(metadata.trailer.data(), metadata.trailer.size())) return false;
    size_t index = 0;
    std::vector<uint8_t> payload;
    if (!CorrectedMpfIndex(metadata, pictureEnd, index, payload)) return true;
    return out.Overwrite(PayloadOffsetInNewFile(metadata, index), payload.data(), payload.size());
}

void JpegRowEncoder::Abandon() {
    if (!active_) return;
    active_ = false;
    // Made afresh for the next save: simpler than knowing how far it got.
    if (Encode *e = ThreadEncode()) e->Destroy();
}

bool EncodeJpegToMemory(const uint32_t *pixels, int32_t width, int32_t height, int quality,
                        std::vector<uint8_t> &out) {
    if (pixels == nullptr) return false;
    out.clear();
    JpegRowEncoder encoder;
    return encoder.Start(width, height, quality, out) && encoder.Write(pixels, static_cast<uint32_t>(height)) &&
           encoder.Finish();
}

bool EncodeJpeg(const uint32_t *pixels, int32_t width, int32_t height, int quality,
                const JpegMetadata *metadata, ReplacementFile &out) {
    if (pixels == nullptr) return false;
    JpegRowEncoder encoder;
    return encoder.Start(width, height, quality, metadata, out) &&
           encoder.Write(pixels, static_cast<uint32_t>(height)) && encoder.Finish();
}

}  // namespace nviewlib
