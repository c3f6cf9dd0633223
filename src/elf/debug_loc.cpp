#include "elf/debug_loc.h"

namespace kestrix {

void read_debug_loc(ElfState&) {}

}  // namespace kestrix
