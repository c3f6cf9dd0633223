// The codes of the SYSROF format that the reader acts on: record types,
// symbol kinds and classes, and the type codes of type records.
#pragma once

#include <cstdint>

namespace kestrix::sysrof {

// Record types (low seven bits of the last type byte).
enum RecordType : std::uint8_t {
    header_record = 0x04,
    section_record = 0x30,
    symbol_record = 0x34,
    line_number_record = 0x38,
    source_file_record = 0x40,
    type_record = 0x44,
    array_record = 0x4E,
};

// Symbol kinds (flags bits 1 to 7) that wait for a type record.
enum class SymbolKind : std::uint8_t { object = 0, code = 1, function = 3 };

// Symbol classes that are converted.
enum SymbolClass : std::uint8_t {
    external_class = 2,
    scoped_class = 4,
};

// Type codes of a type record, which with the size give the symbol's tag.
enum TypeCode : std::uint8_t {
    character_type = 2,
    integer_type = 3,
    floating_type = 4,
};

}  // namespace kestrix::sysrof
