#include <gtest/gtest.h>

#include "support/conversion.h"
#include "support/sysrof_writer.h"

namespace kestrix::testing {
namespace {

TEST(SysrofSourceFiles, NamesAreCutToTheirLastPartUnlessKeptWhole) {
    struct Case {
        const char* name;
        bool keep_whole;
        const char* written;
    } cases[] = {
        {"C:\\src\\main.c", false, "main.c"},
        {"C:\\src\\main.c", true, "C:\\src\\main.c"},
        {"plain.c", false, "plain.c"},
        {"\\first.c", false, "\\first.c"},  // the first character is never a separator
        {"D:file.c", false, "file.c"},
        {"dir\\", false, ""},
    };
    for (const Case& f : cases) {
        SysrofWriter m;
        m.header().source_file(f.name, f.keep_whole);
        Conversion c = convert_bytes(convert_sysrof, m.bytes);
        EXPECT_EQ(c.line_file, std::string("****  ") + f.written + "\n") << f.name;
    }
}

TEST(SysrofLineNumbers, OnlyKindZeroIsWrittenAndLaterEntriesStayInPlace) {
    SysrofWriter m;
    m.header().sections({{2, 0xFFFFFFF0u}});
    m.line_numbers({
        {0, 12, 2, 0x4, 0},
        {1, 13, 2, 0x8, 3},  // another kind, with items to step over
        {0, 65535, 2, 0x20, 1},  // the address wraps at 2^32
        {0, 0, 5, 0x7, 0},       // undefined section: start 0
    });
    Conversion c = convert_bytes(convert_sysrof, m.bytes);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.line_file, "0xFFFFFFF4    12\n0x00000010 65535\n0x00000007     0\n");
    EXPECT_EQ(c.lines, 3u);
}

TEST(SysrofLineNumbers, EntryCountLargerThanTheRecordStopsAtItsEnd) {
    SysrofWriter m;
    m.header().sections({{1, 0x100}});
    std::string entry = be16(0) + be16(3) + be16(1) + m.address(0x10) + m.address(0) + be16(0);
    m.record(0x38, be16(60000) + entry + entry.substr(0, 5));
    Conversion c = convert_bytes(convert_sysrof, m.bytes);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.line_file, "0x00000110     3\n");
    EXPECT_EQ(c.lines, 1u);
}

// An entry cut off after its offset has all that its line record needs:
// only the field not used and the item count are missing.
TEST(SysrofLineNumbers, EntryWithoutItsTrailingFieldsIsStillWritten) {
    SysrofWriter m;
    m.header().sections({{1, 0x100}});
    std::string entry = be16(0) + be16(3) + be16(1) + m.address(0x10) + m.address(0) + be16(0);
    std::string cut = be16(0) + be16(4) + be16(1) + m.address(0x14);
    m.record(0x38, be16(2) + entry + cut + m.address(0));  // the item count missing
    m.record(0x38, be16(2) + entry + cut);                 // the field not used too
    Conversion c = convert_bytes(convert_sysrof, m.bytes);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.line_file, "0x00000110     3\n0x00000114     4\n0x00000110     3\n0x00000114     4\n");
    EXPECT_EQ(c.lines, 4u);
}

}  // namespace
}  // namespace kestrix::testing
