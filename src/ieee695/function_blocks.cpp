/*
 * Reads BB4 and BB6 function blocks, which can nest BB6 blocks and NN variable records. A block's
 * end address comes after its contents, so each block is first looked at ahead of time from a copy
 * of the cursor. This finds its end address, the position after it, and the range that it and its
 * nested blocks cover. The result is cached in state.scanned_blocks under the block's input
 * position, so a later visit reuses it. The output pass then writes the function's symbol record
 * before walking the contents with the known start and end.
 */
#include "ieee695/function_blocks.h"

#include <algorithm>
#include <string>

#include "driver/trace.h"
#include "ieee695/ieee_encoding.h"
#include "ieee695/ieee_symbols.h"
#include "ieee695/ieee_text.h"
#include "ieee695/type_resolve.h"
#include "ieee695/variable_records.h"

namespace kestrix::ieee695 {

namespace {

struct FunctionHeader {
    std::uint32_t block_size = 0;
    std::string_view name;  // in the input
    std::uint32_t type_index = 0;
    std::uint32_t start = 0;
};

FunctionHeader read_function_header(ByteCursor& cursor) {
    FunctionHeader h;
    h.block_size = read_ieee_number(cursor);
    h.name = read_ieee_name_view(cursor);
    // The stack size is read only to get past it.
    read_ieee_number(cursor);  // stack size
    h.type_index = read_ieee_number(cursor);
    h.start = read_ieee_number(cursor);
    return h;
}

// The look-ahead over a block's contents from `contents` (just after its
// header): walks them in the scan pass, then reads the end address.
BlockScan look_ahead(IeeeState& state, std::uint32_t start, ByteCursor contents) {
    // Nested contents are walked with 0 as the end, because the end address is not known until
    // they have been read.
    const AddressRange nested = walk_function_scope(state, contents, Pass::scan, start, 0);
    BlockScan scan;
    scan.end_address = read_ieee_number(contents);
    // end_pos is just after the end address, where a scan pass resumes without walking the
    // contents again.
    scan.end_pos = contents.position();
    scan.range = AddressRange{start, scan.end_address};
    scan.range.join(nested);
    scan.failed = contents.failed();
    return scan;
}

ScannedBlocks::iterator scanned_at(ScannedBlocks& blocks, std::size_t key) {
    // Blocks are mostly met in order of position, so a key above the last one means appending,
    // with no search. Otherwise a binary search keeps the vector sorted by key.
    if (!blocks.empty() && blocks.back().key < key) return blocks.end();  // the usual case: a new block
    return std::lower_bound(blocks.begin(), blocks.end(), key,
                            [](const ScannedBlock& block, std::size_t k) { return block.key < k; });
}

BlockScan scan_block(IeeeState& state, std::size_t key, std::uint32_t start, const ByteCursor& contents) {
    ScannedBlocks& blocks = state.scanned_blocks;
    auto known = scanned_at(blocks, key);
    if (known != blocks.end() && known->key == key && known->done) return known->scan;
    // The placeholder goes in before the look-ahead. Nested blocks have larger keys, so they are
    // placed after it and the vector stays sorted. Inserting during the look-ahead can invalidate
    // `known`.
    if (known == blocks.end() || known->key != key) blocks.insert(known, ScannedBlock{key, {}, false});
    const BlockScan scan = look_ahead(state, start, contents);
    auto entry = scanned_at(blocks, key);  // the look-ahead appended the blocks inside this one
    entry->scan = scan;
    entry->done = true;
    return scan;
}

void write_function_record(IeeeState& state, const FunctionHeader& h, std::uint32_t end, FunctionKind kind) {
    const bool global = kind == FunctionKind::global;
    trace_line(state.run(), &state.symbol_file(),
               global ? "/<<<<<<<<<< IEEE-695 BB4 Information >>>>>>>>>>\n"
                      : "/<<<<<<<<<< IEEE-695 BB6 Information >>>>>>>>>>\n");
    if (state.run().tracing()) {
        TraceText line(state.text_scratch);
        line.text("/BlockSize[").lower_hex(h.block_size).text("] Func[").text(h.name).text("] Start[0x").hex(h.start);
        line.text("] End[0x").hex(end).text("] TY[0x").hex(h.type_index).text("]\n");
        trace_line(state.run(), &state.symbol_file(), line.view());
    }
    // A local function with no name is traced but gets no symbol record; a global one gets a
    // record even with an empty name.
    if (!global && h.name.empty()) return;
    begin_ieee_symbol(state, {}, h.type_index);
    struct_symbol_entry& e = state.symbols[0];
    set_entry_text(e.name, h.name);  // after the type: it replaces a tag the type put there
    e.location = h.start;
    if (global) {
        e.ident = PROGRAM;
        e.external = 1;
    } else {
        e.ident = S_PROGRAM;
        e.fstart = h.start;
        e.fend = end;
    }
    dump_ieee_table(state, LineLevel::plain);
}

}  // namespace

AddressRange read_function_block(IeeeState& state, ByteCursor& cursor, Pass pass, FunctionKind kind) {
    BlockLevel level(state, cursor);
    if (!level.entered()) return {};
    // The key is the position just after the block code, which is distinct for each block;
    // scanned_blocks is cleared at each module.
    const std::size_t key = cursor.position();
    const FunctionHeader h = read_function_header(cursor);
    if (cursor.failed()) return {};
    const BlockScan scan = scan_block(state, key, h.start, cursor);
    if (scan.failed) {
        // The failure is passed to the cursor so the enclosing loops end at their next code; the
        // range found so far is still returned.
        cursor.fail();
        return scan.range;
    }
    if (pass == Pass::scan) {
        // The scan pass skips to just after the end address, so each nested block's look-ahead
        // runs once and is then served from the cache.
        cursor.seek(scan.end_pos);
        return scan.range;
    }
    write_function_record(state, h, scan.end_address, kind);
    walk_function_scope(state, cursor, Pass::output, h.start, scan.end_address);
    // The traced end address is the one read again here, after the output walk, not the one from
    // the scan.
    const std::uint32_t end = read_ieee_number(cursor);
    if (state.run().tracing()) {
        TraceText line(state.text_scratch);
        line.text(kind == FunctionKind::global ? "/BB4 BlockEnd[0x" : "/BB6 BlockEnd[0x").hex(end).text("]\n");
        trace_line(state.run(), &state.symbol_file(), line.view());
    }
    return scan.range;
}

AddressRange walk_function_scope(IeeeState& state, ByteCursor& cursor, Pass pass, std::uint32_t start,
                                 std::uint32_t end) {
    AddressRange blocks;
    for (;;) {
        switch (read_ieee_code(cursor)) {
            // Only BB6 nests inside a function; BB4 or any other code ends the scope.
            case code_bb6: blocks.join(read_function_block(state, cursor, pass, FunctionKind::local)); break;
            case code_nn: read_variable_record(state, cursor, pass, start, end); break;
            default: return blocks;
        }
    }
}

}  // namespace kestrix::ieee695
