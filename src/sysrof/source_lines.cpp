#include "sysrof/source_lines.h"

#include <algorithm>
#include <string>

#include "driver/base_name.h"
#include "driver/field_readers.h"
#include "sysrof/sysrof_text.h"

namespace kestrix::sysrof {

void write_source_file(SysrofState& state, ByteCursor payload) {
    payload.skip(4);
    std::uint8_t flags = payload.u8();
    // A record too short for its flags has no name to take.
    if (payload.failed()) return;
    std::string name;
    read_counted_name(payload, name);  // a name cut off by the record's end keeps what is there
    // Without flag 0x80 the name is cut to its file name.
    state.current_file_name = (flags & 0x80) ? name : std::string(base_name(name, ":\\"));
    state.scope_name.clear();
    write_sysrof_file_line(state.line_file(), state.current_file_name);
}

void write_line_numbers(SysrofState& state, ByteCursor payload) {
    const std::uint8_t width = state.address_width;
    std::uint32_t count = payload.be16();
    // Every entry that writes a line has taken at least its kind, line,
    // section and offset from the payload: room for that many lines is
    // enough.
    const std::size_t line_entry_least = 6 + std::size_t{width};
    const std::size_t lines_most = std::min<std::size_t>(count, payload.remaining() / line_entry_least);
    OutStream& out = state.line_file();
    char* p = text_room(out, lines_most * line_record_size_max);
    // Entries are read while they fit in the record. An entry cut off after
    // its offset still gives its line record: the field not used and the
    // item count after it change nothing in it. An entry cut off earlier
    // writes nothing, and a cut-off entry or item list ends the record.
    for (std::uint32_t i = 0; i < count && !payload.failed(); ++i) {
        std::uint16_t kind = payload.be16();
        std::uint16_t line = payload.be16();
        std::uint16_t section = payload.be16();
        std::uint32_t offset = read_address_field(payload, width);
        if (payload.failed()) break;
        if (kind == 0) {
            state.run().count_line();
            p = put_line_record(p, section_base(state, section) + offset, line);
        }
        read_address_field(payload, width);  // not used
        std::uint16_t items = payload.be16();
        if (payload.failed()) break;
        payload.skip(std::size_t{4} * items);
    }
    end_text(out, p);
}

}  // namespace kestrix::sysrof
