#pragma once
#include "nviewlib/bitmap_block.h"

namespace nviewlib {

// The picture as it would look after being saved the way the JPEG file at
// likePath was saved, then decoded as the library decodes any JPEG: encoded
// with that file's quantisation tables and its components' sampling factors
// (libjpeg's default DCT), decoded with the library's own settings.
//
// Change detection compares a corrected picture that arrived as a JPEG with
// this re-saved copy of the old picture: the noise of re-saving is then on
// both sides and cancels, and only the author's edit remains.
//
// Null when likePath is not a readable three-component YCbCr JPEG of 8-bit
// samples, when picture is empty or too large, or on any libjpeg error.
// Keeps no state: safe to call from several threads at once.
[[nodiscard]] BitmapBlock ResaveLike(const char *likePath, const NvBitmap &picture);

}  // namespace nviewlib
