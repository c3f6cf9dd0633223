/*
 * Appends IEEE-695 records to a byte vector through chained calls that each return the writer.
 * Everything rests on number() and name(), the shortest-form encoders; the record helpers build on
 * ty() and variable_head(). module_header() leaves a 4-byte placeholder whose position
 * debug_offset_at_ keeps, so debug_part() or debug_part_at() can patch it and must come after it.
 * module_with() puts these calls in the order a whole module needs.
 */
#include "support/ieee695_writer.h"

namespace kestrix::testing {

Ieee695Writer& Ieee695Writer::raw(std::initializer_list<std::uint8_t> values) {
    bytes.insert(bytes.end(), values.begin(), values.end());
    return *this;
}

// Writes the size marker, then the low `size` bytes of the value, most significant first: 0x1234
// with size 2 gives 0x82 0x12 0x34.
Ieee695Writer& Ieee695Writer::number_of_size(std::uint32_t value, int size) {
    bytes.push_back(static_cast<std::uint8_t>(0x80 + size));
    for (int i = size - 1; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
}

Ieee695Writer& Ieee695Writer::number(std::uint32_t value) {
    // Values below 0x80 are their own byte. Larger ones take the fewest bytes that hold them, so
    // 0x80 becomes 0x81 0x80 and 0x10000 becomes 0x83 0x01 0x00 0x00.
    if (value < 0x80) {
        bytes.push_back(static_cast<std::uint8_t>(value));
        return *this;
    }
    int size = value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : value <= 0xFFFFFF ? 3 : 4;
    return number_of_size(value, size);
}

Ieee695Writer& Ieee695Writer::name(std::string_view text) {
    // Lengths below 0x80 are one byte; lengths up to 0xFF follow 0xDE; longer names go to
    // long_name. A 200-character name therefore starts 0xDE 0xC8.
    if (text.size() < 0x80) {
        bytes.push_back(static_cast<std::uint8_t>(text.size()));
    } else if (text.size() <= 0xFF) {
        raw({0xDE, static_cast<std::uint8_t>(text.size())});
    } else {
        return long_name(text);
    }
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
}

Ieee695Writer& Ieee695Writer::long_name(std::string_view text) {
    // The length is written as a high byte, then a low byte.
    raw({0xDF, static_cast<std::uint8_t>(text.size() >> 8), static_cast<std::uint8_t>(text.size())});
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
}

Ieee695Writer& Ieee695Writer::code2(std::uint8_t first, std::uint8_t second) { return raw({first, second}); }

Ieee695Writer& Ieee695Writer::date(const Ieee695Date& d) {
    // Six fields, each in shortest-number form, from year down to second.
    return number(d.year).number(d.month).number(d.day).number(d.hour).number(d.minute).number(d.second);
}

Ieee695Writer& Ieee695Writer::module_header(std::string_view processor, std::string_view module) {
    raw({0xE0}).name(processor).name(module);
    raw({0xEC, 0x08, 0x04, 0xCC});
    // Eight ASW records, k from 0 to 7, each carrying the number 0. Record 4 is forced to the
    // 4-byte form so that any offset can later overwrite it in place.
    for (std::uint8_t k = 0; k < 8; ++k) {
        code2(0xE2, 0xD7).raw({k});
        if (k == 4) {
            // The +1 skips the 0x84 size byte that number_of_size writes before the four value
            // bytes.
            debug_offset_at_ = bytes.size() + 1;
            number_of_size(0, 4);
        } else {
            number(0);
        }
    }
    return *this;
}

// The debug part starts at the current end, so calling this right after module_header points it at
// the next record.
Ieee695Writer& Ieee695Writer::debug_part() { return debug_part_at(static_cast<std::uint32_t>(bytes.size())); }

Ieee695Writer& Ieee695Writer::debug_part_at(std::uint32_t offset) {
    // Big-endian over the four placeholder bytes: offset 0x1234 gives 00 00 12 34.
    for (int i = 0; i < 4; ++i) bytes[debug_offset_at_ + i] = static_cast<std::uint8_t>(offset >> (8 * (3 - i)));
    return *this;
}

Ieee695Writer& Ieee695Writer::module_end() { return raw({0xE1}); }

Ieee695Writer& Ieee695Writer::block(std::uint8_t type) { return code2(0xF8, type); }

Ieee695Writer& Ieee695Writer::bb1(std::string_view unit, std::uint32_t size) {
    return block(0x01).number(size).name(unit);
}

Ieee695Writer& Ieee695Writer::bb3(std::string_view module, std::uint32_t size) {
    return block(0x03).number(size).name(module);
}

Ieee695Writer& Ieee695Writer::bb4(std::string_view name_, std::uint32_t type, std::uint32_t start,
                                  std::uint32_t size) {
    return block(0x04).number(size).name(name_).number(0).number(type).number(start);
}

Ieee695Writer& Ieee695Writer::bb6(std::string_view name_, std::uint32_t type, std::uint32_t start,
                                  std::uint32_t size) {
    return block(0x06).number(size).name(name_).number(0).number(type).number(start);
}

Ieee695Writer& Ieee695Writer::bb5(std::string_view source, Ieee695Date d, std::uint32_t size) {
    return block(0x05).number(size).name(source).date(d);
}

Ieee695Writer& Ieee695Writer::bb10(std::string_view module, std::string_view tool, Ieee695Date d,
                                   std::uint32_t size) {
    return block(0x0A).number(size).name(module).raw({0x00}).number(0).name(tool).date(d);
}

Ieee695Writer& Ieee695Writer::bb11(std::uint32_t type, std::uint32_t start, std::uint32_t address_,
                                   std::uint32_t hp, std::uint32_t size) {
    return block(0x0B).number(size).name("").number(type).number(start).number(address_).raw({0x00}).number(hp);
}

Ieee695Writer& Ieee695Writer::bb78(std::string_view name_, Ieee695Date d, std::uint32_t size) {
    return block(0x4E).number(size).name(name_).date(d);
}

Ieee695Writer& Ieee695Writer::bb79(std::string_view name_, std::uint32_t size) {
    return block(0x4F).number(size).name(name_);
}

Ieee695Writer& Ieee695Writer::be() { return raw({0xF9}); }

Ieee695Writer& Ieee695Writer::be(std::uint32_t end_address) { return be().number(end_address); }

Ieee695Writer& Ieee695Writer::nn(std::uint32_t index, std::string_view name_) {
    return raw({0xF0}).number(index).name(name_);
}

Ieee695Writer& Ieee695Writer::ty(std::uint32_t index, char letter) {
    // The index is written twice, around the letter N, before the type letter itself; ty_enum
    // passes N as that letter too.
    return raw({0xF2}).number(index).raw({'N'}).number(index).raw({static_cast<std::uint8_t>(letter)});
}

Ieee695Writer& Ieee695Writer::ty_pointer16(std::uint32_t index, std::uint32_t base) {
    return ty(index, 'O').number(base);
}

Ieee695Writer& Ieee695Writer::ty_pointer24(std::uint32_t index, std::uint32_t base) {
    return ty(index, 'P').number(base);
}

Ieee695Writer& Ieee695Writer::ty_typedef(std::uint32_t index, std::uint32_t base) {
    return ty(index, 'T').number(base);
}

Ieee695Writer& Ieee695Writer::ty_enum(std::uint32_t index, const std::vector<Ieee695Enumerator>& values) {
    ty(index, 'N');
    // Each enumerator is its name followed by its value, with no count or terminator. An empty
    // list leaves the bare TY head.
    for (const Ieee695Enumerator& e : values) name(e.name).number(e.value);
    return *this;
}

Ieee695Writer& Ieee695Writer::fields(char letter, std::uint32_t index, std::uint32_t size,
                                     const std::vector<Ieee695Field>& list) {
    ty(index, letter).number(size);
    // Each field is its name, type index and offset, written after the size, with no count or end
    // marker.
    for (const Ieee695Field& f : list) name(f.name).number(f.type).number(f.offset);
    return *this;
}

Ieee695Writer& Ieee695Writer::ty_struct(std::uint32_t index, std::uint32_t size,
                                        const std::vector<Ieee695Field>& list) {
    return fields('S', index, size, list);
}

Ieee695Writer& Ieee695Writer::ty_union(std::uint32_t index, std::uint32_t size,
                                       const std::vector<Ieee695Field>& list) {
    return fields('U', index, size, list);
}

Ieee695Writer& Ieee695Writer::ty_array(std::uint32_t index, std::uint32_t element, std::uint32_t high_bound) {
    return ty(index, 'Z').number(element).number(high_bound);
}

Ieee695Writer& Ieee695Writer::ty_bit(std::uint32_t index, std::uint32_t width, std::uint32_t base) {
    return ty(index, 'g').raw({0x00}).number(width).number(base);
}

Ieee695Writer& Ieee695Writer::ty_function(std::uint32_t index, std::uint32_t returns, std::uint32_t declared,
                                          const std::vector<std::uint32_t>& parameters) {
    ty(index, 'x').raw({0x00, 0x00, 0x00}).number(returns).number(declared);
    // A declared count above 256 ends the record right after the count, with neither parameters
    // nor the closing zero byte. Otherwise, the given parameters are written whatever their
    // number, which need not equal `declared`.
    if (declared > 256) return *this;
    for (std::uint32_t p : parameters) number(p);
    return raw({0x00});
}

Ieee695Writer& Ieee695Writer::ty_void(std::uint32_t index) { return ty(index, 'v'); }

Ieee695Writer& Ieee695Writer::variable_head(std::uint32_t nn_, std::string_view name_, std::uint32_t type,
                                            std::uint8_t attribute) {
    // The nn index appears twice, in the NN name record and again in the ATN that follows, ahead
    // of the type and attribute byte. Each variable helper appends what its attribute needs.
    return raw({0xF0}).number(nn_).name(name_).code2(0xF1, 0xCE).number(nn_).number(type).raw({attribute});
}

Ieee695Writer& Ieee695Writer::auto_variable(std::uint32_t nn_, std::string_view name_, std::uint32_t type,
                                            std::int32_t offset) {
    // The signed offset is reinterpreted as unsigned, so -4 is written as 0x84 0xFF 0xFF 0xFF
    // 0xFC.
    return variable_head(nn_, name_, type, 1).number(static_cast<std::uint32_t>(offset));
}

Ieee695Writer& Ieee695Writer::register_variable(std::uint32_t nn_, std::string_view name_, std::uint32_t type,
                                                std::uint32_t reg) {
    return variable_head(nn_, name_, type, 2).number(reg);
}

Ieee695Writer& Ieee695Writer::static_variable(std::uint32_t nn_, std::string_view name_, std::uint32_t type,
                                              std::uint32_t address_) {
    return variable_head(nn_, name_, type, 3).address(nn_, address_);
}

Ieee695Writer& Ieee695Writer::global_variable(std::uint32_t nn_, std::string_view name_, std::uint32_t type,
                                              std::uint32_t address_) {
    return variable_head(nn_, name_, type, 8).address(nn_, address_);
}

Ieee695Writer& Ieee695Writer::label(std::uint32_t nn_, std::string_view name_, std::uint32_t type,
                                    std::uint8_t flag, std::uint32_t address_) {
    // A zero number and the flag byte come between the attribute and the address.
    return variable_head(nn_, name_, type, 19).number(0).raw({flag}).address(nn_, address_);
}

Ieee695Writer& Ieee695Writer::extern_function(std::uint32_t nn_, std::string_view name_, std::uint32_t type) {
    return variable_head(nn_, name_, type, 4);
}

Ieee695Writer& Ieee695Writer::extern_variable(std::uint32_t nn_, std::string_view name_, std::uint32_t type) {
    return variable_head(nn_, name_, type, 5);
}

Ieee695Writer& Ieee695Writer::tool_version(std::uint32_t nn_, std::string_view version) {
    // One nn runs through the whole sequence: an unnamed NN, several ATN records and an ASN of 0,
    // with the version string as the final name.
    raw({0xF0}).number(nn_).name("");
    code2(0xF1, 0xCE).number(nn_).raw({0x00, 0x32, 0x00}).raw({4});
    code2(0xE2, 0xCE).number(nn_).number(0);
    code2(0xF1, 0xCE).number(nn_).raw({0x00});
    code2(0xF1, 0xCE).number(nn_).raw({0x00});
    code2(0xF1, 0xCE).number(nn_).raw({0x00, 0x00});
    return name(version);
}

Ieee695Writer& Ieee695Writer::line(std::uint32_t nn_, std::uint32_t line_, std::uint32_t column) {
    // The column is always written, as 0 when the caller gives none.
    return code2(0xF1, 0xCE).number(nn_).raw({0x00, 0x07}).number(line_).number(column);
}

Ieee695Writer& Ieee695Writer::address(std::uint32_t nn_, std::uint32_t address_) {
    return code2(0xE2, 0xCE).number(nn_).number(address_);
}

Ieee695Writer& Ieee695Writer::line_name(std::uint32_t nn_) { return raw({0xF0}).number(nn_).raw({0x00}); }

std::vector<std::uint8_t> module_with(const Ieee695Part& types, const Ieee695Part& scope) {
    Ieee695Writer m;
    // Calling debug_part() right after the header makes the debug part start at BB1.
    m.module_header("M16C", "prog").debug_part();
    m.bb1("prog.c");
    types(m);
    m.be();
    m.bb3("prog");
    scope(m);
    // This be() closes the BB3 block opened above; the BB1 block was closed before BB3 began.
    m.be().module_end();
    return m.bytes;
}

}  // namespace kestrix::testing
