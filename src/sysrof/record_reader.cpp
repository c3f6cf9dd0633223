/*
 * Joins a chain of physical records, each read and checked by read_physical_record, into one
 * logical record in the state's reusable buffer. The chain ends at the first type byte with bit
 * 0x80 set, and that type's low seven bits become the record's type.
 */
#include "sysrof/record_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kestrix::sysrof {

namespace {

// Copies the payload into the record buffer from `write_pos` on, going on at
// the buffer's start when it reaches its end, in whole pieces.
void copy_payload(std::vector<std::uint8_t>& buffer, std::size_t& write_pos, std::string_view payload) {
    while (!payload.empty()) {
        const std::size_t piece = std::min(record_payload_size - write_pos, payload.size());
        std::memcpy(buffer.data() + write_pos, payload.data(), piece);
        payload.remove_prefix(piece);
        // Once the buffer is full, later bytes wrap to its start and overwrite earlier ones.
        write_pos = (write_pos + piece) % record_payload_size;
    }
}

}  // namespace

std::optional<SysrofRecord> read_record_chain(SysrofState& state, ByteCursor& cursor, std::uint8_t type,
                                              std::string_view payload) {
    std::size_t write_pos = 0;
    std::size_t total = 0;
    for (;;) {
        // The buffer grows only as far as this piece needs and never past record_payload_size.
        const std::size_t needed = std::min(record_payload_size, write_pos + payload.size());
        if (state.record_payload.size() < needed) state.record_payload.resize(needed);
        copy_payload(state.record_payload, write_pos, payload);
        total += payload.size();
        if (type & 0x80) break;
        if (!read_physical_record(cursor, type, payload)) return std::nullopt;
    }
    // A chain longer than the buffer reports the buffer's full size as its length.
    state.payload_length = total < record_payload_size ? total : record_payload_size;
    return SysrofRecord{static_cast<std::uint8_t>(type & 0x7F),
                        ByteView{state.record_payload.data(), state.payload_length}};
}

}  // namespace kestrix::sysrof
