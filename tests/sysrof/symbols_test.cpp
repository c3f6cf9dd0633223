#include <gtest/gtest.h>

#include "support/conversion.h"
#include "support/sysrof_writer.h"

namespace kestrix::testing {
namespace {

SysrofWriter module_start(unsigned width = 4) {
    SysrofWriter m;
    m.header(0, 2, width).sections({{1, 0x1000}});
    return m;
}

// The symbol line up to and including the tag.
std::string line_start(std::uint32_t address, const std::string& name, const std::string& tag) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X ", address);
    std::string padded = name.size() < 65 ? name + std::string(65 - name.size(), ' ') : name;
    return hex + padded + " " + tag;
}

Conversion convert(const SysrofWriter& m) { return convert_bytes(convert_sysrof, m.bytes); }

TEST(SysrofSymbols, TypeTagsFollowCodeAndSize) {
    struct Case {
        std::uint8_t code;
        std::uint32_t size;
        const char* tag;
    } cases[] = {
        {2, 77, "(BYTE)"}, {3, 1, "(BYTE)"}, {3, 2, "(WORD)"}, {3, 4, "(LONG)"}, {3, 8, "(VOID)"},
        {4, 4, "(FLOT)"},  {4, 8, "(DBLE)"}, {4, 10, "(LGDL)"}, {4, 2, "(VOID)"}, {9, 4, "(VOID)"},
    };
    for (const Case& t : cases) {
        SysrofWriter m = module_start();
        m.symbol(0, "v", 0, 2, 1, 0x20, "_v").type(t.code, t.size);
        Conversion c = convert(m);
        EXPECT_TRUE(c.ok);
        EXPECT_EQ(c.symbol_file, line_start(0x1020, "_v", t.tag) + " \n") << int(t.code) << "/" << t.size;
    }
}

TEST(SysrofSymbols, NamesArePaddedTo65ColumnsAndNeverCut) {
    for (std::size_t length : {1u, 64u, 65u, 66u, 100u}) {
        SysrofWriter m = module_start();
        std::string name(length, 'q');
        m.symbol(1, "f", 0, 2, 1, 0, name);
        Conversion c = convert(m);
        std::string expected = "0x00001000 " + name;
        if (length < 65) expected += std::string(65 - length, ' ');
        expected += " (VOID)\n";
        EXPECT_EQ(c.symbol_file, expected) << length;
    }
}

TEST(SysrofSymbols, ExternalCodeLabelIsWrittenAtOnceWithoutType) {
    SysrofWriter m = module_start();
    m.symbol(1, "main", 0, 2, 1, 0x40, "_main").type(3, 4);  // the type record finds nothing pending
    Conversion c = convert(m);
    EXPECT_EQ(c.symbol_file, line_start(0x1040, "_main", "(VOID)") + "\n");
    EXPECT_EQ(c.symbols, 1u);
}

TEST(SysrofSymbols, ScopedNamesTakeTheFileOrTheFunction) {
    SysrofWriter m = module_start();
    m.symbol(0, "early", 0, 4, 1, 1).type(2, 1);           // before any source file: "early@"
    m.source_file("C:\\src\\main.c");
    m.symbol(0, "nofunc", 1, 4, 1, 2).type(2, 1);          // selector set, no function yet: "nofunc@"
    m.symbol(3, "func", 0, 4, 1, 3).type(2, 1);            // kind 3 opens a scope: "func@main.c"
    m.symbol(0, "cnt", 0, 4, 1, 4).type(2, 1);             // file scope: "cnt@main.c"
    m.symbol(0, "loc", 1, 4, 1, 5).type(2, 1);             // function scope: "loc@func"
    m.source_file("other.c");
    m.symbol(0, "after", 1, 4, 1, 6).type(2, 1);           // scope emptied by the file record
    Conversion c = convert(m);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.symbol_file, line_start(0x1001, "early@", "(BYTE)") + " \n" +
                                 line_start(0x1002, "nofunc@", "(BYTE)") + " \n" +
                                 line_start(0x1003, "func@main.c", "(BYTE)") + " \n" +
                                 line_start(0x1004, "cnt@main.c", "(BYTE)") + " \n" +
                                 line_start(0x1005, "loc@func", "(BYTE)") + " \n" +
                                 line_start(0x1006, "after@", "(BYTE)") + " \n");
    EXPECT_EQ(c.symbols, 6u);
}

TEST(SysrofSymbols, RecordsThatConvertNothing) {
    // Each writes no line; the type record after it finds nothing pending.
    struct Case {
        const char* what;
        unsigned kind;
        std::uint8_t symbol_class;
        std::uint8_t bit0;
        unsigned counted;
    } cases[] = {
        {"flag bit 0 clear", 0, 2, 0, 0},
        {"kind 2", 2, 2, 1, 0},
        {"class 3", 0, 3, 1, 0},
    };
    for (const Case& r : cases) {
        SysrofWriter m = module_start();
        m.symbol(r.kind, "s", 0, r.symbol_class, 1, 0, "_s", r.bit0).type(3, 2);
        Conversion c = convert(m);
        EXPECT_TRUE(c.ok) << r.what;
        EXPECT_EQ(c.symbol_file, "") << r.what;
        EXPECT_EQ(c.symbols, r.counted) << r.what;
    }
}

