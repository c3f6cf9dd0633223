// The bundled example is what the builders make; rewrite it with
// kestrix_write_examples when the builders change.
#include <gtest/gtest.h>

#include "support/program_runner.h"
#include "support/sample_modules.h"

namespace kestrix::testing {
namespace {

TEST(BundledExample, MatchesTheSampleBuilder) {
    auto bytes = read_file(std::string(KESTRIX_EXAMPLES_DIR) + "/sample.abs");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, sample_sysrof_module().bytes);
}

}  // namespace
}  // namespace kestrix::testing
