#include "driver/converters.h"

namespace kestrix {

bool convert_sysrof(RunState&, const std::string&, const std::string&, ByteView) { return false; }

}  // namespace kestrix
