// The byte-level rules of code page 932, the same on every platform.
#include "platform/cp932.h"

namespace platform {

bool Cp932EndsWithSingleByte(std::string_view cp932, char sep) {
    // Trail bytes overlap ASCII (表 is 0x95 0x5C), so the character boundaries
    // can only be found walking from the start.
    bool lastIsSingle = false;
    for (size_t i = 0; i < cp932.size();) {
        const bool pair = IsCp932LeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size();
        lastIsSingle = !pair;
        i += pair ? 2 : 1;
    }
    return lastIsSingle && cp932.back() == sep;
}

}  // namespace platform
