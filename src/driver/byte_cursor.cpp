#include "driver/byte_cursor.h"

namespace kestrix {

bool ByteCursor::seek(std::size_t offset) {
    if (failed || offset > end) {
        fail();
        return false;
    }
    pos = offset;
    return true;
}

std::string_view ByteCursor::bytes(std::size_t n) {
    if (failed || !has(n)) {
        fail();
        return {};
    }
    std::string_view view(reinterpret_cast<const char*>(base + pos), n);
    pos += n;
    return view;
}

std::string_view ByteCursor::c_string() {
    if (failed) return {};
    std::size_t start = pos;
    while (pos < end && base[pos] != 0) ++pos;
    std::string_view text(reinterpret_cast<const char*>(base + start), pos - start);
    if (pos >= end) {
        fail();
        return text;
    }
    ++pos;  // the terminating zero
    return text;
}

ByteCursor ByteCursor::sub(std::size_t length) {
    ByteCursor child{base, end, pos, failed};
    if (failed) return child;
    // pos + length, without overflow, capped at this window's end.
    child.end = length <= end - pos ? pos + length : end;
    pos = child.end;
    return child;
}

ByteCursor ByteCursor::at(std::size_t offset) const {
    ByteCursor other{base, end, 0, false};
    if (offset > end) {
        other.fail();
        return other;
    }
    other.pos = offset;
    return other;
}

ByteCursor cursor_over(ByteView input) { return ByteCursor{input.data, input.size, 0, false}; }

ByteCursor cursor_over(ByteView input, std::size_t offset, std::size_t length) {
    ByteCursor whole = cursor_over(input);
    if (!whole.seek(offset)) return whole;
    return whole.sub(length);
}

}  // namespace kestrix
