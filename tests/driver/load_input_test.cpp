// The loader tells a failing read from the end of the file: reads are
// driven here through the loader's read seam, which answers from a script
// (so many bytes, then an error) instead of the C library.
#include "driver/load_input.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace kestrix {
namespace {

// One scripted read: how many of the bytes asked for it hands over (all of
// them, or a number), and the error it reports.
struct ScriptedRead {
    bool all = false;
    std::size_t got = 0;
    int error = 0;
};

struct LoadCase {
    const char* name;
    std::vector<ScriptedRead> reads;  // reads past the script meet the end: nothing, no error
    LoadOutcome outcome;
    std::size_t loaded_size;  // bytes of the buffer when loaded
};

TEST(LoadInput, ReadErrorFailsWhereTheEndOfTheFileDoesNot) {
    testing::ScratchDir dir;
    const std::string name = dir.file("prog.abs");
    const std::string contents(100, 'x');
    testing::write_file(name, contents);
    FileNames names;
    names.input_name = name;
    names.had_extension = true;

    const LoadCase cases[] = {
        {"error on the first read", {{false, 0, EIO}}, LoadOutcome::read_failed, 0},
        {"error after some bytes", {{false, 40, EIO}}, LoadOutcome::read_failed, 0},
        // The first read fills the buffer sized from the file: the loader
        // asks again, and that second read fails.
        {"error on the second read", {{true, 0, 0}, {false, 0, EIO}}, LoadOutcome::read_failed, 0},
        {"short read at the end", {{false, 60, 0}}, LoadOutcome::loaded, 60},
        {"full buffer, then the end", {{true, 0, 0}}, LoadOutcome::loaded, 101},
    };
    for (const LoadCase& c : cases) {
        std::size_t next = 0;
        const ReadChunk scripted = [&](std::FILE*, std::uint8_t* into, std::size_t bytes) {
            if (next >= c.reads.size()) return ChunkRead{};
            const ScriptedRead& read = c.reads[next++];
            const std::size_t got = read.all ? bytes : std::min(read.got, bytes);
            std::memset(into, 'y', got);
            return ChunkRead{got, read.error};
        };
        InputBuffer buffer;
        std::string detail;
        EXPECT_EQ(load_input(names, buffer, detail, scripted), c.outcome) << c.name;
        if (c.outcome == LoadOutcome::loaded) {
            EXPECT_EQ(buffer.size, c.loaded_size) << c.name;
            EXPECT_EQ(detail, "") << c.name;
        } else {
            EXPECT_EQ(detail, "cannot read " + name + ": " + std::strerror(EIO)) << c.name;
        }
    }
}

// The C library's own read: a whole file loads with its bytes.
TEST(LoadInput, WholeFileThroughTheLibraryRead) {
    testing::ScratchDir dir;
    FileNames names;
    names.input_name = dir.file("prog.abs");
    names.had_extension = true;
    testing::write_file(names.input_name, "\x7F" "ELF and more");
    InputBuffer buffer;
    std::string detail;
    ASSERT_EQ(load_input(names, buffer, detail), LoadOutcome::loaded);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.bytes.get()), buffer.size), "\x7F" "ELF and more");
}

}  // namespace
}  // namespace kestrix
