#pragma once
#include "nviewlib/jpeg_errors.h"

namespace nviewlib {

// What a caller reads from a JPEG header: called once jpeg_read_header has
// succeeded; true when the header is one the caller can use. It only reads
// fields (it must not call into libjpeg).
using HeaderLook = bool (*)(const jpeg_decompress_struct &header, void *context);

// Reads the header (markers up to the first scan) of the JPEG file at path
// and hands it to look. Encoders put the tables and the frame in the first
// few kilobytes, so only the file's first 64 KiB are read, and the whole file
// only when long EXIF or ICC segments push the header further. False when
// the file cannot be read, has no readable header, or look says false.
[[nodiscard]] bool LookAtJpegHeader(const char *path, HeaderLook look, void *context);

}  // namespace nviewlib
