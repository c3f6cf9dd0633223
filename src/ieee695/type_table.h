// The types of the last BB1 block: one entry per TY record, named by the NN
// record before it, found by type index through an index that keeps the
// earliest committed entry for each type index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/byte_cursor.h"

namespace kestrix::ieee695 {

// Type indexes below this are predefined types.
constexpr std::uint32_t first_defined_type = 256;

// The type letter of a TY record: what the type is built as.
enum TypeLetter : char {
    letter_small_pointer = 'O',  // 16-bit pointer
    letter_large_pointer = 'P',  // 24-bit pointer
    letter_typedef = 'T',
    letter_enumeration = 'N',
    letter_structure = 'S',
    letter_union = 'U',
    letter_array = 'Z',  // with its high bound
    letter_bit_field = 'g',
    letter_procedure = 'x',  // with its parameter types
    letter_void = 'v',
};

struct type_member {
    std::string name;
    std::uint32_t type_index = 0;
    std::uint32_t value = 0;  // enumerator value, or member offset (in bits for bit fields)
};

struct ieee_type_entry {
    std::uint32_t name_index = 0;
    std::uint32_t type_index = 0;
    std::uint32_t base_type = 0;
    TypeLetter letter{};  // any byte; letters not named above have no fields
    std::string name;
    // S, U: byte size; Z: high bound; g: width in bits; x: parameters
    // declared. Kept to 16 bits like the record field it stands for.
    std::uint16_t size = 0;
    std::vector<type_member> members;
};

// Type index -> position of an entry: open addressing with linear probing
// over a power-of-two table kept at most half full, so a lookup touches one
// or two slots. Emptying costs what was added since the last time: a table
// that grew far beyond that is given back rather than wiped, so many small
// type blocks after a large one stay linear.
class TypeIndexMap {
public:
    // Keeps the position already stored for `key`, if any.
    void insert_first(std::uint32_t key, std::size_t position);
    std::optional<std::size_t> find(std::uint32_t key) const {
        const Slot& slot = slots_[slot_of(key)];
        if (!slot.used) return std::nullopt;
        return slot.position;
    }
    void clear();

private:
    struct Slot {
        std::uint32_t key = 0;
        bool used = false;
        std::size_t position = 0;
    };
    static constexpr std::size_t initial_slots = 64;

    // The slot that holds `key`, or the empty slot where it would go.
    // Fibonacci hashing spreads neighbouring type indexes over the table.
    std::size_t slot_of(std::uint32_t key) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = static_cast<std::size_t>((key * std::uint64_t{0x9E3779B97F4A7C15}) >> 32) & mask;
        while (slots_[at].used && slots_[at].key != key) at = (at + 1) & mask;
        return at;
    }
    void grow();

    std::vector<Slot> slots_ = std::vector<Slot>(initial_slots);
    std::size_t count_ = 0;
};

// Committed entries first, then always one entry ready to be filled by the
// next NN and TY records. An entry is known by its position in `entries`;
// the ready entry's position is `committed`.
struct IeeeTypeTable {
    std::vector<ieee_type_entry> entries = std::vector<ieee_type_entry>(1);
    std::size_t committed = 0;
    TypeIndexMap by_type_index;
};

// Forgets every type and leaves one empty entry ready.
void reset_type_table(IeeeTypeTable& table);
ieee_type_entry& ready_entry(IeeeTypeTable& table);
// Commits the ready entry and makes a new empty one ready.
void commit_ready_entry(IeeeTypeTable& table);

// Position of the earliest committed entry with this type index.
inline std::optional<std::size_t> find_ieee_type(const IeeeTypeTable& table, std::uint32_t type_index) {
    return table.by_type_index.find(type_index);
}

// Reads the NN (name index, name) or TY record after its code into the
// ready entry; any other code reads nothing.
void read_type_record(IeeeTypeTable& table, std::uint32_t code, ByteCursor& cursor);

}  // namespace kestrix::ieee695
