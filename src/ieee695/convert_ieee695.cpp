#include "driver/converters.h"

namespace kestrix {

// The IEEE-695 reader is not built yet: IEEE-695 input fails the conversion.
bool convert_ieee695(RunState&, const std::string&, const std::string&, ByteView) { return false; }

}  // namespace kestrix
