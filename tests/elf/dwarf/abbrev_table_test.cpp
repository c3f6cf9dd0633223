/*
 * Tests reading a .debug_abbrev table from a given offset into an AbbrevTable, and looking
 * declarations up by code with find_abbrev. Attribute specifications are taken both as raw bytes
 * through specs_cursor and decoded through declared_attributes. Each test writes the section with
 * ByteWriter and places a decoy section after it. It then runs the section pass and read_abbrevs,
 * and compares the table with the trace written from the point where read_abbrevs began. The tests
 * cover duplicate and multi-byte codes, the code limit, the section end, rereading per unit and
 * the cap on specifications.
 */
#include "elf/dwarf/abbrev_table.h"

#include <gtest/gtest.h>

#include "elf/container/elf_sections.h"
#include "elf/dwarf/leb128.h"
#include "support/byte_writer.h"
#include "support/elf_builder.h"
#include "support/elf_run.h"

namespace kestrix::elf {
namespace {

using testing::ByteWriter;
using testing::ElfBuilder;
using testing::ElfRun;

// An ELF file whose ".debug_abbrev" holds `abbrev`, followed by a section
// whose bytes would read as further declarations.
std::vector<std::uint8_t> elf_with_abbrev(const ByteWriter& abbrev) {
    ElfBuilder b;
    b.add_section(".debug_abbrev", abbrev.bytes);
    b.add_section(".other", {0x05, 0x24, 0x00, 0x00, 0x00, 0x00});
    return b.build();
}

// The section pass runs first so that .debug_abbrev is located, and the trace length is noted so
// trace() holds only what read_abbrevs wrote.
struct AbbrevRead {
    ElfRun r;
    AbbrevTable table;
    bool found = false;
    std::size_t trace_start = 0;
    AbbrevRead(const ByteWriter& abbrev, bool tracing, std::uint32_t offset = 0)
        : r(elf_with_abbrev(abbrev), tracing) {
        r.read_sections();
        trace_start = r.symbol_text().size();
        found = read_abbrevs(r.elf, table, offset);
    }
    std::string trace() const { return r.symbol_text().substr(trace_start); }
    // Returns 0 when no declaration has the code.
    std::uint32_t tag_of(std::uint32_t code) const {
        const AbbrevDecl* decl = find_abbrev(table, code);
        return decl ? decl->tag : 0;
    }
    // The (name, form) pairs of a declaration, read from its bytes; the
    // pairs decoded with the table must be the same.
    std::vector<std::uint32_t> specs_of(std::uint32_t code) const {
        std::vector<std::uint32_t> out;
        const AbbrevDecl* decl = find_abbrev(table, code);
        if (!decl) return out;
        ByteCursor specs = specs_cursor(r.elf, table, *decl);
        // The loop ends at the first pair of zeros; the raw list is then checked against
        // declared_attributes and returned.
        for (;;) {
            const std::uint32_t name = read_uleb128(specs);
            const std::uint32_t form = read_uleb128(specs);
            if (name == 0 && form == 0) break;
            out.push_back(name);
            out.push_back(form);
        }
        std::vector<std::uint32_t> decoded;
        for (const DeclaredAttribute& spec : declared_attributes(table, *decl)) {
            decoded.push_back(spec.name);
            decoded.push_back(spec.form);
        }
        EXPECT_EQ(decoded, out) << "code " << code;
        return out;
    }
};

// Pads the label with spaces to 20 columns before the value; for example, row("/Tag", "0x0011")
// gives "/Tag", 16 spaces, then "0x0011 \n".
std::string row(const std::string& label, const std::string& value) {
    std::string line = label;
    line.resize(20, ' ');
    return line + value + " \n";
}

TEST(ReadAbbrevs, TracesEachDeclarationAndFindsItByCode) {
    ByteWriter abbrev;
    // Code 1, tag 0x11 and children flag 1 come first, then two (name, form) pairs and the 0, 0
    // pair that ends them; the lone 0 at the end closes the table.
    abbrev.uleb(1).uleb(0x11).u8(1).uleb(0x03).uleb(0x08).uleb(0x11).uleb(0x01).u8(0).u8(0);
    abbrev.uleb(2).uleb(0x24).u8(0).u8(0).u8(0);  // no attributes
    abbrev.u8(0);
    AbbrevRead a(abbrev, true);
    ASSERT_TRUE(a.found);
    EXPECT_EQ(a.trace(),
              "/----- .debug_addrev Section [  1] -----\n" + row("/Entry", "0x0001") + row("/Tag", "0x0011") +
                  row("/Childe", "0x01") + "/DW_AT_name(0x03)                  DW_FORM_string(0x08)    \n" +
                  "/DW_AT_low_pc(0x11)                DW_FORM_addr(0x01)      \n" +
                  "/----- .debug_addrev Section [  2] -----\n" + row("/Entry", "0x0002") + row("/Tag", "0x0024") +
                  row("/Childe", "0x00"));
    EXPECT_EQ(a.tag_of(1), 0x11u);
    EXPECT_EQ(a.specs_of(1), (std::vector<std::uint32_t>{0x03, 0x08, 0x11, 0x01}));
    EXPECT_EQ(a.tag_of(2), 0x24u);
    EXPECT_TRUE(a.specs_of(2).empty());
    // Code 0, and any code never declared, gives nullptr.
    EXPECT_EQ(find_abbrev(a.table, 0), nullptr);
    EXPECT_EQ(find_abbrev(a.table, 3), nullptr);
    // The trace is also the tail of the console text.
    EXPECT_EQ(a.r.console.text.substr(a.r.console.text.size() - a.trace().size()), a.trace());
}

TEST(ReadAbbrevs, ZeroFirstByteLeavesTheTableEmpty) {
    ByteWriter abbrev;
    // The leading 0 ends the table at once, and the declaration after it is never read; the read
    // still counts as found.
    abbrev.u8(0).uleb(1).uleb(0x34).u8(0).u8(0).u8(0);
    AbbrevRead a(abbrev, true);
    EXPECT_TRUE(a.found);
    EXPECT_EQ(a.trace(), "");
    EXPECT_EQ(find_abbrev(a.table, 1), nullptr);
}

TEST(ReadAbbrevs, LaterDeclarationWithTheSameCodeWins) {
    ByteWriter abbrev;
    abbrev.uleb(5).uleb(0x34).u8(0).u8(0).u8(0);
    abbrev.uleb(5).uleb(0x05).u8(0).u8(0).u8(0);
    abbrev.u8(0);
    AbbrevRead a(abbrev, false);
    // Both declarations use code 5, and the second replaces the first.
    EXPECT_EQ(a.tag_of(5), 0x05u);
}

TEST(ReadAbbrevs, CodesAndTagsOf128AndMoreAreTakenByTheirValue) {
    ByteWriter abbrev;
    // 300, 0x4081 and 0x2001 each take more than one LEB128 byte; 300 is written as 0xAC 0x02.
    abbrev.uleb(300).uleb(0x4081).u8(0).uleb(0x2001).uleb(0x0b).u8(0).u8(0);
    abbrev.uleb(1023).uleb(0x34).u8(0).u8(0).u8(0);
    abbrev.uleb(1024).uleb(0x34).u8(0).u8(0).u8(0);  // no slot
    abbrev.u8(0);
    AbbrevRead a(abbrev, true);
    EXPECT_EQ(a.tag_of(300), 0x4081u);
    EXPECT_EQ(a.specs_of(300), (std::vector<std::uint32_t>{0x2001, 0x0b}));
    EXPECT_EQ(find_abbrev(a.table, 0xAC), nullptr);  // not under its first byte
    EXPECT_EQ(a.tag_of(1023), 0x34u);
    // Codes up to 1023 are kept; 1024 is not.
    EXPECT_EQ(find_abbrev(a.table, 1024), nullptr);
    // 0x012C is 300, traced as the entry code.
    EXPECT_NE(a.trace().find("/----- .debug_addrev Section [ 300] -----\n" + row("/Entry", "0x012C") +
                             row("/Tag", "0x4081")),
              std::string::npos);
}

TEST(ReadAbbrevs, DeclarationsStopAtTheSectionEnd) {
    ByteWriter abbrev;
    abbrev.uleb(1).uleb(0x34).u8(0).uleb(0x03).uleb(0x08);  // attribute list cut off by the end
    AbbrevRead a(abbrev, true);
    EXPECT_EQ(a.tag_of(1), 0x34u);
    // The pair read before the section end is kept even without its terminating zeros.
    EXPECT_EQ(a.specs_of(1), (std::vector<std::uint32_t>{0x03, 0x08}));
    // The next section's bytes (code 5, base type) are not taken.
    EXPECT_EQ(find_abbrev(a.table, 5), nullptr);
}

TEST(ReadAbbrevs, EachUnitStartsFromAnEmptyTable) {
    ByteWriter abbrev;
    abbrev.uleb(1).uleb(0x34).u8(0).u8(0).u8(0).uleb(2).uleb(0x05).u8(0).u8(0).u8(0).u8(0);
    // The second table starts right after the first table's closing 0.
    const std::uint32_t second = static_cast<std::uint32_t>(abbrev.size());
    abbrev.uleb(3).uleb(0x24).u8(0).u8(0).u8(0).u8(0);
    for (bool tracing : {false, true}) {
        AbbrevRead a(abbrev, tracing);
        EXPECT_EQ(a.tag_of(2), 0x05u);
        // Reading at another offset replaces the whole table, so the first table's codes are gone
        // and only code 3 is found.
        ASSERT_TRUE(read_abbrevs(a.r.elf, a.table, second));
        EXPECT_EQ(find_abbrev(a.table, 1), nullptr);
        EXPECT_EQ(find_abbrev(a.table, 2), nullptr);
        EXPECT_EQ(a.tag_of(3), 0x24u);
        // Rereading from offset 0 restores code 1 and drops code 3.
        ASSERT_TRUE(read_abbrevs(a.r.elf, a.table, 0));
        EXPECT_EQ(a.tag_of(1), 0x34u);
        EXPECT_EQ(find_abbrev(a.table, 3), nullptr);
    }
}

// Entries take the first 256 specifications of a declaration; all of them
// are traced, and the declarations after it are read as usual.
TEST(ReadAbbrevs, EntriesTakeAtMost256Specifications) {
    ByteWriter abbrev;
    abbrev.uleb(1).uleb(0x34).u8(0);
    // Writes 300 specifications named 0x2000 to 0x212B, each with form 0x0B, which the trace shows
    // as DW_FORM_data1.
    for (std::uint32_t i = 0; i < 300; ++i) abbrev.uleb(0x2000 + i).uleb(0x0B);
    abbrev.u8(0).u8(0);
    abbrev.uleb(2).uleb(0x24).u8(0).uleb(0x03).uleb(0x08).u8(0).u8(0).u8(0);
    for (bool tracing : {false, true}) {
        AbbrevRead a(abbrev, tracing);
        const std::vector<std::uint32_t> specs = a.specs_of(1);
        ASSERT_EQ(specs.size(), 2u * 256);
        // Element 510 is the name of the 256th specification, 0x2000 + 255, the last one kept.
        EXPECT_EQ(specs[2 * 255], 0x2000u + 255);
        EXPECT_EQ(a.specs_of(2), (std::vector<std::uint32_t>{0x03, 0x08}));
        std::size_t traced = 0;
        for (std::size_t at = a.trace().find("DW_FORM_data1"); at != std::string::npos;
             at = a.trace().find("DW_FORM_data1", at + 1))
            ++traced;
        // All 300 specifications are traced when tracing is on, and none otherwise.
        EXPECT_EQ(traced, tracing ? 300u : 0u);
    }
}

TEST(ReadAbbrevs, WithoutDebugAbbrevNothingIsRead) {
    ElfBuilder b;
    b.add_section(".text", {1});
    ElfRun r(b.build());
    r.read_sections();
    AbbrevTable table;
    // Without a .debug_abbrev section, read_abbrevs returns false and reads nothing.
    EXPECT_FALSE(read_abbrevs(r.elf, table, 0));
}

}  // namespace
}  // namespace kestrix::elf
