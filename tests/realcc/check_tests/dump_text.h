// Writes debugging-information entries the way llvm-dwarfdump --show-form
// prints them, for the checker's tests: one unit, entries by depth.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace realcc {

class DumpText {
public:
    // Writes the first unit's header at offset 0 with length 0x1000, so the next unit is at
    // 0x1004, which is the length plus its own four bytes; the version is printed as four hex
    // digits, so 4 gives 0x0004.
    explicit DumpText(int version = 4) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "0x00000000: Compile Unit: length = 0x00001000, format = DWARF32, version = 0x%04x, "
                      "abbr_offset = 0x0000, addr_size = 0x04 (next unit at 0x00001004)\n\n",
                      version);
        text_ = line;
    }

    // An entry at `offset` and `depth` (0 for the unit) with its attributes
    // as (name, "[form]\t(value)") pairs.
    DumpText& entry(std::uint32_t offset, int depth, const std::string& tag,
                    const std::vector<std::pair<std::string, std::string>>& attributes = {}) {
        char head[32];
        // Each entry line starts with its offset as eight hex digits and a colon, which is twelve
        // characters, so 0x24 gives "0x00000024: ".
        std::snprintf(head, sizeof head, "0x%08x: ", offset);
        // Two spaces per level of depth: depth 2 gives four spaces before the tag.
        const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
        text_ += std::string(head) + indent + tag + "\n";
        // Attribute lines take fourteen spaces plus the entry's indent, then the name, one space
        // and the value as given.
        for (const auto& [name, value] : attributes) text_ += "              " + indent + name + " " + value + "\n";
        // A blank line follows every entry, including "NULL" entries, which get no attributes.
        text_ += "\n";
        return *this;
    }

    // A further compile unit's header at `offset`.
    DumpText& compile_unit(std::uint32_t offset, int version = 4) {
        char line[200];
        // The unit after this one starts 0x1004 bytes later, matching the fixed length of 0x1000:
        // offset 0x1004 gives "next unit at 0x00002008".
        std::snprintf(line, sizeof line,
                      "0x%08x: Compile Unit: length = 0x00001000, format = DWARF32, version = 0x%04x, "
                      "abbr_offset = 0x0000, addr_size = 0x04 (next unit at 0x%08x)\n\n",
                      offset, version, offset + 0x1004);
        text_ += line;
        return *this;
    }

    // A type unit's header at `offset` whose type's entry lies `type_offset`
    // bytes into it.
    DumpText& type_unit(std::uint32_t offset, std::uint64_t signature, std::uint32_t type_offset, int version = 4) {
        char line[260];
        // The length is fixed at 0x100, so the next unit is 0x104 bytes on; the name is always 'a,
        // b', the signature sixteen hex digits and type_offset four.
        std::snprintf(line, sizeof line,
                      "0x%08x: Type Unit: length = 0x00000100, format = DWARF32, version = 0x%04x, "
                      "abbr_offset = 0x0000, addr_size = 0x04, name = 'a, b', type_signature = 0x%016llx, "
                      "type_offset = 0x%04x (next unit at 0x%08x)\n\n",
                      offset, version, static_cast<unsigned long long>(signature), type_offset, offset + 0x104);
        text_ += line;
        return *this;
    }

    // The start of another section's dump: ".debug_types".
    DumpText& section(const std::string& name) {
        // Starts with a newline so the section heading is set off from the unit before it.
        text_ += "\n" + name + " contents:\n";
        return *this;
    }

    // Returns a reference to the text built so far, so later calls on the same object change what
    // it refers to.
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// "[DW_FORM_ref4]\t(0x00000040 "int")"
inline std::string ref(std::uint32_t offset) {
    char text[48];
    // The value holds only the offset, as eight hex digits: 0x40 gives "(0x00000040)".
    std::snprintf(text, sizeof text, "[DW_FORM_ref4]\t(0x%08x)", offset);
    return text;
}

// "[DW_FORM_ref_sig8]\t(0x0000000000001111)"
inline std::string sig8(std::uint64_t signature) {
    char text[48];
    // The signature is zero-padded to sixteen hex digits.
    std::snprintf(text, sizeof text, "[DW_FORM_ref_sig8]\t(0x%016llx)", static_cast<unsigned long long>(signature));
    return text;
}

// The value is always "(true)", whatever attribute it is given to.
inline std::string flag() { return "[DW_FORM_flag_present]\t(true)"; }

inline std::string addr(std::uint64_t value) {
    char text[48];
    // At least eight hex digits; a wider address prints more.
    std::snprintf(text, sizeof text, "[DW_FORM_addr]\t(0x%08llx)", static_cast<unsigned long long>(value));
    return text;
}

// The string is placed between quotes as it stands, without escaping.
inline std::string str(const std::string& s) { return "[DW_FORM_strp]\t(\"" + s + "\")"; }

inline std::string data(std::uint64_t value) {
    char text[48];
    // At least two hex digits, and more for a value over 0xff: 0x100 gives "(0x100)".
    std::snprintf(text, sizeof text, "[DW_FORM_data1]\t(0x%02llx)", static_cast<unsigned long long>(value));
    return text;
}

// The operations text is placed inside the parentheses as it stands.
inline std::string expr(const std::string& ops) { return "[DW_FORM_exprloc]\t(" + ops + ")"; }

}  // namespace realcc
