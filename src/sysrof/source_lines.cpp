#include "sysrof/source_lines.h"

#include <string>

#include "driver/field_readers.h"

namespace kestrix {

namespace {

// Cuts a path to what follows its last ':' or '\'. The first character is
// never taken as a separator.
std::string base_name(const std::string& path) {
    for (std::size_t i = path.size(); i > 1; --i) {
        char c = path[i - 1];
        if (c == ':' || c == '\\') return path.substr(i);
    }
    return path;
}

}  // namespace

void write_source_file(SysrofState& state) {
    ByteCursor payload = payload_cursor(state);
    payload.skip(4);
    std::uint8_t flags = payload.u8();
    // A record too short for its flags has no name to take.
    if (payload.failed()) return;
    std::string name;
    read_counted_name(payload, name);  // a name cut off by the record's end keeps what is there
    state.current_file_name = (flags & 0x80) ? name : base_name(name);
    state.scope_name.clear();
    write_sysrof_file_line(state.files.line_file, state.current_file_name);
}

void write_line_numbers(SysrofState& state) {
    ByteCursor payload = payload_cursor(state);
    const std::uint8_t width = state.address_width;
    std::uint32_t count = payload.be16();
    // Entries are read while they fit in the record; an entry cut off before
    // its item count writes nothing, and a cut-off item list ends the record.
    for (std::uint32_t i = 0; i < count && !payload.failed(); ++i) {
        std::uint16_t kind = payload.be16();
        std::uint16_t line = payload.be16();
        std::uint16_t section = payload.be16();
        std::uint32_t offset = read_address_field(payload, width);
        read_address_field(payload, width);  // not used
        std::uint16_t items = payload.be16();
        if (payload.failed()) return;
        if (kind == 0) {
            state.run->count_line();
            write_sysrof_line_record(state.files.line_file, section_base(state, section) + offset, line);
        }
        payload.skip(std::size_t{4} * items);
    }
}

}  // namespace kestrix
