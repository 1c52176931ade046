#pragma once
#include <vector>

#include "nviewlib/jpeg_errors.h"

namespace nviewlib {

// A part of the picture in pixels, its edges on MCU boundaries (or the
// picture's right and bottom edges).
struct PixelBox {
    int x0, y0, x1, y1;
};

// Whether the Huffman tables of a sequential file read in one scan code
// every symbol its coefficients need when they are written again in one
// scan in the same order, where only the blocks in boxes may have changed
// since they were read. Blocks elsewhere were coded with these tables
// already, so only the boxes' AC symbols and the DC differences of the
// boxes' blocks and of the block after each (whose prediction changed) are
// looked at.
// False for any other file (progressive, several scans, a component without
// its tables). Reads src's coefficient arrays: call it where a libjpeg error
// of src lands in a setjmp.
[[nodiscard]] bool OldTablesCodeEverything(jpeg_decompress_struct &src, jvirt_barray_ptr *coefficients,
                                           const std::vector<PixelBox> &boxes);

}  // namespace nviewlib
