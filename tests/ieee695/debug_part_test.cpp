/*
 * Checks how the IEEE-695 debug part is walked block by block: which block types are read, traced,
 * passed over or end the walk, how types and address ranges carry from one block to the next, and
 * that a module cut short still converts. Each test builds a module with Ieee695Writer on top of
 * module_start, converts it with convert_bytes, and checks the parsed struct records, the line
 * file, the counters or the trace. Traced runs go through block_trace, so the expected text begins
 * at the first block rather than at the module header.
 */
#include <gtest/gtest.h>

#include "output/output_files.h"
#include "support/conversion.h"
#include "support/ieee695_writer.h"
#include "support/struct_records.h"

namespace kestrix::testing {
namespace {

// Every module here starts with the same header and debug part, so a test only appends its blocks
// after it.
Ieee695Writer module_start() {
    Ieee695Writer m;
    m.module_header("M16C", "prog").debug_part();
    return m;
}

// The trace of the symbol file after the module header's trace.
std::string block_trace(const Conversion& out) {
    // This is the last line of the module header's trace; when it is absent, as in an untraced
    // conversion, the whole symbol file is returned rather than an empty or out-of-range
    // substring.
    const std::string marker = "/ModOff             0x00000000 \n";
    const std::size_t at = out.symbol_file.find(marker);
    return at == std::string::npos ? out.symbol_file : out.symbol_file.substr(at + marker.size());
}

TEST(IeeeDebugPart, BlocksOneAfterAnotherUpToTheModuleEnd) {
    Ieee695Writer m = module_start();
    m.bb1("types.c").nn(0x101, "byte").ty_typedef(0x101, 3).be();
    m.bb3("prog").global_variable(0x201, "g", 0x101, 0x500).be();
    m.bb5("main.c").line(1, 1).address(1, 0x100).be();
    m.bb10("start", "AS30 V.1", {2023, 12, 1, 8, 0, 0}).global_variable(0x202, "stack", 16, 0x600).be();
    m.module_end();
    m.bb3("after").global_variable(0x203, "never", 16, 0x700).be();  // past ME: not read
    // Traced, so each block writes its header line; the BB5 line block adds nothing to the symbol
    // trace, which is why the expected text goes straight from BB3 to BB10.
    Conversion out = convert_bytes(convert_ieee695, m.bytes, true);
    // The typedef of 0x101 to type 3 makes g a one-byte Uchar, while stack, of type 0x10, is a
    // two-byte int.
    EXPECT_EQ(block_trace(out),
              "/<<<<<<<<<< IEEE-695 BB1 Information >>>>>>>>>>\n"
              "/BlockSize[20] Unit[types.c]\n"
              "/TY[0x101] typedef[byte] NN[0x101] Type[0x3]\n"
              "/<<<<<<<<<< IEEE-695 BB3 Information >>>>>>>>>>\n"
              "/BlockSize[40] Unit[prog] Start[0xFFFFFFFF] End[0x0]\n"
              "/NN[0x201] global[g] TY[0x101] loc[0x500]\n"
              ": index[0]\n"
              "+ nest[0]\n"
              "+ name[g]\n"
              "+ location[0x500]\n"
              "+ typen[Uchar]\n"
              "+ ident[VARIABLE]\n"
              "+ kind[SIMPLE ]\n"
              "+ fstart[0x0]\n"
              "+ fend[0x0]\n"
              "+ one_byte[1]\n"
              "+ total_byte[1]\n"
              "=\n"
              "/<<<<<<<<<< IEEE-695 BB10 Information >>>>>>>>>>\n"
              "/BlockSize[60] Unit[start] Tool[AS30 V.1] year[2023] mon[12] day[1] h[8] m[0] s[0]\n"
              "/NN[0x202] global[stack] TY[0x10] loc[0x600]\n"
              ": index[0]\n"
              "+ nest[0]\n"
              "+ name[stack]\n"
              "+ location[0x600]\n"
              "+ typen[int]\n"
              "+ ident[VARIABLE]\n"
              "+ kind[SIMPLE ]\n"
              "+ fstart[0x0]\n"
              "+ fend[0x0]\n"
              "+ one_byte[2]\n"
              "+ total_byte[2]\n"
              "=\n");
    // The compare starts at the first '+', so only the unit line and its one address and line pair
    // of the BB5 block are checked.
    const std::string lines = after_header(out.line_file);
    EXPECT_EQ(lines.substr(lines.find('+')), "+****  main.c\n+0x00000100     1\n");
    // The typedef's dump (one unnamed entry) and the two globals.
    EXPECT_EQ(out.symbols, 3u);
    EXPECT_EQ(out.lines, 1u);
}

TEST(IeeeDebugPart, OtherBlockTypesEndTheWalk) {
    // Each of these type codes, placed between two BB5 blocks, stops the walk: only a.c reaches
    // the line file and b.c is never read.
    for (std::uint8_t type : {0x02, 0x14, 0x04, 0x06, 0x0B}) {
        Ieee695Writer m = module_start();
        m.bb5("a.c").line(1, 1).address(1, 0x10).be();
        m.block(type).number(0).name("x").be();
        m.bb5("b.c").line(1, 1).address(1, 0x20).be();
        Conversion out = convert_bytes(convert_ieee695, m.bytes);
        EXPECT_EQ(after_header(out.line_file), "+****  a.c\n+0x00000010     1\n") << int(type);
    }
}

TEST(IeeeDebugPart, TypesOfAnEarlierTypeBlockAreForgotten) {
    Ieee695Writer m = module_start();
    // 0x101 is a 24-bit pointer here, written with one_byte 4; the empty second BB1 block does not
    // carry it on, so q, naming the same 0x101, falls back to void.
    m.bb1("a.c").ty_pointer24(0x101, 16).be();
    m.bb3("a").global_variable(0x201, "p", 0x101, 0x10).be();
    m.bb1("b.c").be();
    m.bb3("b").global_variable(0x202, "q", 0x101, 0x20).be();
    auto r = parse_struct_records(convert_bytes(convert_ieee695, m.bytes).symbol_file);
    ASSERT_EQ(r.size(), 2u);
    expect_fields(r[0], {{"name", "p"}, {"kind", "POINTER "}, {"one_byte", "4"}});
    expect_fields(r[1], {{"name", "q"}, {"kind", "SIMPLE "}, {"typen", "void"}});
}

TEST(IeeeDebugPart, AsmModuleUsesTheRangeOfTheLastModuleBlock) {
    // Before any BB3 block the range is 0 to 0: a static gets no record.
    Ieee695Writer m = module_start();
    m.bb10("start", "AS30").static_variable(0x201, "s1", 16, 0x10).be();
    // The BB3 block's range comes from its function f, 0x100 to 0x1FF. s2 in the later BB10 block
    // takes that range, s1 gets none, and the two records are f and s2.
    m.bb3("prog").bb4("f", 16, 0x100).be(0x1FF).be();
    m.bb10("start", "AS30").static_variable(0x202, "s2", 16, 0x20).be();
    auto r = parse_struct_records(convert_bytes(convert_ieee695, m.bytes).symbol_file);
    ASSERT_EQ(r.size(), 2u);
    expect_fields(r[1], {{"name", "s2"}, {"fstart", "0x100"}, {"fend", "0x1FF"}});
}

TEST(IeeeDebugPart, SectionBlocksInsideAnAsmModule) {
    Ieee695Writer m = module_start();
    // The section block closed by be(0) is empty, so the global after it belongs to the BB10 block
    // and is traced right after the section header.
    m.bb10("start", "AS30").bb11(1, 0x10, 0xF0000, 0x20).be(0);
    m.global_variable(0x201, "after", 16, 0x30);  // read by the BB10 block
    m.bb11(2, 0x11, 0x400, 0x21).global_variable(0x202, "inside", 16, 0x40);  // contents instead of BE
    m.global_variable(0x203, "next", 16, 0x50).be();
    Conversion out = convert_bytes(convert_ieee695, m.bytes, true);
    const std::string trace = block_trace(out);
    EXPECT_NE(trace.find("/<<<<<<<<<< IEEE-695 BB11 Information >>>>>>>>>>\n"
                         "/BlockSize[10] Type[0x1] st[0x10] adr[0xF0000] hp[0x20]\n"
                         "/NN[0x201] global[after]"),
              std::string::npos)
        << trace;
    // A section block with contents ends at its first code (the NN of
    // "inside"), and the BB10 block goes on after that code: the rest of
    // "inside" ends it, and the top-level walk ends on what follows.
    auto r = parse_struct_records(out.symbol_file);
    ASSERT_EQ(r.size(), 1u);
    expect_fields(r[0], {{"name", "after"}});
    // The second section block's header is traced even though its contents cut it short.
    EXPECT_NE(trace.find("/BlockSize[10] Type[0x2] st[0x11] adr[0x400] hp[0x21]\n"), std::string::npos);
}

TEST(IeeeDebugPart, SkippedBlocksAreTracedAndPassedOver) {
    Ieee695Writer m = module_start();
    // The inner BB78 block closes before the outer one's be. Names, lines and addresses inside
    // BB78 and BB79 blocks are passed over: only their headers are traced, and they add no records
    // or lines.
    m.bb78("outer", {2022, 1, 2, 3, 4, 5}).nn(1, "n").line(1, 4).address(1, 0x10);
    m.bb78("inner", {2022, 6, 7, 8, 9, 10}).address(2, 0x20).be();
    m.be();
    m.bb79("sym").nn(3, "m").address(3, 0x30).be();
    m.bb3("prog").global_variable(0x201, "g", 16, 0x40).be();
    Conversion out = convert_bytes(convert_ieee695, m.bytes, true);
    // The expected text stops before the BB3 header, so only the trace of the skipped blocks is
    // compared here.
    EXPECT_EQ(block_trace(out).substr(0, block_trace(out).find("/<<<<<<<<<< IEEE-695 BB3")),
              "/<<<<<<<<<< IEEE-695 BB78 Information >>>>>>>>>>\n"
              "/BlockSize[70] Unit[outer] year[2022] mon[1] day[2] h[3] m[4] s[5]\n"
              "/<<<<<<<<<< IEEE-695 BB78 Information >>>>>>>>>>\n"
              "/BlockSize[70] Unit[inner] year[2022] mon[6] day[7] h[8] m[9] s[10]\n"
              "/<<<<<<<<<< IEEE-695 BB79 Information >>>>>>>>>>\n");
    EXPECT_EQ(parse_struct_records(out.symbol_file).size(), 1u);
    EXPECT_EQ(out.lines, 0u);
}

TEST(IeeeDebugPart, TypeRecordCutShortIsNotCommitted) {
    Ieee695Writer m = module_start();
    // The trailing raw bytes leave a record unfinished at the end of the input; only the completed
    // pointer record is traced, and the conversion still succeeds.
    m.bb1("a.c").ty_pointer16(0x101, 16).raw({0xF2, 0x82, 0x01});
    Conversion out = convert_bytes(convert_ieee695, m.bytes, true);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(block_trace(out),
              "/<<<<<<<<<< IEEE-695 BB1 Information >>>>>>>>>>\n"
              "/BlockSize[20] Unit[a.c]\n"
              "/TY[0x101] pointer(16) NN[0x0] Type[0x10]\n");
}

TEST(IeeeDebugPart, EveryTruncationOfAModuleConvertsQuietly) {
    Ieee695Writer m = module_start();
    // The module holds every block kind from the tests above, so each cut below ends inside some
    // block or record.
    m.bb1("t.c").nn(0x101, "point").ty_struct(0x101, 4, {{"x", 16, 0}, {"y", 16, 2}}).be();
    m.bb3("prog").tool_version(0x200, "V1").static_variable(0x201, "s", 0x101, 0x900);
    m.bb4("main", 16, 0x100).auto_variable(0x202, "i", 16, -2).bb6("", 0, 0x110).register_variable(0x203, "r", 16, 5);
    m.be(0x120).be(0x1FF).be();
    m.bb5("C:\\src\\main.c").line(1, 3).address(1, 0x100).bb5("inc.h").be().be();
    m.bb10("start", "AS30").bb11(1, 2, 3, 4).be(0).label(0x204, "_start", 15, 1, 0x80).be();
    m.bb78("x").be().bb79("y").be();
    m.module_end();
    const Conversion whole = convert_bytes(convert_ieee695, m.bytes, true);
    for (std::size_t size = 0; size < m.bytes.size(); ++size) {
        std::vector<std::uint8_t> cut(m.bytes.begin(), m.bytes.begin() + static_cast<std::ptrdiff_t>(size));
        // The empty prefix is skipped, so each converted cut has at least one byte.
        if (cut.empty()) continue;
        const Conversion out = convert_bytes(convert_ieee695, cut, true);
        EXPECT_TRUE(out.ok) << size;
        // What a cut module writes is a beginning of what the whole one writes.
        EXPECT_EQ(whole.symbol_file.compare(0, out.symbol_file.size(), out.symbol_file), 0) << size;
        EXPECT_LE(out.symbols, whole.symbols) << size;
    }
}

}  // namespace
}  // namespace kestrix::testing
