#include "zelfin/engine/own_seal.h"

#include <cstdint>

namespace zelfin {

namespace {

// The block finishing fills in the program file. In a section of its own so
// that it stays one piece whatever the linker does with the data around it
// (PE allows section names of eight characters). Volatile: its bytes are
// changed in the file after the build, so the compiler must read what is
// there at run time instead of folding in the empty initialiser.
#if defined(__GNUC__)
#define ZEL_SEAL_SECTION __attribute__((used, section(".zelseal"), aligned(16)))
#else
#define ZEL_SEAL_SECTION
#endif
volatile unsigned char ownSealBlock[package::kSealBlockSize] ZEL_SEAL_SECTION = ZEL_SEAL_MAGIC;

}  // namespace

package::SealState ReadOwnSeal(package::Seal &seal) {
    uint8_t block[package::kSealBlockSize];
    for (size_t i = 0; i < package::kSealBlockSize; ++i) block[i] = ownSealBlock[i];
    return package::ReadSeal(block, seal);
}

}  // namespace zelfin
