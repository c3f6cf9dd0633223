// Completing a symbol's entries before they are written: floating-point
// type names by size, member ranges, and the sizes of pointers and arrays.
#include "driver/field_readers.h"
#include "elf/info/info_walk.h"

namespace kestrix::elf {

namespace {

void name_floating_type(struct_symbol_entry& entry) {
    // Both names are matched without regard to case: any other first
    // letter is passed over at once, as most names are.
    const char first = entry.typen.empty() ? '\0' : entry.typen[0];
    if (first != 'd' && first != 'D' && first != 'l' && first != 'L') return;
    if (match_type_name(entry.typen, "double")) {
        if (entry.one_byte == 4) entry.typen = "float";
    } else if (match_type_name(entry.typen, "long double")) {
        if (entry.one_byte == 4)
            entry.typen = "float";
        else if (entry.one_byte == 8)
            entry.typen = "double";
        else
            entry.typen = "Ldouble";
    }
}

void set_sizes(struct_symbol_entry& entry, std::uint32_t address_size) {
    if (entry.kind & BIT) return;
    std::uint32_t multiplier = 1;
    if (entry.kind & ARRAY) {
        if (entry.kind & POINTER) entry.one_byte = static_cast<std::int32_t>(address_size);
        multiplier = element_count(entry);
    } else if (entry.kind & POINTER) {
        entry.one_byte = static_cast<std::int32_t>(address_size);
    }
    entry.total_byte = static_cast<std::int32_t>(static_cast<std::uint32_t>(entry.one_byte) * multiplier);
}

}  // namespace

void finish_struct_table(InfoWalk& walk) {
    const std::uint32_t symbol_start = walk.entry(0).fstart;
    const std::uint32_t symbol_end = walk.entry(0).fend;
    // Entries past the symbol's last one are empty.
    for (int i = 0; i <= walk.symbol.highest_entry; ++i) {
        struct_symbol_entry& entry = walk.entry(i);
        if (entry.name.empty()) continue;
        name_floating_type(entry);
        if (entry.ident == MEMBER) {
            entry.fstart = symbol_start;
            entry.fend = symbol_end;
        }
        set_sizes(entry, walk.unit.encoding.address_size);
    }
}

}  // namespace kestrix::elf
