/*
 * Builds PNG and GIF test files in memory through libpng and giflib, each writer appending to a
 * std::vector through a callback. MakePng sets the header, palette and tRNS, writes the info, then
 * packs every row with PackRow and hands them over at once. MakeGif writes the screen descriptor,
 * then per frame an optional graphic control extension, the image descriptor and the lines,
 * ordered by interlace pass when needed. MakeRgbPng spreads a Picture into 8-bit RGB samples for
 * MakePng. A library failure ends in std::runtime_error.
 */
#include "tests/support/png_gif_files.h"

#include <csetjmp>
#include <stdexcept>

#include <gif_lib.h>
#include <png.h>

namespace testsupport {

namespace {

// libpng's write callback: the io pointer is the vector given to png_set_write_fn, and each chunk
// libpng emits is appended in order.
void AppendPng(png_structp png, png_bytep data, size_t length) {
    auto *out = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Output goes to memory, so flushing has nothing to do.
void NoFlush(png_structp) {}

// Samples per pixel; a palette pixel is one index, and any type not listed (RGBA) counts four.
int Channels(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

// One row in PNG's packed, big-endian layout.
std::vector<uint8_t> PackRow(const PngLayout &layout, int y) {
    const int channels = Channels(layout.colourType);
    const size_t perRow = static_cast<size_t>(layout.width) * channels;
    // Bytes per row rounded up to whole bytes, e.g. 3 grey pixels at depth 2 are 6 bits, so 1
    // byte; padding bits stay zero.
    std::vector<uint8_t> row((perRow * layout.bitDepth + 7) / 8, 0);
    for (size_t i = 0; i < perRow; ++i) {
        const uint16_t v = layout.samples[static_cast<size_t>(y) * perRow + i];
        if (layout.bitDepth == 16) {
            row[2 * i] = static_cast<uint8_t>(v >> 8);
            row[2 * i + 1] = static_cast<uint8_t>(v);
        } else if (layout.bitDepth == 8) {
            row[i] = static_cast<uint8_t>(v);
        } else {
            const size_t bit = i * layout.bitDepth;
            // Depths below 8 pack samples most significant bits first: at depth 4, i = 0 shifts by
            // 4 into the high nibble, i = 1 by 0 into the low one; a value beyond the depth would
            // spill into its neighbour.
            row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | (v << (8 - layout.bitDepth - bit % 8)));
        }
    }
    return row;
}

// giflib's write callback; returning length tells giflib every byte was taken.
int AppendGif(GifFileType *gif, const GifByteType *data, int length) {
    auto *out = static_cast<std::vector<uint8_t> *>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// Empty palette gives nullptr, meaning no colour table; otherwise the size is rounded up to a
// power of two, at least 2, e.g. 5 colours give 8 entries with the last three black.
ColorMapObject *MakeMap(const std::vector<uint32_t> &palette) {
    if (palette.empty()) return nullptr;
    int size = 2;
    while (size < static_cast<int>(palette.size())) size *= 2;
    std::vector<GifColorType> colours(size, GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i)
        colours[i] = GifColorType{static_cast<GifByteType>(palette[i] >> 16), static_cast<GifByteType>(palette[i] >> 8),
                                  static_cast<GifByteType>(palette[i])};
    return GifMakeMapObject(size, colours.data());
}

}  // namespace

std::vector<uint8_t> MakePng(const PngLayout &layout) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any later error, so the structs are freed and the failure becomes
    // an exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the test file");
    }
    png_set_write_fn(png, &out, AppendPng, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width), static_cast<png_uint_32>(layout.height),
                 layout.bitDepth, layout.colourType, layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (uint32_t c : layout.palette)
        palette.push_back(png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
    // PLTE is written only when a palette is given.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!layout.paletteAlpha.empty())
        png_set_tRNS(png, info, layout.paletteAlpha.data(), static_cast<int>(layout.paletteAlpha.size()), nullptr);
    if (layout.trnsGrey >= 0) {
        png_color_16 grey{};
        grey.gray = static_cast<png_uint_16>(layout.trnsGrey);
        png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    // The info goes out after PLTE and tRNS are set, so both are written in the header.
    png_write_info(png, info);
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_bytep> pointers;
    for (int y = 0; y < layout.height; ++y) rows.push_back(PackRow(layout, y));
    for (auto &r : rows) pointers.push_back(r.data());
    // libpng takes all rows at once and runs the Adam7 passes itself when the header asks for
    // interlacing.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> MakeGif(int screenWidth, int screenHeight, const std::vector<uint32_t> &globalPalette,
                             const std::vector<GifFrameSpec> &frames) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out, AppendGif, &error);
    if (gif == nullptr) throw std::runtime_error("giflib could not start the test file");
    // Asks for GIF89, which the graphic control extension needs.
    EGifSetGifVersion(gif, true);
    ColorMapObject *global = MakeMap(globalPalette);
    bool ok = EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, global) == GIF_OK;
    GifFreeMapObject(global);
    for (const GifFrameSpec &f : frames) {
        // After a failure the remaining frames are skipped, but the file is still closed below.
        if (!ok) break;
        if (f.transparent >= 0) {
            GraphicsControlBlock gcb{};
            gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
            gcb.TransparentColor = f.transparent;
            GifByteType ext[4];
            const size_t length = EGifGCBToExtension(&gcb, ext);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), ext) == GIF_OK;
        }
        ColorMapObject *local = MakeMap(f.localPalette);
        ok = ok && EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, local) == GIF_OK;
        GifFreeMapObject(local);
        // giflib writes lines in the order given: an interlaced frame wants
        // them in pass order.
        std::vector<int> order;
        if (f.interlaced) {
            // Interlace pass order; e.g. height 5 gives rows 0, 4, 2, 1, 3.
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < f.height; y += step[pass]) order.push_back(y);
        } else {
            for (int y = 0; y < f.height; ++y) order.push_back(y);
        }
        for (int y : order) {
            if (!ok) break;
            // indices must hold width * height entries, rows top to bottom, for this slice to stay
            // inside it.
            std::vector<GifPixelType> line(f.indices.begin() + static_cast<ptrdiff_t>(y) * f.width,
                                           f.indices.begin() + static_cast<ptrdiff_t>(y + 1) * f.width);
            ok = EGifPutLine(gif, line.data(), f.width) == GIF_OK;
        }
    }
    // Closing always runs, freeing the handle; its failure also counts.
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    if (!ok) throw std::runtime_error("giflib could not write the test file");
    return out;
}

// bitDepth keeps its default of 8, and each pixel adds red, green and blue samples.
std::vector<uint8_t> MakeRgbPng(const Picture &pic) {
    PngLayout layout;
    layout.width = pic.width;
    layout.height = pic.height;
    layout.colourType = PNG_COLOR_TYPE_RGB;
    layout.samples.reserve(pic.pixels.size() * 3);
    for (const uint32_t p : pic.pixels)
        layout.samples.insert(layout.samples.end(), {static_cast<uint16_t>(RedOf(p)), static_cast<uint16_t>(GreenOf(p)),
                                                     static_cast<uint16_t>(BlueOf(p))});
    return MakePng(layout);
}

}  // namespace testsupport
