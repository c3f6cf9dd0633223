// The English console lines of the bounds that keep hostile input finite:
// where a bound cuts a symbol or the rest of a debug part, the console says
// so in one line and the conversion goes on with what was written. Plain
// ASCII; each line is built from the pieces below around its name or
// position (report_symbol_cut in output/struct_table.cpp, BlockLevel in
// ieee695/ieee_state.cpp).
#pragma once

#include <string_view>

namespace kestrix::messages {

// A symbol with more members than its table of 256 entries holds.
inline constexpr std::string_view struct_table_overflow = "Struct Symbol Table heep over flow !!\n";

// "Symbol <name> cut: <what>\n", once per symbol and bound.
inline constexpr std::string_view symbol_cut_before_name = "Symbol ";
inline constexpr std::string_view symbol_cut_after_name = " cut: ";
// <what>, by bound (SymbolCut in output/struct_table.h).
inline constexpr std::string_view cut_entries = "more than 65536 entries";
inline constexpr std::string_view cut_struct_depth = "structures nested more than 256 deep";
inline constexpr std::string_view cut_type_chain = "a type chain of more than 1024 types";
inline constexpr std::string_view cut_nested_follows = "more than 256 nested type references";
inline constexpr std::string_view cut_entry_follows = "more than 256 type references for one entry";
inline constexpr std::string_view cut_children = "more than 65536 entries among the children of a type";

// "Block at 0x<position, 8 digits> nested more than 256 deep: rest of the
// debug part skipped\n" (IEEE-695), once per conversion.
inline constexpr std::string_view block_cut_before_position = "Block at 0x";
inline constexpr std::string_view block_cut_after_position =
    " nested more than 256 deep: rest of the debug part skipped\n";

}  // namespace kestrix::messages
