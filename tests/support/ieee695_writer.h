// Builds IEEE-695 modules for tests, one call per record, so that a test
// reads like the module it describes:
//
//   Ieee695Writer m;
//   m.module_header("M16C", "prog").debug_part();
//   m.bb1("prog.c").nn(0x101, "point").ty_struct(0x101, 4, {{"x", 16, 0}, {"y", 16, 2}}).be();
//   m.module_end();
//
// Numbers are written in their shortest form unless a test asks for a
// given size; names take the short, 1-byte or 2-byte length form by size.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix::testing {

struct Ieee695Field {
    std::string name;
    std::uint32_t type;
    std::uint32_t offset;
};

struct Ieee695Enumerator {
    std::string name;
    std::uint32_t value;
};

struct Ieee695Date {
    std::uint32_t year = 2024, month = 5, day = 17, hour = 9, minute = 30, second = 15;
};

class Ieee695Writer {
public:
    std::vector<std::uint8_t> bytes;

    // Encodings.
    Ieee695Writer& raw(std::initializer_list<std::uint8_t> values);
    Ieee695Writer& number(std::uint32_t value);                       // shortest form
    Ieee695Writer& number_of_size(std::uint32_t value, int size);     // 0x80 + size, then size bytes
    Ieee695Writer& name(std::string_view text);                       // short, 0xDE or 0xDF form
    Ieee695Writer& long_name(std::string_view text);                  // always 0xDF with two length bytes

    // Module header: MB, AD (8, 4, 0xCC), ASW 0 to 7. The debug part offset
    // (ASW 4) is filled in by debug_part(); the others are 0.
    Ieee695Writer& module_header(std::string_view processor, std::string_view module);
    Ieee695Writer& debug_part();
    Ieee695Writer& debug_part_at(std::uint32_t offset);  // any offset, also one past the end
    Ieee695Writer& module_end();  // ME

    // Blocks. The block size field is written as `size` (traced only).
    Ieee695Writer& bb1(std::string_view unit, std::uint32_t size = 0x20);
    Ieee695Writer& bb3(std::string_view module, std::uint32_t size = 0x40);
    Ieee695Writer& bb4(std::string_view name, std::uint32_t type, std::uint32_t start, std::uint32_t size = 0x30);
    Ieee695Writer& bb6(std::string_view name, std::uint32_t type, std::uint32_t start, std::uint32_t size = 0x18);
    Ieee695Writer& bb5(std::string_view source, Ieee695Date date = {}, std::uint32_t size = 0x50);
    Ieee695Writer& bb10(std::string_view module, std::string_view tool, Ieee695Date date = {},
                        std::uint32_t size = 0x60);
    Ieee695Writer& bb11(std::uint32_t type, std::uint32_t start, std::uint32_t address, std::uint32_t hp,
                        std::uint32_t size = 0x10);
    Ieee695Writer& bb78(std::string_view name, Ieee695Date date = {}, std::uint32_t size = 0x70);
    Ieee695Writer& bb79(std::string_view name, std::uint32_t size = 0x08);
    Ieee695Writer& block(std::uint8_t type);  // F8 and any block type byte
    Ieee695Writer& be();                            // BE
    Ieee695Writer& be(std::uint32_t end_address);   // BE of a function block

    // Type definitions (in BB1).
    Ieee695Writer& nn(std::uint32_t index, std::string_view name);
    Ieee695Writer& ty(std::uint32_t index, char letter);  // TY up to its letter
    Ieee695Writer& ty_pointer16(std::uint32_t index, std::uint32_t base);
    Ieee695Writer& ty_pointer24(std::uint32_t index, std::uint32_t base);
    Ieee695Writer& ty_typedef(std::uint32_t index, std::uint32_t base);
    Ieee695Writer& ty_enum(std::uint32_t index, const std::vector<Ieee695Enumerator>& values);
    Ieee695Writer& ty_struct(std::uint32_t index, std::uint32_t size, const std::vector<Ieee695Field>& fields);
    Ieee695Writer& ty_union(std::uint32_t index, std::uint32_t size, const std::vector<Ieee695Field>& fields);
    Ieee695Writer& ty_array(std::uint32_t index, std::uint32_t element, std::uint32_t high_bound);
    Ieee695Writer& ty_bit(std::uint32_t index, std::uint32_t width, std::uint32_t base);
    Ieee695Writer& ty_function(std::uint32_t index, std::uint32_t returns, std::uint32_t declared,
                               const std::vector<std::uint32_t>& parameters);
    Ieee695Writer& ty_void(std::uint32_t index);

    // Variable records (NN, ATN and, where they take one, ASN).
    Ieee695Writer& auto_variable(std::uint32_t nn, std::string_view name, std::uint32_t type, std::int32_t offset);
    Ieee695Writer& register_variable(std::uint32_t nn, std::string_view name, std::uint32_t type,
                                     std::uint32_t reg);
    Ieee695Writer& static_variable(std::uint32_t nn, std::string_view name, std::uint32_t type,
                                   std::uint32_t address);
    Ieee695Writer& global_variable(std::uint32_t nn, std::string_view name, std::uint32_t type,
                                   std::uint32_t address);
    Ieee695Writer& label(std::uint32_t nn, std::string_view name, std::uint32_t type, std::uint8_t flag,
                         std::uint32_t address);
    Ieee695Writer& extern_function(std::uint32_t nn, std::string_view name, std::uint32_t type);
    Ieee695Writer& extern_variable(std::uint32_t nn, std::string_view name, std::uint32_t type);
    // NN and ATN up to the attribute byte.
    Ieee695Writer& variable_head(std::uint32_t nn, std::string_view name, std::uint32_t type,
                                 std::uint8_t attribute);
    // The NN record with an empty name and the compiler's version sequence.
    Ieee695Writer& tool_version(std::uint32_t nn, std::string_view version);

    // Line-number records (in BB5).
    Ieee695Writer& line(std::uint32_t nn, std::uint32_t line, std::uint32_t column = 0);
    Ieee695Writer& address(std::uint32_t nn, std::uint32_t address);  // ASN
    Ieee695Writer& line_name(std::uint32_t nn);                        // NN with an empty name

    std::size_t size() const { return bytes.size(); }

private:
    std::size_t debug_offset_at_ = 0;  // where the 4 bytes of ASW 4's value stand
    Ieee695Writer& code2(std::uint8_t first, std::uint8_t second);
    Ieee695Writer& date(const Ieee695Date& d);
    Ieee695Writer& fields(char letter, std::uint32_t index, std::uint32_t size,
                          const std::vector<Ieee695Field>& fields);
};

// Writes part of a module: records, or the contents of a block.
using Ieee695Part = std::function<void(Ieee695Writer&)>;

// A whole module "prog" for the M16C: a BB1 block for prog.c with what
// `types` writes, then a BB3 block with what `scope` writes.
std::vector<std::uint8_t> module_with(const Ieee695Part& types, const Ieee695Part& scope);

}  // namespace kestrix::testing
