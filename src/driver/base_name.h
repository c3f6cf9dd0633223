// The file name at the end of a path as the readers cut it.
#pragma once

#include <string_view>

namespace kestrix {

// What follows the last of `separators` in `path`, looking from the last
// character back to the second one: a separator in the first character
// does not count (so "\name" stays whole). The whole path when there is no
// separator after the first character.
std::string_view base_name(std::string_view path, std::string_view separators);

}  // namespace kestrix
