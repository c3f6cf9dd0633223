/*
 * Turns DWARF tag, attribute, form and base-type encoding codes into fixed-width trace texts. Each
 * lookup scans a constant table of code and name pairs from the front and falls back to a
 * placeholder name when the code is not listed. Attribute and tag lookups consult a second table
 * of standard names only when later names are asked for and the first table gave the placeholder.
 * put_code_text lays out every text the same way, and the string-returning functions wrap the
 * buffer writers through as_text. Compile-time checks bound the texts by max_code_text so that
 * buffers of that size hold them.
 */
#include "elf/dwarf/dwarf_names.h"

#include <cstring>
#include <string_view>

#include "elf/dwarf/dwarf_codes.h"
#include "elf/dwarf/form_table.h"
#include "output/char_digits.h"

namespace kestrix::elf {

namespace {

// A code and its trace name. The names are the trace's own texts, a few of
// which differ from the standard's spelling (DW_AT_declaretion); the codes
// are the standard's constants.
struct CodeName {
    std::uint32_t code;
    std::string_view name;
};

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

constexpr CodeName encoding_names[] = {
    {DW_ATE_boolean, "DW_ATE_boolean"}, {DW_ATE_float, "DW_ATE_float"},    {DW_ATE_signed, "DW_ATE_signed"},
    {DW_ATE_signed_char, "DW_ATE_signed_char"}, {DW_ATE_unsigned, "DW_ATE_unsigned"}, {DW_ATE_unsigned_char, "DW_ATE_undigned_char"},
};

// put_tag_read scans this table first for every tag; standard_tag_names is consulted only for
// codes this table lacks, so a tag listed here keeps this text even when later names are traced.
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

// Where the rules trace later names (ReadingRules::later_names_traced), the
// codes that the tables above lack get the standard's names.
constexpr CodeName standard_attribute_names[] = {
    {DW_AT_sibling, "DW_AT_sibling"},
    {DW_AT_ordering, "DW_AT_ordering"},
    {DW_AT_discr, "DW_AT_discr"},
    {DW_AT_discr_value, "DW_AT_discr_value"},
    {DW_AT_visibility, "DW_AT_visibility"},
    {DW_AT_import, "DW_AT_import"},
    {DW_AT_string_length, "DW_AT_string_length"},
    {DW_AT_common_reference, "DW_AT_common_reference"},
    {DW_AT_is_optional, "DW_AT_is_optional"},
    {DW_AT_lower_bound, "DW_AT_lower_bound"},
    {DW_AT_stride_size, "DW_AT_stride_size"},
    {DW_AT_upper_bound, "DW_AT_upper_bound"},
    {DW_AT_address_class, "DW_AT_address_class"},
    {DW_AT_base_types, "DW_AT_base_types"},
    {DW_AT_calling_convention, "DW_AT_calling_convention"},
    {DW_AT_decl_column, "DW_AT_decl_column"},
    {DW_AT_discr_list, "DW_AT_discr_list"},
    {DW_AT_identifier_case, "DW_AT_identifier_case"},
    {DW_AT_namelist_item, "DW_AT_namelist_item"},
    {DW_AT_segment, "DW_AT_segment"},
    {DW_AT_static_link, "DW_AT_static_link"},
    {DW_AT_variable_parameter, "DW_AT_variable_parameter"},
    {DW_AT_allocated, "DW_AT_allocated"},
    {DW_AT_associated, "DW_AT_associated"},
    {DW_AT_data_location, "DW_AT_data_location"},
    {DW_AT_byte_stride, "DW_AT_byte_stride"},
    {DW_AT_entry_pc, "DW_AT_entry_pc"},
    {DW_AT_use_UTF8, "DW_AT_use_UTF8"},
    {DW_AT_extension, "DW_AT_extension"},
    {DW_AT_ranges, "DW_AT_ranges"},
    {DW_AT_trampoline, "DW_AT_trampoline"},
    {DW_AT_call_column, "DW_AT_call_column"},
    {DW_AT_call_file, "DW_AT_call_file"},
    {DW_AT_call_line, "DW_AT_call_line"},
    {DW_AT_description, "DW_AT_description"},
    {DW_AT_binary_scale, "DW_AT_binary_scale"},
    {DW_AT_decimal_scale, "DW_AT_decimal_scale"},
    {DW_AT_small, "DW_AT_small"},
    {DW_AT_decimal_sign, "DW_AT_decimal_sign"},
    {DW_AT_digit_count, "DW_AT_digit_count"},
    {DW_AT_picture_string, "DW_AT_picture_string"},
    {DW_AT_mutable, "DW_AT_mutable"},
    {DW_AT_threads_scaled, "DW_AT_threads_scaled"},
    {DW_AT_explicit, "DW_AT_explicit"},
    {DW_AT_object_pointer, "DW_AT_object_pointer"},
    {DW_AT_endianity, "DW_AT_endianity"},
    {DW_AT_elemental, "DW_AT_elemental"},
    {DW_AT_pure, "DW_AT_pure"},
    {DW_AT_recursive, "DW_AT_recursive"},
    {DW_AT_signature, "DW_AT_signature"},
    {DW_AT_main_subprogram, "DW_AT_main_subprogram"},
    {DW_AT_data_bit_offset, "DW_AT_data_bit_offset"},
    {DW_AT_const_expr, "DW_AT_const_expr"},
    {DW_AT_enum_class, "DW_AT_enum_class"},
    {DW_AT_linkage_name, "DW_AT_linkage_name"},
    {DW_AT_string_length_bit_size, "DW_AT_string_length_bit_size"},
    {DW_AT_string_length_byte_size, "DW_AT_string_length_byte_size"},
    {DW_AT_rank, "DW_AT_rank"},
    {DW_AT_str_offsets_base, "DW_AT_str_offsets_base"},
    {DW_AT_addr_base, "DW_AT_addr_base"},
    {DW_AT_rnglists_base, "DW_AT_rnglists_base"},
    {DW_AT_dwo_name, "DW_AT_dwo_name"},
    {DW_AT_reference, "DW_AT_reference"},
    {DW_AT_rvalue_reference, "DW_AT_rvalue_reference"},
    {DW_AT_macros, "DW_AT_macros"},
    {DW_AT_call_all_calls, "DW_AT_call_all_calls"},
    {DW_AT_call_all_source_calls, "DW_AT_call_all_source_calls"},
    {DW_AT_call_all_tail_calls, "DW_AT_call_all_tail_calls"},
    {DW_AT_call_return_pc, "DW_AT_call_return_pc"},
    {DW_AT_call_value, "DW_AT_call_value"},
    {DW_AT_call_origin, "DW_AT_call_origin"},
    {DW_AT_call_parameter, "DW_AT_call_parameter"},
    {DW_AT_call_pc, "DW_AT_call_pc"},
    {DW_AT_call_tail_call, "DW_AT_call_tail_call"},
    {DW_AT_call_target, "DW_AT_call_target"},
    {DW_AT_call_target_clobbered, "DW_AT_call_target_clobbered"},
    {DW_AT_call_data_location, "DW_AT_call_data_location"},
    {DW_AT_call_data_value, "DW_AT_call_data_value"},
    {DW_AT_noreturn, "DW_AT_noreturn"},
    {DW_AT_alignment, "DW_AT_alignment"},
    {DW_AT_export_symbols, "DW_AT_export_symbols"},
    {DW_AT_deleted, "DW_AT_deleted"},
    {DW_AT_defaulted, "DW_AT_defaulted"},
    {DW_AT_loclists_base, "DW_AT_loclists_base"},
};

// Consulted only when later names are traced and tag_names gave the fallback; names here appear
// exactly as the standard spells them.
constexpr CodeName standard_tag_names[] = {
    {DW_TAG_entry_point, "DW_TAG_entry_point"},
    {DW_TAG_imported_declaration, "DW_TAG_imported_declaration"},
    {DW_TAG_string_type, "DW_TAG_string_type"},
    {DW_TAG_variant, "DW_TAG_variant"},
    {DW_TAG_common_block, "DW_TAG_common_block"},
    {DW_TAG_common_inclusion, "DW_TAG_common_inclusion"},
    {DW_TAG_module, "DW_TAG_module"},
    {DW_TAG_set_type, "DW_TAG_set_type"},
    {DW_TAG_with_stmt, "DW_TAG_with_stmt"},
    {DW_TAG_file_type, "DW_TAG_file_type"},
    {DW_TAG_namelist, "DW_TAG_namelist"},
    {DW_TAG_namelist_item, "DW_TAG_namelist_item"},
    {DW_TAG_packed_type, "DW_TAG_packed_type"},
    {DW_TAG_variant_part, "DW_TAG_variant_part"},
    {DW_TAG_dwarf_procedure, "DW_TAG_dwarf_procedure"},
    {DW_TAG_restrict_type, "DW_TAG_restrict_type"},
    {DW_TAG_interface_type, "DW_TAG_interface_type"},
    {DW_TAG_namespace, "DW_TAG_namespace"},
    {DW_TAG_imported_module, "DW_TAG_imported_module"},
    {DW_TAG_unspecified_type, "DW_TAG_unspecified_type"},
    {DW_TAG_partial_unit, "DW_TAG_partial_unit"},
    {DW_TAG_imported_unit, "DW_TAG_imported_unit"},
    {DW_TAG_condition, "DW_TAG_condition"},
    {DW_TAG_shared_type, "DW_TAG_shared_type"},
    {DW_TAG_type_unit, "DW_TAG_type_unit"},
    {DW_TAG_rvalue_reference_type, "DW_TAG_rvalue_reference_type"},
    {DW_TAG_template_alias, "DW_TAG_template_alias"},
    {DW_TAG_coarray_type, "DW_TAG_coarray_type"},
    {DW_TAG_generic_subrange, "DW_TAG_generic_subrange"},
    {DW_TAG_dynamic_type, "DW_TAG_dynamic_type"},
    {DW_TAG_atomic_type, "DW_TAG_atomic_type"},
    {DW_TAG_call_site, "DW_TAG_call_site"},
    {DW_TAG_call_site_parameter, "DW_TAG_call_site_parameter"},
    {DW_TAG_skeleton_unit, "DW_TAG_skeleton_unit"},
    {DW_TAG_immutable_type, "DW_TAG_immutable_type"},
    {DW_TAG_GNU_call_site, "DW_TAG_GNU_call_site"},
    {DW_TAG_GNU_call_site_parameter, "DW_TAG_GNU_call_site_parameter"},
};

// The width of a column counts these eight characters of the format, not the printed digits: "(0x"
// is 3, "%02X" is 4 and ")" is 1.
constexpr std::size_t code_format_length = 8;  // "(0x%02X)"

template <std::size_t N>
std::string_view find_name(const CodeName (&table)[N], std::uint32_t code, std::string_view fallback) {
    // A linear scan that returns the first match, so a code listed twice gets its earlier name;
    // each call walks the table again.
    for (const CodeName& entry : table)
        if (entry.code == code) return entry.name;
    return fallback;
}

// name + "(0x%02X)" + blanks filling the format out to `width` characters.
char* put_code_text(char* p, std::string_view name, std::uint32_t code, std::size_t width) {
    p = put_text(p, name);
    // For codes below 0x10 the extra "0" gives two digits, as "%02X" would print; codes of three
    // or more digits are not padded down.
    p = put_text(p, code < 0x10 ? "(0x0" : "(0x");
    p = put_hex(p, code);
    *p++ = ')';
    // Padding is computed from the name length alone. Example: "DW_AT_name" (10 characters) at
    // attribute_width 35 gives format_length 18 and 17 blanks; the printed text is 10 + 6
    // ("(0x03)") + 17 = 33 characters, two short of the width. Digits beyond two are not
    // subtracted from the padding, so such codes lengthen the text.
    const std::size_t format_length = name.size() + code_format_length;
    // A name that already reaches the width gets no blanks; the text is then just the name and the
    // code in parentheses.
    if (format_length < width) {
        std::memset(p, ' ', width - format_length);
        p += width - format_length;
    }
    return p;
}

// Column widths per kind of code, each including the eight-character format count above.
constexpr std::size_t attribute_width = 35;
constexpr std::size_t form_width = 26;
constexpr std::size_t encoding_width = 29;
// DW_TAG_typedef's format has one blank fewer than the others.
constexpr std::size_t tag_width = 38;
constexpr std::size_t typedef_width = 37;

// Every text fits in max_code_text: the longest name with "(0x", eight
// digits and ")", or the widest padding.
template <std::size_t N>
constexpr bool fits_code_text(const CodeName (&table)[N]) {
    for (const CodeName& entry : table)
        if (entry.name.size() + 12 > max_code_text) return false;
    return true;
}
constexpr bool form_names_fit_code_text() {
    // Form texts come from the form table's names, so its entries are checked here rather than a
    // local table.
    for (const FormSpec& spec : form_specs)
        if (spec.name.size() + 12 > max_code_text) return false;
    return true;
}
// These checks run at compile time: the longest listed name with a full eight-digit code, and the
// widest padding, must fit in max_code_text, or the build fails.
static_assert(fits_code_text(attribute_names) && fits_code_text(standard_attribute_names) &&
              form_names_fit_code_text() && fits_code_text(tag_names) && fits_code_text(standard_tag_names) &&
              fits_code_text(encoding_names) && tag_width <= max_code_text);
// sizeof counts the terminating null, so this checks 14 + 12 = 26 characters; this fallback is at
// least as long as every other fallback used here.
static_assert(sizeof("DW_TAG_??????") + 12 <= max_code_text);

// Takes one of the put_* writers, runs it on a stack buffer and builds the string from the
// returned end pointer, so no terminator is written or needed.
std::string as_text(char* (*put)(char*, std::uint32_t, bool), std::uint32_t code, bool later_names) {
    char text[max_code_text];
    return std::string(text, static_cast<std::size_t>(put(text, code, later_names) - text));
}

}  // namespace

// The fallback is compared by value to decide whether the trace table knew the code; only then,
// and only with later names, is the standard table searched.
char* put_attribute_read(char* p, std::uint32_t code, bool later_names) {
    std::string_view name = find_name(attribute_names, code, "DW_AT_??????");
    if (later_names && name == "DW_AT_??????") name = find_name(standard_attribute_names, code, name);
    return put_code_text(p, name, code, attribute_width);
}

// Forms by their names in the form table (traced_form_name).
char* put_form_read(char* p, std::uint32_t code, bool later_names) {
    // An empty name from the form table means the code has no traced name there.
    std::string_view name = traced_form_name(code, later_names);
    if (name.empty()) name = "DW_??????";
    return put_code_text(p, name, code, form_width);
}

char* put_tag_read(char* p, std::uint32_t code, bool later_names) {
    std::string_view name = find_name(tag_names, code, "DW_TAG_??????");
    if (later_names && name == "DW_TAG_??????") name = find_name(standard_tag_names, code, name);
    // Only DW_TAG_typedef uses the one-blank-narrower width; every other tag, known or not, pads
    // to tag_width.
    return put_code_text(p, name, code, code == DW_TAG_typedef ? typedef_width : tag_width);
}

std::string name_attribute_read(std::uint32_t code, bool later_names) {
    return as_text(put_attribute_read, code, later_names);
}

std::string name_form_read(std::uint32_t code, bool later_names) { return as_text(put_form_read, code, later_names); }

std::string name_tag_read(std::uint32_t code, bool later_names) { return as_text(put_tag_read, code, later_names); }

// Written out directly rather than through as_text because encodings have no put_* writer with a
// later-names flag.
std::string name_encoding(std::uint32_t code) {
    char text[max_code_text];
    char* end = put_code_text(text, find_name(encoding_names, code, "DW_ATE_??????"), code, encoding_width);
    return std::string(text, static_cast<std::size_t>(end - text));
}

// These three always pass false for later names, so they show only the trace's own tables and
// fallbacks.
std::string name_tag(std::uint32_t code) { return name_tag_read(code, false); }
std::string name_attribute(std::uint32_t code) { return name_attribute_read(code, false); }
std::string name_form(std::uint32_t code) { return name_form_read(code, false); }

}  // namespace kestrix::elf
