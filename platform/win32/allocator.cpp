#include "platform/allocator.h"

namespace platform {

// The C runtime's heap on Windows already keeps freed blocks for reuse; there
// is no mapping threshold to turn off.
void KeepLargeBlocksForReuse() {}

// Large pages need a privilege an author's account does not hold.
void PutFramesOnHugePages() {}

}  // namespace platform
