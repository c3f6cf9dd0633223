#include "elf/debug_info.h"

namespace kestrix {

void read_debug_info(ElfState&) {}

}  // namespace kestrix
