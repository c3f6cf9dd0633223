/*
 * Cuts a path after its last separator. A separator found only at index 0 leaves the path whole.
 */
#include "driver/base_name.h"

namespace kestrix {

std::string_view base_name(std::string_view path, std::string_view separators) {
    const std::size_t separator = path.find_last_of(separators);
    if (separator == std::string_view::npos || separator == 0) return path;
    return path.substr(separator + 1);
}

}  // namespace kestrix
