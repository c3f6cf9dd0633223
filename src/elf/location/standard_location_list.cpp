#include "elf/location/standard_location_list.h"

#include <string>

#include "driver/trace.h"
#include "elf/dwarf/dwarf_codes.h"
#include "elf/dwarf/dwarf_sections.h"
#include "elf/format_text.h"
#include "elf/dwarf/leb128.h"
#include "elf/location/location_op.h"

namespace kestrix::elf {

namespace {

// Operation texts of one entry are kept to this many characters, as in the
// trace of the lists of one-byte lengths.
constexpr std::size_t max_operation_texts = 1022;

// Entries of one list read, at most: a list that never ends within its
// section is cut here. Real lists have a handful of entries.
constexpr int max_list_entries = 1 << 16;

// Where one list's rows go.
struct ListRows {
    FlocRows* rows = nullptr;
    int count = 0;
    location_operation record;  // shared by the entries of one list, as in the lists of one-byte lengths
};

// Operations of one expression decoded, at most; the bytes after them are
// passed over. Compilers write a handful; a list read from a module of
// another dialect may hold lengths of up to 65535 bytes in every entry,
// and decoding them all for every symbol would cost far more than the
// module's size.
constexpr int max_expression_operations = 64;

// Decodes an expression of `length` bytes into the list's record.
void decode_expression(const ElfState& elf, const UnitEncoding& unit, ByteCursor& cursor, std::uint64_t length,
                       location_operation& record,
                       std::string* texts) {
    std::string text;
    ByteCursor expression = cursor.sub(static_cast<std::size_t>(std::min<std::uint64_t>(length, cursor.remaining())));
    if (length > expression.remaining()) cursor.fail();
    for (int operations = 0; operations < max_expression_operations && !expression.at_end() && !expression.failed();
         ++operations) {
        decode_location_op(elf, unit, expression, record, texts ? &text : nullptr);
        if (texts && texts->size() < max_operation_texts) texts->append(text, 0, max_operation_texts - texts->size());
    }
}

void add_row(ListRows& list, std::uint32_t begin, std::uint32_t end) {
    if (list.rows != nullptr && list.count < floc_rows) {
        (*list.rows)[0][list.count] = begin;
        (*list.rows)[1][list.count] = end;
        (*list.rows)[2][list.count] = list.record.opcode;
        (*list.rows)[3][list.count] = static_cast<std::uint32_t>(list.record.operand1);
    }
    if (list.count < floc_rows) ++list.count;
}

std::uint64_t all_ones(std::uint32_t address_size) {
    return address_size >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * address_size)) - 1;
}

// One ".debug_loc" list; `file` non-null traces each entry.
void read_loc_list(const ElfState& elf, const UnitEncoding& unit, OutStream* file, std::uint64_t base, ListRows& list,
                   ByteCursor& cursor,
                   std::size_t section_start) {
    const std::uint32_t size = unit.address_size;
    if (size == 0 || size > 8) return;
    std::string texts;
    for (int entries = 0; entries < max_list_entries && !cursor.failed(); ++entries) {
        // Without a trace nothing after the rows could change the output.
        if (!file && list.count >= floc_rows) return;
        const std::size_t entry_pos = cursor.position();
        const std::uint64_t begin = cursor.number(size);
        const std::uint64_t end = cursor.number(size);
        if (cursor.failed() || (begin == 0 && end == 0)) return;
        if (begin == all_ones(size)) {  // base address selection
            base = end;
            continue;
        }
        const std::uint64_t length = cursor.u16();
        texts.clear();
        decode_expression(elf, unit, cursor, length, list.record, file ? &texts : nullptr);
        const auto low = static_cast<std::uint32_t>(begin + base);
        const auto high = static_cast<std::uint32_t>(end + base);
        add_row(list, low, high);
        if (file) {
            std::string line = format_text("/[0x%04X] beginning[0x%08X] ending[0x%08X] ",
                                           static_cast<unsigned>(entry_pos - section_start), low, high);
            line += texts;
            line += '\n';
            trace_line(elf.context.run, file, line);
        }
    }
}

