#include <gtest/gtest.h>

#include <chrono>

#include "support/conversion.h"
#include "support/sysrof_writer.h"

namespace kestrix::testing {
namespace {

Conversion convert(const SysrofWriter& module) { return convert_bytes(convert_sysrof, module.bytes); }

// A module whose symbol line shows that the records before it were read.
SysrofWriter module_start() {
    SysrofWriter m;
    m.header().sections({{1, 0x1000}});
    return m;
}

TEST(SysrofFraming, FirstRecordWithWrongSumFailsWithBothFilesEmpty) {
    SysrofWriter m;
    m.physical(0x84, 25, std::string(22, '\0'), 0x00);
    Conversion c = convert(m);
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(c.line_file_written);
    EXPECT_TRUE(c.symbol_file_written);
    EXPECT_EQ(c.line_file, "");
    EXPECT_EQ(c.symbol_file, "");
}

TEST(SysrofFraming, RecordWithoutPayloadIsValid) {
    SysrofWriter m = module_start();
    m.physical(0xFF, 3, "");  // unknown type, no payload
    m.source_file("a.c");
    Conversion c = convert(m);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.line_file, "****  a.c\n");
}

TEST(SysrofFraming, ContinuationRecordsJoinTheirPayloadsAndTakeTheLastType) {
    SysrofWriter m = module_start();
    std::string payload = std::string(4, '\0') + '\x80' + counted("C:\\very\\long\\path\\file.c");
    // Three physical records: the first two with bit 7 clear and a type that
    // is not looked at, the last one a source file record.
    m.physical(0x33, static_cast<std::uint8_t>(3 + 5), payload.substr(0, 5));
    m.physical(0x00, static_cast<std::uint8_t>(3 + 10), payload.substr(5, 10));
    m.physical(0xC0, static_cast<std::uint8_t>(3 + payload.size() - 15), payload.substr(15));
    Conversion c = convert(m);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.line_file, "****  C:\\very\\long\\path\\file.c\n");
}

TEST(SysrofFraming, ShortLengthBytesCarryUpTo255PayloadBytes) {
    // Length bytes 0, 1 and 2 stand for 253, 254 and 255 payload bytes.
    for (std::uint8_t length : {0, 1, 2}) {
        SysrofWriter m = module_start();
        std::size_t count = static_cast<std::uint8_t>(length - 3);
        std::string name(count - 6, 'n');
        std::string payload = std::string(4, '\0') + '\x80' + static_cast<char>(name.size()) + name;
        ASSERT_EQ(payload.size(), count);
        m.physical(0xC0, length, payload);
        Conversion c = convert(m);
        EXPECT_TRUE(c.ok) << int(length);
        EXPECT_EQ(c.line_file, "****  " + name + "\n") << int(length);
    }
}

TEST(SysrofFraming, HeaderVersionBelowTwoStopsTheConversion) {
    struct Case {
        unsigned tens, units;
        bool ok;
    } cases[] = {{0, 1, false}, {0, 0, false}, {0, 2, true}, {2, 0, true}, {1, 0, true}};
    for (const Case& v : cases) {
        SysrofWriter m;
        m.header(v.tens, v.units).source_file("after.c");
        Conversion c = convert(m);
        EXPECT_EQ(c.ok, v.ok) << v.tens << v.units;
        EXPECT_EQ(c.line_file, v.ok ? "****  after.c\n" : "") << v.tens << v.units;
    }
}

TEST(SysrofFraming, LaterSectionRecordReplacesTheStartAddress) {
    SysrofWriter m;
    m.header().sections({{1, 0x1000}}).sections({{1, 0x2000}, {7, 0x30}});
    m.line_numbers({{0, 5, 1, 0x10, 0}, {0, 6, 7, 0x1, 0}, {0, 7, 9, 0x2, 0}});
    Conversion c = convert(m);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.line_file, "0x00002010     5\n0x00000031     6\n0x00000002     7\n");
}

TEST(SysrofFraming, UnknownRecordBetweenSymbolAndTypeChangesNothing) {
    SysrofWriter m = module_start();
    m.symbol(0, "x", 0, 2, 1, 4, "_x");
    m.record(0x7A, "abc");
    m.type(3, 4);
    Conversion c = convert(m);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.symbol_file, "0x00001004 " + std::string("_x") + std::string(63, ' ') + " (LONG) \n");
}

// Records cut off by the end of the input are refused like a wrong sum,
// and what was written before stays.
TEST(SysrofFraming, RecordRunningPastTheEndFailsAndKeepsEarlierOutput) {
    SysrofWriter whole = module_start();
    whole.source_file("kept.c");
    const std::string good = whole.bytes;
    SysrofWriter tail;
    tail.source_file("lost.c");
    const std::string cases[] = {
        good + tail.bytes.substr(0, tail.bytes.size() - 1),  // checksum missing
        good + tail.bytes.substr(0, 4),                       // payload cut
        good + tail.bytes.substr(0, 1),                       // length byte missing
        good + std::string("\x40\x05", 2),                    // continuation, then nothing
    };
    for (const std::string& input : cases) {
        Conversion c = convert_bytes(convert_sysrof, input);
        EXPECT_FALSE(c.ok);
        EXPECT_EQ(c.line_file, "****  kept.c\n");
    }
}

// A megabyte of continuation records that no last record ends: the
// conversion fails quickly, keeping what came before.
TEST(SysrofFraming, ChainOfContinuationsToTheEndOfTheInputFails) {
    SysrofWriter m = module_start();
    m.source_file("kept.c");
    for (int i = 0; i < 100000; ++i) m.physical(0x00, 10, std::string(7, 'c'));
    const auto start = std::chrono::steady_clock::now();
    Conversion c = convert(m);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.line_file, "****  kept.c\n");
    EXPECT_EQ(c.symbol_file, "");
    EXPECT_EQ(c.lines, 0u);
}

TEST(SysrofFraming, PayloadOfMoreThan64KiBWrapsOntoItsBeginning) {
    // 65536 + 6 payload bytes: the last six land at the front of the
    // payload buffer and are what a source file record then reads.
    SysrofWriter m = module_start();
    std::string payload(65536, 'z');
    payload += std::string(4, '\0') + '\x80' + '\x00';
    m.record(0x40, payload);
    Conversion c = convert(m);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.line_file, "****  \n");
}

TEST(SysrofFraming, TypeRecordAtTheEndOfTheInputEndsItsLineAndSucceeds) {
    SysrofWriter m = module_start();
    m.symbol(0, "x", 0, 2, 1, 0, "_x").type(2, 1);
    Conversion c = convert(m);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.symbol_file, "0x00001000 _x" + std::string(63, ' ') + " (BYTE) \n");
    EXPECT_EQ(c.symbols, 1u);
}

TEST(SysrofFraming, UnreadableRecordAfterTypeRecordEndsTheLineAndFails) {
    SysrofWriter m = module_start();
    m.symbol(0, "x", 0, 2, 1, 0, "_x").type(2, 1);
    m.physical(0xCE, 4, "\x01", 0x00);  // array record with a wrong sum
    Conversion c = convert(m);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.symbol_file, "0x00001000 _x" + std::string(63, ' ') + " (BYTE) \n");
}

}  // namespace
}  // namespace kestrix::testing
