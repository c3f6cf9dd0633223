#include "elf/dwarf_names.h"

#include <string_view>

#include "driver/out_stream.h"

namespace kestrix {

namespace {

struct CodeName {
    std::uint32_t code;
    std::string_view name;
};

constexpr CodeName attribute_names[] = {
    {0x02, "DW_AT_location"},        {0x03, "DW_AT_name"},
    {0x0b, "DW_AT_byte_size"},       {0x0c, "DW_AT_bit_offset"},
    {0x0d, "DW_AT_bit_size"},        {0x10, "DW_AT_stmt_list"},
    {0x11, "DW_AT_low_pc"},          {0x12, "DW_AT_high_pc"},
    {0x13, "DW_AT_language"},        {0x1b, "DW_AT_comp_dir"},
    {0x1c, "DW_AT_const_value"},     {0x1d, "DW_AT_containing_type"},
    {0x1e, "DW_AT_default_value"},   {0x20, "DW_AT_inline"},
    {0x25, "DW_AT_producer"},        {0x27, "DW_AT_prototyped"},
    {0x2a, "DW_AT_return_addr"},     {0x2c, "DW_AT_start_scope"},
    {0x31, "DW_AT_abstract_origin"}, {0x32, "DW_AT_accessibility"},
    {0x34, "DW_AT_artificial"},      {0x37, "DW_AT_count"},
    {0x38, "DW_AT_data_member_location"}, {0x3a, "DW_AT_decl_file"},
    {0x3b, "DW_AT_decl_line"},       {0x3c, "DW_AT_declaretion"},
    {0x3e, "DW_AT_encoding"},        {0x3f, "DW_AT_external"},
    {0x40, "DW_AT_frame_base"},      {0x41, "DW_AT_friend"},
    {0x43, "DW_AT_macro_info"},      {0x45, "DW_AT_priority"},
    {0x47, "DW_AT_specification"},   {0x49, "DW_AT_type"},
    {0x4a, "DW_AT_use_location"},    {0x4c, "DW_AT_virtuality"},
    {0x4d, "DW_AT_vtable_elem_location"},
};

constexpr CodeName encoding_names[] = {
    {0x02, "DW_ATE_boolean"}, {0x04, "DW_ATE_float"},    {0x05, "DW_ATE_signed"},
    {0x06, "DW_ATE_signed_char"}, {0x07, "DW_ATE_unsigned"}, {0x08, "DW_ATE_undigned_char"},
};

constexpr CodeName form_names[] = {
    {0x01, "DW_FORM_addr"},   {0x03, "DW_FORM_block2"},  {0x04, "DW_FORM_block4"},
    {0x05, "DW_FORM_data2"},  {0x06, "DW_FORM_data4"},   {0x07, "DW_FORM_data8"},
    {0x08, "DW_FORM_string"}, {0x09, "DW_FORM_block"},   {0x0a, "DW_FORM_block1"},
    {0x0b, "DW_FORM_data1"},  {0x0c, "DW_FORM_flag"},    {0x0d, "DW_FORM_sdata"},
    {0x0e, "DW_FORM_strp"},   {0x0f, "DW_FORM_udata"},   {0x10, "DW_FORM_ref_addr"},
    {0x11, "DW_FORM_ref1"},   {0x12, "DW_FORM_ref2"},    {0x13, "DW_FORM_ref4"},
    {0x14, "DW_FORM_ref8"},   {0x15, "DW_FORM_ref_udata"}, {0x16, "DW_FORM_indirect"},
};

constexpr CodeName tag_names[] = {
    {0x01, "DW_TAG_array_type"},          {0x02, "DW_TAG_class_type"},
    {0x04, "DW_TAG_enumeration_type"},    {0x05, "DW_TAG_formal_parameter"},
    {0x0a, "DW_TAG_label"},               {0x0b, "DW_TAG_lexical_block"},
    {0x0d, "DW_TAG_member"},              {0x0f, "DW_TAG_pointer_type"},
    {0x10, "DW_TAG_reference_type"},      {0x11, "DW_TAG_compiler_unit"},
    {0x13, "DW_TAG_structure_type"},      {0x15, "DW_TAG_subroutine_type"},
    {0x16, "DW_TAG_typedef"},             {0x17, "DW_TAG_union_type"},
    {0x18, "DW_TAG_unspecified_parameters"}, {0x1c, "DW_TAG_inheritance"},
    {0x1d, "DW_TAG_inlined_subroutine"},  {0x1f, "DW_TAG_ptr_to_member_type"},
    {0x21, "DW_TAG_subrange_type"},       {0x23, "DW_TAG_access_declaration"},
    {0x24, "DW_TAG_base_type"},           {0x25, "DW_TAG_catch_block"},
    {0x26, "DW_TAG_const_type"},          {0x27, "DW_TAG_constant"},
    {0x28, "DW_TAG_enumerator"},          {0x2a, "DW_TAG_friend"},
    {0x2e, "DW_TAG_subprogram"},          {0x2f, "DW_TAG_template_type_param"},
    {0x30, "DW_TAG_template_value_param"}, {0x31, "DW_TAG_thrown_type"},
    {0x32, "DW_TAG_try_block"},           {0x34, "DW_TAG_variable"},
    {0x35, "DW_TAG_volatile_type"},
};

constexpr std::size_t code_format_length = 8;  // "(0x%02X)"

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
    const std::size_t format_length = name.size() + code_format_length;
    if (format_length < width) text.append(width - format_length, ' ');
    return text;
}

}  // namespace

std::string name_attribute(std::uint32_t code) {
    return code_text(find_name(attribute_names, code, "DW_AT_??????"), code, 35);
}

std::string name_encoding(std::uint32_t code) {
    return code_text(find_name(encoding_names, code, "DW_ATE_??????"), code, 29);
}

std::string name_form(std::uint32_t code) { return code_text(find_name(form_names, code, "DW_??????"), code, 26); }

std::string name_tag(std::uint32_t code) {
    // DW_TAG_typedef's format has one blank fewer than the others.
    const std::size_t width = code == 0x16 ? 37 : 38;
    return code_text(find_name(tag_names, code, "DW_TAG_??????"), code, width);
}

}  // namespace kestrix
