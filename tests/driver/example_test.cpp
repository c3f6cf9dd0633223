// The bundled examples are what the builders make; rewrite them with
// kestrix_write_examples when the builders change.
#include <gtest/gtest.h>

#include "support/byte_writer.h"
#include "support/program_runner.h"
#include "support/sample_modules.h"

namespace kestrix::testing {
namespace {

struct Example {
    const char* file;
    std::string bytes;           // what the builder makes
    const char* complete_line;   // the program's last console line
    const char* traced_complete_line;  // the same with -d
};

std::vector<Example> examples() {
    return {{"sample.abs", sample_sysrof_module().bytes, "complete symbols=11 lines=5\n",
             "complete symbols=11 lines=5\n"},
            {"sample_elf.abs", as_string(example_elf_file()), "complete symbols=11 lines=7\n",
             "complete symbols=11 lines=7\n"},
            {"sample_ieee695.abs", as_string(sample_ieee695_module().bytes), "complete symbols=16 lines=4\n",
             // more in trace mode, as in the ieee695_module_trace golden
             "complete symbols=25 lines=4\n"}};
}

std::optional<std::string> bundled(const Example& example) {
    return read_file(std::string(KESTRIX_EXAMPLES_DIR) + "/" + example.file);
}

TEST(BundledExample, MatchesItsBuilder) {
    for (const Example& example : examples()) {
        auto bytes = bundled(example);
        ASSERT_TRUE(bytes.has_value()) << example.file;
        EXPECT_EQ(*bytes, example.bytes) << example.file << " differs from its builder";
    }
}

// What the README shows: each example converts, in trace mode too.
TEST(BundledExampleProgram, ConvertsWithAndWithoutTrace) {
    for (const Example& example : examples()) {
        for (bool trace : {false, true}) {
            ScratchDir dir;
            auto bytes = bundled(example);
            ASSERT_TRUE(bytes.has_value()) << example.file;
            write_file(dir.file(example.file), *bytes);
            std::vector<std::string> args = {example.file};
            if (trace) args.push_back("-d");
            ProgramResult r = run_program(dir.path, args);
            EXPECT_EQ(r.status, 0) << example.file;
            std::string last = platform_text(trace ? example.traced_complete_line : example.complete_line);
            EXPECT_TRUE(r.console.size() >= last.size() &&
                        r.console.compare(r.console.size() - last.size(), last.size(), last) == 0)
                << example.file << (trace ? " -d" : "");
        }
    }
}

}  // namespace
}  // namespace kestrix::testing
