/*
 * Re-encodes a JPEG file with blocks pasted over it, streaming rows from the decoder straight into
 * the encoder. ReencodeWithPatches checks the arguments and the file's first bytes, creates the
 * replacement file, then hands DecodeJpegRows a PatchingSink. Start receives the picture size and
 * sizes one band buffer. Each Filled call pastes every patch onto the rows just decoded and passes
 * them to a JpegRowEncoder that writes into the ReplacementFile. Only after Finish succeeds and
 * the input is closed does Commit put the new file in place of the old.
 */
#include "nviewlib/reencode_patch.h"

#include <new>
#include <vector>

#include "nviewlib/format_sniff.h"
#include "nviewlib/input_file.h"
#include "nviewlib/jpeg_decoder.h"
#include "nviewlib/jpeg_encoder.h"
#include "nviewlib/last_error.h"
#include "nviewlib/replacement_file.h"

namespace nviewlib {

namespace {

// Pastes the patches onto each band as it is decoded and encodes it.
class PatchingSink final : public RowSink {
public:
    PatchingSink(const BlockPatch *patches, size_t count, int quality, const JpegMetadata &metadata,
                 ReplacementFile &out)
        : patches_(patches), count_(count), quality_(quality), metadata_(metadata), out_(out) {}

    // The buffer holds kMaxBand rows of width pixels, and Band hands out that same buffer whatever
    // it is asked for. So kMaxBand is the most rows one band can carry. A failed allocation is
    // reported as out of memory instead of throwing through the decoder.
    bool Start(uint32_t width, uint32_t height) override {
        width_ = width;
        try {
            band_.resize(size_t{kMaxBand} * width);
        } catch (const std::bad_alloc &) {
            Fail(ErrorKind::OutOfMemory, "not enough memory");
            return false;
        }
        // metadata_ is read here, so the decoder must have filled it before it calls Start.
        return encoder_.Start(static_cast<int32_t>(width), static_cast<int32_t>(height), quality_, &metadata_, out_);
    }
    uint32_t *Band(uint32_t, uint32_t) override { return band_.data(); }
    bool Filled(uint32_t first, uint32_t count) override {
        // The window spans only the count rows just decoded, and first is passed to PasteInto as
        // the band's top row. Patches go on in array order, as the header promises.
        NvBitmap window{static_cast<int32_t>(width_), static_cast<int32_t>(count), band_.data()};
        for (size_t i = 0; i < count_; ++i) PasteInto(window, 0, first, patches_[i]);
        return encoder_.Write(band_.data(), count);
    }
    // The encoder reads B, G and R only.
    [[nodiscard]] bool IgnoresTopBytes() const override { return true; }
    [[nodiscard]] bool Finish() { return encoder_.Finish(); }

private:
    const BlockPatch *patches_;
    size_t count_;
    int quality_;
    // Held by reference: the caller's metadata must outlive the sink.
    const JpegMetadata &metadata_;
    ReplacementFile &out_;
    uint32_t width_ = 0;
    std::vector<uint32_t> band_;
    JpegRowEncoder encoder_;
};

}  // namespace

PatchOutcome ReencodeWithPatches(const char *path, const BlockPatch *patches, size_t count, int quality,
                                 PatchFlush flush) {
    // A null patch array is accepted only with count 0, which re-encodes the picture with nothing
    // pasted.
    if (path == nullptr || (patches == nullptr && count > 0)) {
        Fail(ErrorKind::BadArgument, "no file name or no blocks were given");
        return PatchOutcome::NotApplicable;
    }
    // Every block is checked before anything is opened, so a bad one leaves the file untouched.
    for (size_t i = 0; i < count; ++i)
        if (patches[i].block == nullptr || patches[i].block->pixels == nullptr || patches[i].block->width <= 0 ||
            patches[i].block->height <= 0) {
            Fail(ErrorKind::BadArgument, "a block to put in is missing or empty");
            return PatchOutcome::NotApplicable;
        }
    ReplacementFile out;
    {
        // Closed before the new file is renamed over it: Windows will not
        // replace a file that is still open.
        InputFile file;
        if (!file.Open(path)) {
            Fail(ErrorKind::Unreadable, "the file cannot be opened (it is missing, not a regular file, or not readable)");
            return PatchOutcome::Failed;
        }
        uint8_t head[kSniffBytes];
        // A file shorter than kSniffBytes gives fewer bytes, and SniffFormat is given the count
        // actually read.
        if (SniffFormat(head, file.ReadAt(0, head, sizeof head)) != ImageFormat::kJpeg) {
            Fail(ErrorKind::Unsupported, "the file is not a JPEG picture");
            return PatchOutcome::NotApplicable;
        }
        // Create records its own error.
        if (!out.Create(path)) return PatchOutcome::Failed;
        // Filled in by the decoder before the sink starts the encoder.
        JpegMetadata metadata;
        PatchingSink sink(patches, count, quality, metadata, out);
        // On a decode or encode failure, out is left uncommitted, and its destructor then removes
        // the temporary file.
        if (!DecodeJpegRows(file, &metadata, sink) || !sink.Finish()) return PatchOutcome::Failed;
    }
    // Maps the public flush choice onto ReplacementFile's own enum.
    const auto when = flush == PatchFlush::Now ? ReplacementFile::Flush::Now : ReplacementFile::Flush::ByCaller;
    return out.Commit(when) ? PatchOutcome::Patched : PatchOutcome::Failed;
}

}  // namespace nviewlib
