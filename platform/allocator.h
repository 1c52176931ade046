#pragma once

namespace platform {

// Keeps freed full-frame buffers in the heap for reuse, whichever thread
// frees or asks for them: glibc otherwise maps every block above its mmap
// threshold (at most 32 MB) afresh, and the first write to fresh pages costs
// more than decoding a 12-megapixel JPEG. Called once at program start,
// before any picture is loaded and before any other thread starts.
void KeepLargeBlocksForReuse();

}  // namespace platform
