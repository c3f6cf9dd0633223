// Pieces the benchmark's module generators share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrix::bench {

// A small deterministic generator (xorshift), so that every run builds the
// same module; each generator starts it from a seed of its own.
struct Random {
    std::uint32_t state;
    explicit Random(std::uint32_t seed) : state(seed) {}
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    std::uint32_t below(std::uint32_t n) { return next() % n; }  // 0 to n - 1
};

// `value` with leading zeros to `width` digits, after `prefix`.
inline std::string numbered(std::string_view prefix, unsigned value, unsigned width) {
    std::string text(prefix);
    const std::string digits = std::to_string(value);
    if (digits.size() < width) text.append(width - digits.size(), '0');
    text += digits;
    return text;
}

}  // namespace kestrix::bench
