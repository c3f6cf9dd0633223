#include "ieee695/function_blocks.h"

#include <string>

#include "driver/trace.h"
#include "ieee695/ieee_encoding.h"
#include "ieee695/ieee_symbols.h"
#include "ieee695/ieee_trace.h"
#include "ieee695/type_resolve.h"
#include "ieee695/variable_records.h"

namespace kestrix::ieee695 {

namespace {

struct FunctionHeader {
    std::uint32_t block_size = 0;
    std::string name;
    std::uint32_t type_index = 0;
    std::uint32_t start = 0;
};

FunctionHeader read_function_header(ByteCursor& cursor) {
    FunctionHeader h;
    h.block_size = read_ieee_number(cursor);
    read_ieee_name(cursor, h.name);
    read_ieee_number(cursor);  // stack size
    h.type_index = read_ieee_number(cursor);
    h.start = read_ieee_number(cursor);
    return h;
}

// The look-ahead over a block's contents from `contents` (just after its
// header): walks them in the scan pass, then reads the end address.
BlockScan look_ahead(IeeeState& state, std::uint32_t start, ByteCursor contents) {
    const AddressRange nested = walk_function_scope(state, contents, Pass::scan, start, 0);
    BlockScan scan;
    scan.end_address = read_ieee_number(contents);
    scan.end_pos = contents.position();
    scan.range = AddressRange{start, scan.end_address};
    scan.range.join(nested);
    scan.failed = contents.failed();
    return scan;
}

BlockScan scan_block(IeeeState& state, std::size_t key, std::uint32_t start, const ByteCursor& contents) {
    auto known = state.scanned_blocks.find(key);
    if (known != state.scanned_blocks.end()) return known->second;
    const BlockScan scan = look_ahead(state, start, contents);
    state.scanned_blocks.emplace(key, scan);
    return scan;
}

void write_function_record(IeeeState& state, const FunctionHeader& h, std::uint32_t end, FunctionKind kind) {
    const bool global = kind == FunctionKind::global;
    trace_line(state.run(), &state.symbol_file(),
               global ? "/<<<<<<<<<< IEEE-695 BB4 Information >>>>>>>>>>\n"
                      : "/<<<<<<<<<< IEEE-695 BB6 Information >>>>>>>>>>\n");
    trace_format(state.run(), &state.symbol_file(), "/BlockSize[%x] Func[%s] Start[0x%X] End[0x%X] TY[0x%X]\n",
                 h.block_size, h.name.c_str(), h.start, end, h.type_index);
    if (!global && h.name.empty()) return;
    begin_ieee_symbol(state, nullptr, h.type_index);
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
    const std::size_t key = cursor.position();
    const FunctionHeader h = read_function_header(cursor);
    if (cursor.failed()) return {};
    const BlockScan scan = scan_block(state, key, h.start, cursor);
    if (scan.failed) {
        cursor.fail();
        return scan.range;
    }
    if (pass == Pass::scan) {
        cursor.seek(scan.end_pos);
        return scan.range;
    }
    write_function_record(state, h, scan.end_address, kind);
    walk_function_scope(state, cursor, Pass::output, h.start, scan.end_address);
    const std::uint32_t end = read_ieee_number(cursor);
    trace_format(state.run(), &state.symbol_file(),
                 kind == FunctionKind::global ? "/BB4 BlockEnd[0x%X]\n" : "/BB6 BlockEnd[0x%X]\n", end);
    return scan.range;
}

AddressRange walk_function_scope(IeeeState& state, ByteCursor& cursor, Pass pass, std::uint32_t start,
                                 std::uint32_t end) {
    AddressRange blocks;
    for (;;) {
        switch (read_ieee_code(cursor)) {
            case code_bb6: blocks.join(read_function_block(state, cursor, pass, FunctionKind::local)); break;
            case code_nn: read_variable_record(state, cursor, pass, start, end); break;
            default: return blocks;
        }
    }
}

}  // namespace kestrix::ieee695
