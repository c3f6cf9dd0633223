// Trace names of DWARF codes: tags, attributes, forms (their names are the
// form table's) and base-type encodings. Each text is the name, "(0x" + at least two upper-case hex
// digits + ")", and blanks up to the table's width, where the width counts
// the four characters of a "%02X" conversion (so a two-digit code prints two
// characters short of it). Unknown codes get the table's fallback name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrix::elf {

std::string name_tag(std::uint32_t code);
std::string name_attribute(std::uint32_t code);
std::string name_form(std::uint32_t code);

// The same where `later_names` (ReadingRules::later_names_traced): codes
// that the trace's tables lack get the standard's names.
std::string name_tag_read(std::uint32_t code, bool later_names);
std::string name_attribute_read(std::uint32_t code, bool later_names);
std::string name_form_read(std::uint32_t code, bool later_names);
std::string name_encoding(std::uint32_t code);

// The same texts put straight into a buffer of at least max_code_text
// characters, for the trace lines of every entry and attribute; each returns
// the position after what it wrote.
constexpr std::size_t max_code_text = 64;
char* put_tag_read(char* p, std::uint32_t code, bool later_names);
char* put_attribute_read(char* p, std::uint32_t code, bool later_names);
char* put_form_read(char* p, std::uint32_t code, bool later_names);

}  // namespace kestrix::elf
