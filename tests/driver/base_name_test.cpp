#include "driver/base_name.h"

#include <gtest/gtest.h>

namespace kestrix {
namespace {

TEST(BaseName, CutsAfterTheLastSeparatorPastTheFirstCharacter) {
    struct Case {
        std::string_view path;
        std::string_view separators;
        std::string_view expected;
    } cases[] = {
        {"C:\\src\\main.c", ":\\", "main.c"},
        {"C:main.c", ":\\", "main.c"},
        {"src/main.c", ":\\", "src/main.c"},  // '/' only where it is named
        {"src/main.c", ":\\/", "main.c"},
        {"\\main.c", ":\\", "\\main.c"},       // a separator in the first character does not count
        {"\\", ":\\", "\\"},
        {"a\\", ":\\", ""},                    // a trailing separator leaves nothing
        {"main.c", ":\\/", "main.c"},
        {"", ":\\", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(base_name(c.path, c.separators), c.expected) << c.path;
}

}  // namespace
}  // namespace kestrix
