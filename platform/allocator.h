#pragma once

namespace platform {

// Keeps freed full-frame buffers in the heap for reuse, whichever thread
// frees or asks for them: glibc otherwise maps every block above its mmap
// threshold (at most 32 MB) afresh, and the first write to fresh pages costs
// more than decoding a 12-megapixel JPEG. Called once at program start,
// before any picture is loaded and before any other thread starts.
void KeepLargeBlocksForReuse();

// After KeepLargeBlocksForReuse, for work that holds whole frames or files
// one after another (the authoring tool's batch, the applier's lossless and
// spliced files): the heap's next blocks on transparent huge pages where
// the system offers them on request, a page fault per 2 MB instead of per
// 4 KB. Resident memory then grows in 2 MB steps, which work that streams
// pictures in bands (the applier's default path) has no use for. Does
// nothing without KeepLargeBlocksForReuse, and after the first call.
void PutFramesOnHugePages();

}  // namespace platform
