// The state of one IEEE-695 conversion: the module header, the scope values
// of the debug blocks, the type table, the struct symbol table of the
// symbol being written, the line slots, and what the look-ahead passes over
// function blocks found. One per conversion; nothing outlives it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "driver/byte_cursor.h"
#include "driver/conversion_context.h"
#include "ieee695/type_table.h"
#include "output/line_slots.h"
#include "output/struct_table.h"

namespace kestrix::ieee695 {

struct ieee_header {
    std::string processor;
    std::string module;
    std::array<std::uint32_t, 3> ad{};            // bits per MAU, MAUs per address, address order
    std::array<std::uint32_t, 8> part_offsets{};  // ASW 0 to 7; index 4 is the debug part
};

// Blocks whose contents are read twice: a look-ahead pass that only finds
// where the block ends (and the range of the function blocks in it), then
// the pass that writes.
enum class Pass { scan, output };

// The addresses that function blocks cover: the lowest start and the
// highest end. The empty range widens to whatever it is joined with.
struct AddressRange {
    std::uint32_t low = 0xFFFFFFFF;
    std::uint32_t high = 0;

    void join(const AddressRange& other) {
        low = other.low < low ? other.low : low;
        high = other.high > high ? other.high : high;
    }
};

// What the look-ahead pass over one function block found.
struct BlockScan {
    std::size_t end_pos = 0;        // after the end address
    std::uint32_t end_address = 0;  // the number after the block's BE
    AddressRange range;             // this block and the blocks in it
    bool failed = false;            // ran past the end of the input
};

// A function block's look-ahead result, by the position after its block
// code; `done` once the look-ahead has ended.
struct ScannedBlock {
    std::size_t key = 0;
    BlockScan scan;
    bool done = false;
};

// The function blocks of the current module block that were looked ahead.
// A block's entry is made when its look-ahead begins, before the blocks in
// it are looked ahead, and walks move only forward: entries are made in
// ascending order of position, so they are appended and found by binary
// search. A module block starts it afresh, since no walk returns to an
// earlier one (and a block not found is merely looked ahead again).
using ScannedBlocks = std::vector<ScannedBlock>;

// Marks used while a type is resolved into struct symbol table entries.
struct ResolveMarks {
    std::vector<std::uint64_t> chain;   // per type: serial of the chain that applied it
    std::uint64_t chain_serial = 0;
    // Types the chains being resolved applied, with the mark each had
    // before: a stack shared by the chains of an entry and its members.
    std::vector<std::pair<std::size_t, std::uint64_t>> applied;
    std::vector<std::uint8_t> expanding;  // per type: its members are being appended
    int struct_depth = 0;                 // structures being expanded, one inside the other
};

struct IeeeState {
    explicit IeeeState(ConversionContext& conversion) : context(conversion) {}

    ConversionContext& context;

    // The parts of the context the readers write to.
    RunState& run() const { return context.run; }
    OutStream& line_file() const { return context.files.line_file; }
    OutStream& symbol_file() const { return context.files.symbol_file; }

    ieee_header header;
    std::string unit_name;
    std::string module_block_name;
    std::string tool_version;
    std::uint32_t module_start = 0;
    std::uint32_t module_end = 0;

    IeeeTypeTable types;
    ResolveMarks marks;
    // Entry 0 is the symbol, its members follow; the last entry in use is
    // the last element.
    std::vector<struct_symbol_entry> symbols = std::vector<struct_symbol_entry>(1);
    LineSlots lines;

    ScannedBlocks scanned_blocks;
    int block_depth = 0;
    // A trace line being put together. Kept here, like the room of the
    // records, so that its memory is taken once per conversion.
    std::string text_scratch;
    std::vector<char> record_room;  // a struct record being rendered
    // Bounds that cut the current symbol and are shown already
    // (SymbolCut bits; restarted with the symbol table).
    std::uint8_t cuts_reported = 0;
    bool deep_block_reported = false;
};

// Blocks nested deeper than this end the walk as if the input ended there;
// it keeps the recursion over nested blocks bounded. The console says so
// once: "Block at 0x<position> nested more than 256 deep: rest of the debug
// part skipped".
constexpr int max_block_depth = 256;

// One level of block nesting for as long as it lives. Past the cap it
// fails the cursor and `entered` is false.
class BlockLevel {
public:
    BlockLevel(IeeeState& state, ByteCursor& cursor);
    ~BlockLevel();
    BlockLevel(const BlockLevel&) = delete;
    BlockLevel& operator=(const BlockLevel&) = delete;
    bool entered() const { return entered_; }

private:
    IeeeState& state_;
    bool entered_;
};

}  // namespace kestrix::ieee695
