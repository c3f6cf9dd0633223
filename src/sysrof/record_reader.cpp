#include "sysrof/record_reader.h"

#include <algorithm>

namespace kestrix {

std::optional<std::uint8_t> read_sysrof_record(SysrofState& state, ByteCursor& cursor) {
    std::size_t write_pos = 0;
    std::size_t total = 0;
    for (;;) {
        // A record cut off by the end of the input is refused like one
        // whose sum is wrong.
        if (!cursor.has(2)) {
            cursor.fail();
            return std::nullopt;
        }
        std::uint8_t type = cursor.u8();
        std::uint8_t length = cursor.u8();
        std::uint8_t sum = static_cast<std::uint8_t>(type + length);
        // The payload count is taken in 8 bits: lengths 0 to 2 carry 253 to
        // 255 bytes.
        std::size_t count = static_cast<std::uint8_t>(length - 3);
        std::string_view payload = cursor.bytes(count);
        std::uint8_t checksum = cursor.u8();
        if (cursor.failed) return std::nullopt;
        std::size_t needed = std::min(record_payload_size, write_pos + count);
        if (state.record_payload.size() < needed) state.record_payload.resize(needed);
        for (char c : payload) {
            std::uint8_t byte = static_cast<std::uint8_t>(c);
            sum = static_cast<std::uint8_t>(sum + byte);
            state.record_payload[write_pos] = byte;
            write_pos = (write_pos + 1) % record_payload_size;
        }
        total += count;
        sum = static_cast<std::uint8_t>(sum + checksum);
        if (sum != 0xFF) {
            cursor.fail();
            return std::nullopt;
        }
        if (type & 0x80) {
            state.payload_length = total < record_payload_size ? total : record_payload_size;
            return static_cast<std::uint8_t>(type & 0x7F);
        }
    }
}

}  // namespace kestrix