TEST(SysrofSymbols, PendingSymbolIsWrittenOnceAndDroppedByTheNextSymbol) {
    SysrofWriter m = module_start();
    m.symbol(0, "a", 0, 2, 1, 0, "_a").type(3, 2).type(3, 4);  // second type writes nothing
    m.symbol(0, "b", 0, 2, 1, 0, "_b");                        // never typed: counted, no line
    m.symbol(0, "c", 0, 2, 1, 0, "_c").type(3, 1);
    Conversion c = convert(m);
    EXPECT_EQ(c.symbol_file, line_start(0x1000, "_a", "(WORD)") + " \n" + line_start(0x1000, "_c", "(BYTE)") + " \n");
    EXPECT_EQ(c.symbols, 3u);
}

TEST(SysrofSymbols, ArrayBoundsEndTheLine) {
    struct Case {
        const char* what;
        std::vector<Dimension> dims;
        const char* ending;
    } cases[] = {
        {"no dimension", {}, " \n"},
        {"two dimensions", {{0, 10}, {0, 20}}, " [2 10 20 ]\n"},
        {"bound with its top bit set", {{0, 0x80000000u}}, " [1 -2147483648 ]\n"},
        // A dimension without a bound (an array of unknown size) is written as 0.
        {"no bound", {{0x40, 99}, {0x80, 99}, {0, 3}}, " [3 0 0 3 ]\n"},
        // Every dimension is written, however many there are.
        {"eight dimensions", {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}},
         " [8 1 2 3 4 5 6 7 8 ]\n"},
    };
    for (const Case& a : cases) {
        SysrofWriter m = module_start();
        m.symbol(0, "arr", 0, 2, 1, 0, "_arr").type(3, 4).array(a.dims);
        Conversion c = convert(m);
        EXPECT_TRUE(c.ok) << a.what;
        EXPECT_EQ(c.symbol_file, line_start(0x1000, "_arr", "(LONG)") + a.ending) << a.what;
    }
}

TEST(SysrofSymbols, ArrayRecordElsewhereWritesNothing) {
    SysrofWriter m = module_start();
    m.array({{0, 5}});
    m.symbol(0, "x", 0, 2, 1, 0, "_x").type(3, 2).source_file("f.c").array({{0, 5}});
    Conversion c = convert(m);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.symbol_file, line_start(0x1000, "_x", "(WORD)") + " \n");
    EXPECT_EQ(c.line_file, "****  f.c\n");
}

TEST(SysrofSymbols, CutOffArrayRecordEndsTheLineWithoutBounds) {
    SysrofWriter m = module_start();
    m.symbol(0, "x", 0, 2, 1, 0, "_x").type(3, 2);
    m.record(0x4E, m.address(0) + '\x03' + std::string("\x00\x00\x00\x00\x00\x07", 6));  // 3 dims, 1 partial
    Conversion c = convert(m);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.symbol_file, line_start(0x1000, "_x", "(WORD)") + " \n");
}

TEST(SysrofSymbols, AddressWidthsOfOneTwoAndOddSizes) {
    // Width 3 is read as a 3-byte big-endian number; the fields after it
    // stay in place.
    for (unsigned width : {1u, 2u, 3u, 4u}) {
        SysrofWriter m = module_start(width);
        m.symbol(0, "w", 0, 2, 1, 0x12, "_w").type(3, 2).array({{0, 9}});
        Conversion c = convert(m);
        EXPECT_TRUE(c.ok) << width;
        std::uint32_t base = width == 1 ? 0x00 : 0x1000;  // the 1-byte start keeps only 0x00
        EXPECT_EQ(c.symbol_file, line_start(base + 0x12, "_w", "(WORD)") + " [1 9 ]\n") << width;
    }
}

TEST(SysrofSymbols, CutOffSymbolRecordWritesNothing) {
    SysrofWriter m = module_start();
    std::string payload = std::string("\x01\x00\x00", 3) + counted("name") + be16(0) + '\x02';  // class, then cut
    m.record(0x34, payload).type(3, 2);
    Conversion c = convert(m);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.symbol_file, "");
    EXPECT_EQ(c.symbols, 0u);
}

// A type record that holds only its code: the codes whose tag needs no size
// still give the symbol its line; codes 3 and 4, whose tag is the size's,
// and an empty record give none.
TEST(SysrofSymbols, CutOffTypeRecordWritesWhatItsCodeGives) {
    struct Case {
        std::string payload;
        const char* line;
    } cases[] = {
        {"\x02", "(BYTE)"},
        {"\x09", "(VOID)"},
        {std::string("\x00", 1), "(VOID)"},
        {"\x02\x00\x00", "(BYTE)"},  // the size cut short
        {"\x03", nullptr},
        {"\x04\x00", nullptr},
        {"", nullptr},
    };
    for (const Case& t : cases) {
        SysrofWriter m = module_start();
        m.symbol(0, "v", 0, 2, 1, 0x20, "_v").record(0x44, t.payload);
        Conversion c = convert(m);
        EXPECT_TRUE(c.ok);
        EXPECT_EQ(c.symbol_file, t.line ? line_start(0x1020, "_v", t.line) + " \n" : "") << t.payload.size();
        EXPECT_EQ(c.symbols, 1u);
    }
}

}  // namespace
}  // namespace kestrix::testing
