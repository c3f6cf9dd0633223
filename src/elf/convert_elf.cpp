#include "driver/converters.h"

namespace kestrix {

// The ELF reader is not built yet: ELF input fails the conversion.
bool convert_elf(RunState&, const std::string&, const std::string&, ByteView) { return false; }

}  // namespace kestrix
