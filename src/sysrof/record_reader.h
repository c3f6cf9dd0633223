// SYSROF record framing: physical records (type, length, payload, checksum)
// joined into logical records.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "sysrof/sysrof_codes.h"
#include "sysrof/sysrof_state.h"

namespace kestrix::sysrof {

// A logical record: its type (low seven bits of the last type byte) and its
// payload, which a handler reads through cursor_over(payload).
struct SysrofRecord {
    std::uint8_t type = 0;
    ByteView payload;
};

// The sum of the bytes in 8 bits; summing in 8 bits lets the compiler add
// many bytes at a time.
inline std::uint8_t byte_sum(std::string_view bytes) {
    std::uint8_t sum = 0;
    for (char c : bytes) sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    return sum;
}

// One physical record at the cursor: its type byte and its payload, which
// the cursor moves past. False, with the cursor failed, when the record runs
// past the end of the input or its sum is not 0xFF.
inline bool read_physical_record(ByteCursor& cursor, std::uint8_t& type, std::string_view& payload) {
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
    payload = cursor.bytes(count);
    const std::uint8_t checksum = cursor.u8();
    if (cursor.failed()) return false;
    if (static_cast<std::uint8_t>(type + length + byte_sum(payload) + checksum) != 0xFF) {
        cursor.fail();
        return false;
    }
    return true;
}

// The rest of a logical record whose first physical record (`type`,
// `payload`) has no end mark: the payloads of the chain joined in the
// state's record buffer.
std::optional<SysrofRecord> read_record_chain(SysrofState& state, ByteCursor& cursor, std::uint8_t type,
                                              std::string_view payload);

// Reads one logical record at the cursor. A record of one physical record
// (nearly all of them) is read in place: its payload lies in the input. The
// payloads of a longer chain are joined in the state's record buffer, where
// the payload lies until the next record is read. Nothing when a physical
// record's sum is not 0xFF or a record runs past the end of the input; the
// cursor is then failed.
//
// Inline, with the chains out of line, and with the payload given as bytes
// rather than as a cursor: the walk's cursor then stays in registers, and no
// cursor is copied whole right after its fields were stored one by one (a
// copy that stalls on every record).
inline std::optional<SysrofRecord> read_sysrof_record(SysrofState& state, ByteCursor& cursor) {
    std::uint8_t type = 0;
    std::string_view payload;
    if (!read_physical_record(cursor, type, payload)) return std::nullopt;
    if (!(type & 0x80)) {
        ByteCursor rest = cursor;
        std::optional<SysrofRecord> chain = read_record_chain(state, rest, type, payload);
        cursor = rest;
        return chain;
    }
    return SysrofRecord{static_cast<std::uint8_t>(type & 0x7F),
                        ByteView{reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()}};
}

}  // namespace kestrix::sysrof
