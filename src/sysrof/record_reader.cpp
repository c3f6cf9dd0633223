#include "sysrof/record_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace kestrix::sysrof {

namespace {

std::uint8_t byte_sum(std::string_view bytes) {
    unsigned sum = 0;
    for (char c : bytes) sum += static_cast<std::uint8_t>(c);
    return static_cast<std::uint8_t>(sum);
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

}  // namespace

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
        if (cursor.failed()) return std::nullopt;
        std::size_t needed = std::min(record_payload_size, write_pos + count);
        if (state.record_payload.size() < needed) state.record_payload.resize(needed);
        sum = static_cast<std::uint8_t>(sum + byte_sum(payload));
        copy_payload(state.record_payload, write_pos, payload);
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

}  // namespace kestrix::sysrof
