#include "sysrof/record_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace kestrix::sysrof {

namespace {

// The sum of the bytes in 8 bits: summing in 8 bits lets the compiler add
// 16 or 32 bytes at a time.
std::uint8_t byte_sum(std::string_view bytes) {
    std::uint8_t sum = 0;
    for (char c : bytes) sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    return sum;
}

// Copies the payload into the record buffer from `write_pos` on, going on at
// the buffer's start when it reaches its end, in whole pieces.
void copy_payload(std::vector<std::uint8_t>& buffer, std::size_t& write_pos, std::string_view payload) {
    while (!payload.empty()) {
        const std::size_t piece = std::min(record_payload_size - write_pos, payload.size());
        std::memcpy(buffer.data() + write_pos, payload.data(), piece);
        payload.remove_prefix(piece);
        write_pos = (write_pos + piece) % record_payload_size;
    }
}

// One physical record at the cursor: its type byte and a cursor over its
// payload, which the cursor moves past. False, with the cursor failed, when
// the record runs past the end of the input or its sum is not 0xFF.
bool read_physical_record(ByteCursor& cursor, std::uint8_t& type, ByteCursor& payload) {
    // A record cut off by the end of the input is refused like one whose
    // sum is wrong.
    if (!cursor.has(2)) {
        cursor.fail();
        return false;
    }
    type = cursor.u8();
    const std::uint8_t length = cursor.u8();
    // The payload count is taken in 8 bits: lengths 0 to 2 carry 253 to 255
    // bytes.
    const std::size_t count = static_cast<std::uint8_t>(length - 3);
    if (!cursor.has(count + 1)) {
        cursor.fail();
        return false;
    }
    payload = cursor.sub(count);
    const std::uint8_t checksum = cursor.u8();
    ByteCursor summed = payload;
    if (static_cast<std::uint8_t>(type + length + byte_sum(summed.bytes(count)) + checksum) != 0xFF) {
        cursor.fail();
        return false;
    }
    return true;
}

}  // namespace

std::optional<SysrofRecord> read_sysrof_record(SysrofState& state, ByteCursor& cursor) {
    SysrofRecord record;
    std::uint8_t type = 0;
    if (!read_physical_record(cursor, type, record.payload)) return std::nullopt;
    record.type = static_cast<std::uint8_t>(type & 0x7F);
    if (type & 0x80) return record;
    // A chain of continuation records: the payloads are joined in the record
    // buffer.
    std::size_t write_pos = 0;
    std::size_t total = 0;
    for (;;) {
        const std::string_view payload = record.payload.bytes(record.payload.remaining());
        const std::size_t needed = std::min(record_payload_size, write_pos + payload.size());
        if (state.record_payload.size() < needed) state.record_payload.resize(needed);
        copy_payload(state.record_payload, write_pos, payload);
        total += payload.size();
        if (type & 0x80) break;
        if (!read_physical_record(cursor, type, record.payload)) return std::nullopt;
    }
    state.payload_length = total < record_payload_size ? total : record_payload_size;
    record.type = static_cast<std::uint8_t>(type & 0x7F);
    record.payload = payload_cursor(state);
    return record;
}

}  // namespace kestrix::sysrof
