/*
 * Turns DWARF tag, attribute, form and base-type encoding codes into fixed-width trace columns.
 * Each name_* function searches its own constant table for the code and falls back to a
 * placeholder name when the code is not listed. code_text then appends the code in hexadecimal
 * within parentheses and pads with blanks to that kind's width. The tables and fallbacks are
 * string literals, so the views they yield never dangle. Each call returns a new std::string, and
 * no state is shared between calls.
 */
#include "elf/dwarf_names.h"

#include <string_view>

#include "driver/out_stream.h"
#include "elf/dwarf_codes.h"

namespace kestrix {

namespace {

// A code and its trace name. The names are the trace's own texts, a few of
// which differ from the standard's spelling (DW_AT_declaretion); the codes
// are the standard's constants.
struct CodeName {
    std::uint32_t code;
    std::string_view name;
};

// Searched front to back, so a code listed twice yields its first name; any code not listed prints
// with name_attribute's fallback.
constexpr CodeName attribute_names[] = {
    {DW_AT_location, "DW_AT_location"},        {DW_AT_name, "DW_AT_name"},
    {DW_AT_byte_size, "DW_AT_byte_size"},       {DW_AT_bit_offset, "DW_AT_bit_offset"},
    {DW_AT_bit_size, "DW_AT_bit_size"},        {DW_AT_stmt_list, "DW_AT_stmt_list"},
    {DW_AT_low_pc, "DW_AT_low_pc"},          {DW_AT_high_pc, "DW_AT_high_pc"},
    {DW_AT_language, "DW_AT_language"},        {DW_AT_comp_dir, "DW_AT_comp_dir"},
    {DW_AT_const_value, "DW_AT_const_value"},     {DW_AT_containing_type, "DW_AT_containing_type"},
    {DW_AT_default_value, "DW_AT_default_value"},   {DW_AT_inline, "DW_AT_inline"},
    {DW_AT_producer, "DW_AT_producer"},        {DW_AT_prototyped, "DW_AT_prototyped"},
    {DW_AT_return_addr, "DW_AT_return_addr"},     {DW_AT_start_scope, "DW_AT_start_scope"},
    {DW_AT_abstract_origin, "DW_AT_abstract_origin"}, {DW_AT_accessibility, "DW_AT_accessibility"},
    {DW_AT_artificial, "DW_AT_artificial"},      {DW_AT_count, "DW_AT_count"},
    {DW_AT_data_member_location, "DW_AT_data_member_location"}, {DW_AT_decl_file, "DW_AT_decl_file"},
    {DW_AT_decl_line, "DW_AT_decl_line"},       {DW_AT_declaration, "DW_AT_declaretion"},
    {DW_AT_encoding, "DW_AT_encoding"},        {DW_AT_external, "DW_AT_external"},
    {DW_AT_frame_base, "DW_AT_frame_base"},      {DW_AT_friend, "DW_AT_friend"},
    {DW_AT_macro_info, "DW_AT_macro_info"},      {DW_AT_priority, "DW_AT_priority"},
    {DW_AT_specification, "DW_AT_specification"},   {DW_AT_type, "DW_AT_type"},
    {DW_AT_use_location, "DW_AT_use_location"},    {DW_AT_virtuality, "DW_AT_virtuality"},
    {DW_AT_vtable_elem_location, "DW_AT_vtable_elem_location"},
};

// Base-type encodings, the values of DW_AT_encoding, named by name_encoding.
constexpr CodeName encoding_names[] = {
    {DW_ATE_boolean, "DW_ATE_boolean"}, {DW_ATE_float, "DW_ATE_float"},    {DW_ATE_signed, "DW_ATE_signed"},
    {DW_ATE_signed_char, "DW_ATE_signed_char"}, {DW_ATE_unsigned, "DW_ATE_unsigned"}, {DW_ATE_unsigned_char, "DW_ATE_undigned_char"},
};

constexpr CodeName form_names[] = {
    {DW_FORM_addr, "DW_FORM_addr"},   {DW_FORM_block2, "DW_FORM_block2"},  {DW_FORM_block4, "DW_FORM_block4"},
    {DW_FORM_data2, "DW_FORM_data2"},  {DW_FORM_data4, "DW_FORM_data4"},   {DW_FORM_data8, "DW_FORM_data8"},
    {DW_FORM_string, "DW_FORM_string"}, {DW_FORM_block, "DW_FORM_block"},   {DW_FORM_block1, "DW_FORM_block1"},
    {DW_FORM_data1, "DW_FORM_data1"},  {DW_FORM_flag, "DW_FORM_flag"},    {DW_FORM_sdata, "DW_FORM_sdata"},
    {DW_FORM_strp, "DW_FORM_strp"},   {DW_FORM_udata, "DW_FORM_udata"},   {DW_FORM_ref_addr, "DW_FORM_ref_addr"},
    {DW_FORM_ref1, "DW_FORM_ref1"},   {DW_FORM_ref2, "DW_FORM_ref2"},    {DW_FORM_ref4, "DW_FORM_ref4"},
    {DW_FORM_ref8, "DW_FORM_ref8"},   {DW_FORM_ref_udata, "DW_FORM_ref_udata"}, {DW_FORM_indirect, "DW_FORM_indirect"},
};

constexpr CodeName tag_names[] = {
    {DW_TAG_array_type, "DW_TAG_array_type"},          {DW_TAG_class_type, "DW_TAG_class_type"},
    {DW_TAG_enumeration_type, "DW_TAG_enumeration_type"},    {DW_TAG_formal_parameter, "DW_TAG_formal_parameter"},
    {DW_TAG_label, "DW_TAG_label"},               {DW_TAG_lexical_block, "DW_TAG_lexical_block"},
    {DW_TAG_member, "DW_TAG_member"},              {DW_TAG_pointer_type, "DW_TAG_pointer_type"},
    {DW_TAG_reference_type, "DW_TAG_reference_type"},      {DW_TAG_compile_unit, "DW_TAG_compiler_unit"},
    {DW_TAG_structure_type, "DW_TAG_structure_type"},      {DW_TAG_subroutine_type, "DW_TAG_subroutine_type"},
    {DW_TAG_typedef, "DW_TAG_typedef"},             {DW_TAG_union_type, "DW_TAG_union_type"},
    {DW_TAG_unspecified_parameters, "DW_TAG_unspecified_parameters"}, {DW_TAG_inheritance, "DW_TAG_inheritance"},
    {DW_TAG_inlined_subroutine, "DW_TAG_inlined_subroutine"},  {DW_TAG_ptr_to_member_type, "DW_TAG_ptr_to_member_type"},
    {DW_TAG_subrange_type, "DW_TAG_subrange_type"},       {DW_TAG_access_declaration, "DW_TAG_access_declaration"},
    {DW_TAG_base_type, "DW_TAG_base_type"},           {DW_TAG_catch_block, "DW_TAG_catch_block"},
    {DW_TAG_const_type, "DW_TAG_const_type"},          {DW_TAG_constant, "DW_TAG_constant"},
    {DW_TAG_enumerator, "DW_TAG_enumerator"},          {DW_TAG_friend, "DW_TAG_friend"},
    {DW_TAG_subprogram, "DW_TAG_subprogram"},          {DW_TAG_template_type_param, "DW_TAG_template_type_param"},
    {DW_TAG_template_value_param, "DW_TAG_template_value_param"}, {DW_TAG_thrown_type, "DW_TAG_thrown_type"},
    {DW_TAG_try_block, "DW_TAG_try_block"},           {DW_TAG_variable, "DW_TAG_variable"},
    {DW_TAG_volatile_type, "DW_TAG_volatile_type"},
};

// The length of the format text itself, not of what it prints: "(0x", two hex digits and ")" make
// six characters, so the padding counts two more than appear.
constexpr std::size_t code_format_length = 8;  // "(0x%02X)"

// A linear scan in table order that returns the first match's name, else `fallback`, whose storage
// the caller keeps alive (every caller passes a literal).
template <std::size_t N>
std::string_view find_name(const CodeName (&table)[N], std::uint32_t code, std::string_view fallback) {
    for (const CodeName& entry : table)
        if (entry.code == code) return entry.name;
    return fallback;
}

// name + "(0x%02X)" + blanks filling the format out to `width` characters.
std::string code_text(std::string_view name, std::uint32_t code, std::size_t width) {
    std::string text(name);
    text += "(0x";
    append_hex(text, code, 2);
    text += ')';
    // Worked through for name_attribute(DW_AT_name): the name has 10 characters, so format_length
    // is 18 and width is 35, giving 17 blanks after the six characters of the code, a text of 33
    // characters.
    const std::size_t format_length = name.size() + code_format_length;
    // A name whose format_length reaches the width gets no blanks and is never cut, so a long name
    // widens its column.
    if (format_length < width) text.append(width - format_length, ' ');
    return text;
}

}  // namespace

// Width 35: the longest listed names, 26 characters, reach 34 and take one blank.
std::string name_attribute(std::uint32_t code) {
    return code_text(find_name(attribute_names, code, "DW_AT_??????"), code, 35);
}

// Width 29: the longest name in the table, 20 characters, reaches 28 and takes one blank.
std::string name_encoding(std::uint32_t code) {
    return code_text(find_name(encoding_names, code, "DW_ATE_??????"), code, 29);
}

// Width 26: DW_FORM_ref_udata, 17 characters and the longest form name here, reaches 25 and takes
// one blank.
std::string name_form(std::uint32_t code) { return code_text(find_name(form_names, code, "DW_??????"), code, 26); }

std::string name_tag(std::uint32_t code) {
    // DW_TAG_typedef's format has one blank fewer than the others.
    const std::size_t width = code == DW_TAG_typedef ? 37 : 38;
    // For DW_TAG_typedef, 14 characters plus 8 is 22, so it gets 15 blanks at width 37 against 16
    // at width 38.
    return code_text(find_name(tag_names, code, "DW_TAG_??????"), code, width);
}

}  // namespace kestrix
