// Every form of the form table, in both readings, read through every path
// that reads attribute values: the traced reader, the general reader
// without a rendering, the fast inline reader (with texts and without) and
// skip_attributes. All of them take the same bytes, give the same value and
// class, and designate what the sections written here hold.
#include "elf/dwarf/form_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elf/container/elf_sections.h"
#include "elf/dwarf/form_value.h"
#include "support/byte_writer.h"
#include "support/elf_builder.h"
#include "support/elf_run.h"

namespace kestrix::elf {
namespace {

using testing::ByteWriter;

// What the sections of the module below hold: a text at offset 4 of
// ".debug_str" and of ".debug_line_str", entry 1 of ".debug_str_offsets"
// (after its 8-byte header) pointing at it, and entry 1 of ".debug_addr".
constexpr std::uint32_t text_offset = 4;
const std::string str_text = "in str";
const std::string line_str_text = "in line_str";
constexpr std::uint32_t indexed_address = 0x2000;
// The unit starts this far into ".debug_info": what a unit reference adds.
constexpr std::uint32_t unit_start = 0x10;

std::vector<std::uint8_t> module_with_value_sections() {
    testing::ElfBuilder b;
    ByteWriter str, line_str, offsets, addresses, info;
    str.cstring("abc").cstring(str_text);
    line_str.cstring("xyz").cstring(line_str_text);
    offsets.be32(12).be16(5).be16(0).be32(0).be32(text_offset);
    addresses.be32(12).be16(5).u8(4).u8(0).be32(0x1000).be32(indexed_address);
    info.fill(unit_start + 16, 0);
    b.add_section(".debug_info", info.bytes);
    b.add_section(".debug_str", str.bytes);
    b.add_section(".debug_line_str", line_str.bytes);
    b.add_section(".debug_str_offsets", offsets.bytes);
    b.add_section(".debug_addr", addresses.bytes);
    return b.build();
}

// A number of the value below: an index is 1, an offset of a text
// text_offset, any other number small and non-zero.
std::uint64_t written_number(const FormLayout& layout) {
    if (layout.target == FormTarget::str_index || layout.target == FormTarget::addr_index) return 1;
    if (layout.target == FormTarget::str || layout.target == FormTarget::line_str) return text_offset;
    return layout.size == FormSize::uleb128 ? 0x1234 : 0x21;
}

// The bytes of a value as `layout` lays it out, in a unit of version 5 with
// 4-byte addresses and offsets.
ByteWriter value_bytes(const FormLayout& layout) {
    ByteWriter w;
    const std::uint64_t number = written_number(layout);
    switch (layout.size) {
        case FormSize::fixed: w.be(number, layout.bytes); break;
        case FormSize::address:
        case FormSize::offset:
        case FormSize::reference_address: w.be(number, 4); break;
        case FormSize::uleb128: w.uleb(number); break;
        case FormSize::sleb128: w.sleb(-300); break;
        case FormSize::block1: w.u8(3).u8(0x91).u8(0x7c).u8(0x00); break;
        case FormSize::block2: w.be16(2).u8(0x50).u8(0x51); break;
        case FormSize::block4: w.be32(1).u8(0x52); break;
        case FormSize::block_uleb128: w.uleb(2).u8(0x23).u8(0x08); break;
        case FormSize::fixed_block: w.fill(layout.bytes, 0xA5); break;
        case FormSize::string: w.cstring("name"); break;
        case FormSize::indirect: w.uleb(DW_FORM_data2).be16(0x4321); break;
        case FormSize::implicit:
        case FormSize::present:
        case FormSize::none: break;
    }
    return w;
}

struct PathRead {
    FormValue value;
    std::size_t consumed = 0;
    bool failed = false;
};

// The codes read: every row of the table, a code that only the low 8 bits
// make a form, and codes that are no form.
std::vector<std::uint32_t> codes_to_read() {
    std::vector<std::uint32_t> codes;
    for (const FormSpec& spec : form_specs) codes.push_back(spec.code);
    codes.push_back(0x100 | DW_FORM_data2);
    codes.push_back(0x02);
    codes.push_back(0x30);
    return codes;
}

TEST(FormTable, EveryFormReadsAlikeThroughEveryPath) {
    const std::vector<std::uint8_t> module = module_with_value_sections();
    for (const ReadingRules& rules : {ReadingRules::plain(), ReadingRules::standard()}) {
        testing::ElfRun r(module);
        r.rules = rules;
        ASSERT_TRUE(r.read_sections());
        UnitEncoding unit;
        unit.address_size = 4;
        unit.version = 5;
        unit.offset_size = 4;
        unit.section_begin = r.file.sections[DebugSection::info].begin;
        unit.offset = unit.section_begin + unit_start;
        const bool standard = !rules.forms.dwarf2_only;
        for (const std::uint32_t code : codes_to_read()) {
            const std::string what = std::string(standard ? "standard " : "plain ") + "form " + std::to_string(code);
            const FormLayout layout = form_layout(rules.forms, code);
            const ByteWriter bytes = value_bytes(layout);
            ByteWriter declaration;
            declaration.uleb(DW_AT_name).uleb(code);
            if (layout.size == FormSize::implicit) declaration.sleb(-7);
            declaration.uleb(0).uleb(0);
            std::vector<DeclaredAttribute> specs;
            decode_attribute_specs(cursor_over(ByteView{declaration.bytes.data(), declaration.bytes.size()}), specs,
                                   rules.forms);
            ASSERT_EQ(specs.size(), 1u) << what;
            const DeclaredAttribute& spec = specs[0];

            auto read = [&](auto reader) {
                PathRead path;
                ByteCursor cursor = cursor_over(ByteView{bytes.bytes.data(), bytes.bytes.size()});
                path.value.text = "left before";
                reader(cursor, path.value);
                path.consumed = cursor.position();
                path.failed = cursor.failed();
                return path;
            };
            const PathRead traced = read([&](ByteCursor& c, FormValue& v) {
                read_attribute_value(r.elf, unit, c, spec, v, ValueText::all);
            });
            const PathRead untraced = read([&](ByteCursor& c, FormValue& v) {
                read_any_attribute_value(r.elf, unit, c, spec, v, ValueText::strings);
            });
            const PathRead fast = read([&](ByteCursor& c, FormValue& v) {
                read_attribute_value(r.elf, unit, c, spec, v, ValueText::strings);
            });
            const PathRead quiet = read([&](ByteCursor& c, FormValue& v) {
                read_attribute_value(r.elf, unit, c, spec, v, ValueText::none);
            });
            const PathRead skipped = read([&](ByteCursor& c, FormValue&) { skip_attributes(r.elf, unit, c, specs); });

            for (const PathRead* path : {&traced, &untraced, &fast, &quiet, &skipped}) {
                EXPECT_FALSE(path->failed) << what;
                EXPECT_EQ(path->consumed, layout.known() ? bytes.size() : 0u) << what;
            }
            for (const PathRead* path : {&untraced, &fast, &quiet}) {
                EXPECT_EQ(path->value.number, traced.value.number) << what;
                EXPECT_EQ(path->value.size, traced.value.size) << what;
                EXPECT_EQ(path->value.block_pos, traced.value.block_pos) << what;
                EXPECT_EQ(path->value.block_len, traced.value.block_len) << what;
                EXPECT_EQ(path->value.form, traced.value.form) << what;
                EXPECT_EQ(path->value.form_class, traced.value.form_class) << what;
            }
            if (!layout.known()) {
                // Nothing is read: the value stays as it was.
                EXPECT_EQ(traced.value.text, "left before") << what;
                continue;
            }
            EXPECT_EQ(fast.value.text, untraced.value.text) << what;
            EXPECT_EQ(quiet.value.text, "") << what;
            if (layout.size != FormSize::indirect) {
                EXPECT_EQ(traced.value.form_class, layout.cls) << what;
            }

            // What the value designates, from the sections written above.
            switch (layout.target) {
                case FormTarget::str:
                case FormTarget::str_index:
                    EXPECT_EQ(traced.value.text, str_text) << what;
                    EXPECT_EQ(untraced.value.text, str_text) << what;
                    break;
                case FormTarget::line_str:
                    EXPECT_EQ(traced.value.text, line_str_text) << what;
                    EXPECT_EQ(untraced.value.text, line_str_text) << what;
                    break;
                case FormTarget::addr_index: EXPECT_EQ(traced.value.number, indexed_address) << what; break;
                case FormTarget::unit_reference:
                    EXPECT_EQ(traced.value.number, written_number(layout) + unit_start) << what;
                    break;
                case FormTarget::itself: break;
            }
            if (layout.size == FormSize::string) {
                EXPECT_EQ(untraced.value.text, "name") << what;
            }
            if (layout.size == FormSize::implicit) {
                EXPECT_EQ(traced.value.number, static_cast<std::uint64_t>(-7)) << what;
            }
            if (layout.size == FormSize::present) {
                EXPECT_EQ(traced.value.number, 1u) << what;
            }
            if (layout.size == FormSize::indirect) {
                EXPECT_EQ(traced.value.form, DW_FORM_data2) << what;
                EXPECT_EQ(traced.value.number, 0x4321u) << what;
            }
        }
    }
}

// The plain reading's view: DWARF 2's forms only, chosen by their low 8
// bits, DW_FORM_ref_addr of 4 bytes and DW_FORM_strp its offset, one form
// per class; the standard reading's: every row as the table has it.
TEST(FormTable, EachReadingSeesTheTableThroughItsRules) {
    const FormRules plain = ReadingRules::plain().forms;
    const FormRules standard = ReadingRules::standard().forms;
    for (const FormSpec& spec : form_specs) {
        const FormLayout seen = form_layout(standard, spec.code);
        EXPECT_EQ(seen.size, spec.size) << spec.name;
        EXPECT_EQ(seen.cls, spec.cls) << spec.name;
        EXPECT_EQ(seen.target, spec.target) << spec.name;
        if (spec.code <= 0xFF) {
            EXPECT_EQ(form_layout(plain, spec.code).known(), spec.origin == FormOrigin::dwarf2) << spec.code;
        }
    }
    // Codes above 0xFF by their low 8 bits: 0x1f01 reads as DW_FORM_addr,
    // 0x1f02 as nothing (0x02 is no form).
    EXPECT_EQ(form_layout(plain, DW_FORM_GNU_addr_index).size, FormSize::address);
    EXPECT_FALSE(form_layout(plain, DW_FORM_GNU_str_index).known());
    EXPECT_EQ(form_layout(plain, DW_FORM_ref_addr).size, FormSize::fixed);
    EXPECT_EQ(form_layout(plain, DW_FORM_ref_addr).bytes, 4u);
    EXPECT_EQ(form_layout(plain, DW_FORM_strp).target, FormTarget::itself);
    EXPECT_EQ(form_layout(plain, DW_FORM_ref4).target, FormTarget::itself);
    EXPECT_EQ(form_layout(plain, 0x100 | DW_FORM_data1).size, FormSize::fixed);
    EXPECT_EQ(form_layout(plain, 0x100 | DW_FORM_data1).cls, FormClass::ignored);
    EXPECT_EQ(form_layout(plain, DW_FORM_data4).cls, FormClass::section_offset);
    EXPECT_EQ(form_layout(plain, DW_FORM_data2).cls, FormClass::ignored);
    EXPECT_FALSE(form_layout(plain, DW_FORM_sec_offset).known());
    EXPECT_FALSE(form_layout(standard, 0x02).known());
    EXPECT_FALSE(form_layout(standard, 0x100 | DW_FORM_data1).known());
}

}  // namespace
}  // namespace kestrix::elf
