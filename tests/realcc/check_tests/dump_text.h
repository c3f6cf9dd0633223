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
        std::snprintf(head, sizeof head, "0x%08x: ", offset);
        const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
        text_ += std::string(head) + indent + tag + "\n";
        for (const auto& [name, value] : attributes) text_ += "              " + indent + name + " " + value + "\n";
        text_ += "\n";
        return *this;
    }

    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// "[DW_FORM_ref4]\t(0x00000040 "int")"
inline std::string ref(std::uint32_t offset) {
    char text[48];
    std::snprintf(text, sizeof text, "[DW_FORM_ref4]\t(0x%08x)", offset);
    return text;
}

inline std::string str(const std::string& s) { return "[DW_FORM_strp]\t(\"" + s + "\")"; }

inline std::string data(std::uint64_t value) {
    char text[48];
    std::snprintf(text, sizeof text, "[DW_FORM_data1]\t(0x%02llx)", static_cast<unsigned long long>(value));
    return text;
}

inline std::string expr(const std::string& ops) { return "[DW_FORM_exprloc]\t(" + ops + ")"; }

}  // namespace realcc
