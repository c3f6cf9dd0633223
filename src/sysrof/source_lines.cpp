#include "sysrof/source_lines.h"

#include <algorithm>
#include <string>
#include <vector>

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

namespace {

// The entries of a line-number record, each of kind 0 rendered as a line
// record at `p`; the end of what was rendered. `read_address` reads an
// address field of the module's width: the common widths get readers of
// their own, so that no field read looks at the width. The cursor, the line
// count and the section table are locals: stores through the text pointer
// would otherwise make the compiler load them again for every entry.
template <typename ReadAddress>
char* put_line_entries(const SysrofState& state, ByteCursor payload, std::uint32_t count, char* p,
                       ReadAddress read_address) {
    const std::vector<std::uint32_t>& table = state.section_base_table;
    const std::uint32_t* const bases = table.data();
    const std::size_t sections = table.size();
    std::uint32_t lines = 0;
    // Entries are read while they fit in the record. An entry cut off after
    // its offset still gives its line record: the field not used and the
    // item count after it change nothing in it. An entry cut off earlier
    // writes nothing, and a cut-off entry or item list ends the record.
    for (std::uint32_t i = 0; i < count && !payload.failed(); ++i) {
        const std::uint16_t kind = payload.be16();
        const std::uint16_t line = payload.be16();
        const std::uint16_t section = payload.be16();
        const std::uint32_t offset = read_address(payload);
        if (payload.failed()) break;
        if (kind == 0) {
            ++lines;
            const std::uint32_t base = section < sections ? bases[section] : 0;
            p = put_line_record(p, base + offset, line);
        }
        read_address(payload);  // not used
        const std::uint16_t items = payload.be16();
        if (payload.failed()) break;
        payload.skip(std::size_t{4} * items);
    }
    state.run().line_count += lines;
    return p;
}

}  // namespace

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
    switch (width) {
        case 4: p = put_line_entries(state, payload, count, p, [](ByteCursor& c) { return c.be32(); }); break;
        case 2: p = put_line_entries(state, payload, count, p, [](ByteCursor& c) { return std::uint32_t{c.be16()}; }); break;
        case 1: p = put_line_entries(state, payload, count, p, [](ByteCursor& c) { return std::uint32_t{c.u8()}; }); break;
        default:
            p = put_line_entries(state, payload, count, p,
                                 [width](ByteCursor& c) { return read_odd_address_field(c, width); });
            break;
    }
    end_text(out, p);
}

}  // namespace kestrix::sysrof