std::uint64_t indexed_address(const ElfFile& file, const UnitEncoding& unit, std::uint64_t index) {
    const Lookup found = entry_at(file, DebugSection::addr, unit.bases.addr, index, unit.address_size);
    return found.ok() ? found.value : 0;
}

// One ".debug_loclists" list.
void read_loclists_list(const ElfState& elf, const UnitEncoding& unit, std::uint64_t base, ListRows& list,
                        ByteCursor& cursor) {
    const std::uint32_t size = unit.address_size;
    for (int entries = 0; entries < max_list_entries && !cursor.failed(); ++entries) {
        if (list.count >= floc_rows) return;  // nothing after the rows could change the output
        const std::uint8_t kind = cursor.u8();
        std::uint64_t begin = 0, end = 0;
        switch (kind) {
            case DW_LLE_end_of_list: return;
            case DW_LLE_base_addressx: base = indexed_address(elf.file, unit, read_uleb128_64(cursor)); continue;
            case DW_LLE_base_address: base = cursor.number(size); continue;
            case DW_LLE_startx_endx:
                begin = indexed_address(elf.file, unit, read_uleb128_64(cursor));
                end = indexed_address(elf.file, unit, read_uleb128_64(cursor));
                break;
            case DW_LLE_startx_length:
                begin = indexed_address(elf.file, unit, read_uleb128_64(cursor));
                end = begin + read_uleb128_64(cursor);
                break;
            case DW_LLE_offset_pair:
                begin = base + read_uleb128_64(cursor);
                end = base + read_uleb128_64(cursor);
                break;
            case DW_LLE_default_location:  // wherever no other entry applies
                begin = 0;
                end = 0xFFFFFFFF;
                break;
            case DW_LLE_start_end:
                begin = cursor.number(size);
                end = cursor.number(size);
                break;
            case DW_LLE_start_length:
                begin = cursor.number(size);
                end = begin + read_uleb128_64(cursor);
                break;
            default: return;  // an unknown entry: its size is unknown too
        }
        const std::uint64_t length = read_uleb128_64(cursor);
        decode_expression(elf, unit, cursor, length, list.record, nullptr);
        if (cursor.failed()) return;
        add_row(list, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end));
    }
}

}  // namespace

bool loclist_offset(const ElfFile& file, const UnitEncoding& unit, std::uint64_t index, std::uint64_t& offset) {
    const Lookup found = entry_at(file, DebugSection::loclists, unit.bases.loclists, index, unit.offset_size);
    if (!found.ok()) return false;
    offset = unit.bases.loclists + found.value;
    return true;
}

void read_unit_location_list(const ElfState& elf, const UnitEncoding& unit, FlocRows* rows, std::uint64_t offset) {
    ListRows list;
    list.rows = rows;
    const std::uint64_t base = unit.bases.low_pc;
    if (unit.version >= 5) {
        ByteCursor cursor = cursor_at(elf.file, DebugSection::loclists, offset);
        read_loclists_list(elf, unit, base, list, cursor);
        return;
    }
    if (!debug_loc_present(elf.file)) return;
    const SectionWindow& loc = elf.file.sections[DebugSection::loc];
    ByteCursor section = section_cursor(elf.file, loc.index);
    if (section.failed() || offset > section.end() - loc.begin) return;
    ByteCursor cursor = section.at(loc.begin + static_cast<std::size_t>(offset));
    read_loc_list(elf, unit, nullptr, base, list, cursor, loc.begin);
}

void trace_standard_loc_list(const ElfState& elf, const UnitEncoding& unit, OutStream* file, ByteCursor& cursor) {
    ListRows list;
    read_loc_list(elf, unit, file, 0, list, cursor, elf.file.sections[DebugSection::loc].begin);
}

}  // namespace kestrix::elf
