#include "elf/line/line_program.h"

#include <algorithm>
#include <array>
#include <memory>

#include "driver/trace.h"
#include "elf/dwarf/dwarf_codes.h"
#include "elf/dwarf/leb128.h"
#include "elf/line/line_opcode_names.h"
#include "output/char_digits.h"
#include "output/output_files.h"

namespace kestrix::elf {

namespace {

// Longest trace text of one opcode; the rest of a long operand list is
// passed over without being shown.
constexpr std::size_t opcode_text_limit = 1023;

// Longest piece of trace text added at once: an opcode's name or one
// operand's text ("dl(-2147483648) line(-2147483648) da(0xFFFFFFFF)
// adr(0xFFFFFFFF) " is the longest).
constexpr std::size_t max_piece = 96;

// The trace line of the current opcode, "/ " + its text + "\n", built in
// place. The text takes no more pieces once it holds opcode_text_limit
// characters, and is cut there.
class OpcodeLine {
public:
    void clear() { end_ = text_start; }
    bool full() const { return end_ - text_start >= opcode_text_limit; }
    // Where the next piece goes: there is room for max_piece characters.
    char* tail() { return chars_.data() + end_; }
    void grow_to(const char* p) { end_ = static_cast<std::size_t>(p - chars_.data()); }
    std::string_view finish() {
        end_ = std::min(end_, text_start + opcode_text_limit);
        chars_[end_++] = '\n';
        return {chars_.data(), end_};
    }

private:
    static constexpr std::size_t text_start = 2;
    std::array<char, text_start + opcode_text_limit + max_piece + 1> chars_{'/', ' '};
    std::size_t end_ = text_start;
};

// Puts "label(0x" + upper-case hexadecimal + ") ": the usual operand piece.
char* put_hex_operand(char* p, std::string_view label, std::uint32_t value) {
    p = put_text(p, label);
    p = put_text(p, "(0x");
    p = put_hex(p, value);
    return put_text(p, ") ");
}

struct ProgramRun {
    const ElfState& elf;
    const LineRules& rules;
    LineUnitState& unit;
    LineSlots& slots;
    line_registers regs;
    bool tracing = false;
    std::uint32_t op_index = 0;      // the operation within a VLIW instruction
    // More than one operation per instruction: the address advances depend
    // on op_index and are worked out opcode by opcode.
    bool several_operations = false;
    std::uint32_t written_file = 0;  // LineRows::file_1_first: the slot of the last file line written
    // LineRules::discarded_code_dropped: the sequence has had its first row,
    // and that row marked it as discarded code, whose rows are dropped.
    bool sequence_has_row = false;
    bool sequence_discarded = false;
    // The current opcode's trace line, built only while tracing.
    std::unique_ptr<OpcodeLine> line;
    // The advance of every special opcode under this unit's header, worked
    // out once rather than divided out row by row.
    std::array<special_advance, 256> specials{};

    OutStream& line_file() { return elf.context.files.line_file; }

    // Adds one piece to the trace text, put by `put` (at most max_piece
    // characters), until the text reaches its limit. Only while tracing.
    template <typename Put>
    void show(Put put) {
        if (!tracing || line->full()) return;
        line->grow_to(put(line->tail()));
    }
    void show_hex(std::string_view label, std::uint32_t value) {
        show([&](char* p) { return put_hex_operand(p, label, value); });
    }
};

int as_signed(std::uint32_t value) { return static_cast<int>(static_cast<std::int32_t>(value)); }

void write_current_file_line(ProgramRun& run) {
    write_file_line(run.line_file(), line_file_name(run.unit.files, run.unit.current_file));
    run.written_file = run.unit.current_file;
}

// The rows about to be written belong to the current file; its file line
// goes first unless it is the last one written.
void ensure_current_file_line(ProgramRun& run) {
    if (run.regs.file_line_written && run.written_file == run.unit.current_file) return;
    write_current_file_line(run);
    run.regs.file_line_written = true;
}

// True when the row is part of a sequence of discarded code (decided at the
// sequence's first row), where the rules drop such rows.
bool row_discarded(ProgramRun& run) {
    if (!run.rules.discarded_code_dropped) return false;
    if (!run.sequence_has_row) {
        run.sequence_has_row = true;
        run.sequence_discarded = discarded_start(run.elf.file.discarded_code, run.regs.address);
    }
    return run.sequence_discarded;
}

void record_row(ProgramRun& run) {
    if (row_discarded(run)) return;
    switch (run.rules.records) {
        case LineRecords::last_row_below_10000: return record_line_slot(run.slots, run.regs.line, run.regs.address);
        case LineRecords::first_statement_every_line:
            return record_line_row(run.unit.rows, run.regs.line, run.regs.address, run.regs.is_stmt);
    }
}

bool rows_pending(const ProgramRun& run) {
    switch (run.rules.records) {
        case LineRecords::last_row_below_10000: return line_slots_pending(run.slots);
        case LineRecords::first_statement_every_line: return line_rows_pending(run.unit.rows);
    }
    return false;
}

// Writes the group's records and empties the rows.
void write_out(ProgramRun& run) {
    switch (run.rules.records) {
        case LineRecords::last_row_below_10000:
            return flush_line_slots(run.slots, run.line_file(), run.elf.context.run);
        case LineRecords::first_statement_every_line:
            return flush_line_rows(run.unit.rows, run.line_file(), run.elf.context.run);
    }
}

// LineRows::file_1_first: the registers as every sequence starts, file 1
// included.
void start_sequence_afresh(ProgramRun& run) {
    run.regs.address = 0;
    run.regs.line = 1;
    run.regs.is_stmt = run.unit.header.default_is_stmt != 0;
    run.op_index = 0;
    run.unit.current_file = file_slot(run.unit.header, initial_file_number);
    run.sequence_has_row = false;
    run.sequence_discarded = false;
}

// LineRows::file_1_first: the row of the end of a sequence marks the first
// byte after its code and belongs to no line: it is not recorded. The
// group's rows are written out under the current file's line, and the
// registers start afresh.
void end_sequence_afresh(ProgramRun& run) {
    ensure_current_file_line(run);
    write_out(run);
    start_sequence_afresh(run);
}

// LineRows::file_1_first: rows recorded so far belong to the file that was
// current, file 1 before the first DW_LNS_set_file.
void change_file_after_rows(ProgramRun& run, std::uint32_t file_number) {
    if (rows_pending(run)) {
        ensure_current_file_line(run);
        write_out(run);
    }
    run.unit.current_file = file_slot(run.unit.header, file_number);
    write_current_file_line(run);
    run.regs.file_line_written = true;
}

// Advances by `operations` operations: the address moves by
// minimum_instruction_length for every maximum_operations_per_instruction
// of them, op_index keeps the rest. With one operation per instruction (the
// only case a fixed header knows) that is minimum_instruction_length each.
void advance_operations(ProgramRun& run, std::uint32_t operations) {
    const line_unit_header& header = run.unit.header;
    const std::uint64_t total = std::uint64_t{run.op_index} + operations;
    const std::uint32_t per_instruction = header.maximum_operations_per_instruction;
    run.regs.address += static_cast<std::uint32_t>(header.minimum_instruction_length * (total / per_instruction));
    run.op_index = static_cast<std::uint32_t>(total % per_instruction);
}

// LineRows::kept_for_first_file: the end of a sequence resets the line.
void end_sequence(ProgramRun& run) {
    run.regs.line = 1;  // address, current file and the written flag stay
    if (!run.regs.file_line_written) {
        write_current_file_line(run);
        run.regs.file_line_written = true;
    }
    write_out(run);
}

// LineRows::kept_for_first_file: rows collected before the first file line
// of the run stay in the slots and come out later under the new file's line.
void change_file(ProgramRun& run, std::uint32_t file_number) {
    if (rows_pending(run) && run.regs.file_line_written) write_out(run);
    run.unit.current_file = file_number - 1;
    write_current_file_line(run);
    run.regs.file_line_written = true;
}

// DW_LNE_set_address (SetAddress::info_address_size): the register's
// low-order bytes, as many as the address has (at most four), take the
// address's big-endian value; with an address_size of 1 or 2 the other
// bytes stay. An address wider than four bytes keeps its last four. The
// address must lie inside the opcode's own bytes, else (and with an
// address_size of 0) the register stays.
void set_address_of_info_size(ProgramRun& run, ByteCursor operands) {
    const std::uint64_t size = run.elf.file.address_size;
    if (size == 0 || !operands.has(size)) return;
    std::uint64_t value = 0;
    for (std::uint32_t i = 0; i < size; ++i) value = (value << 8) | operands.u8();
    if (size >= 4) {
        run.regs.address = static_cast<std::uint32_t>(value);
    } else {
        const std::uint32_t mask = (std::uint32_t{1} << (8 * size)) - 1;
        run.regs.address = (run.regs.address & ~mask) | (static_cast<std::uint32_t>(value) & mask);
    }
}

// DW_LNE_set_address (SetAddress::header_or_operand): the address has the
// size that a version 5 header states, else as many bytes as the opcode
// holds after its sub-opcode, in the file's byte order, and the register
// takes its value whatever its size (an address of more than four bytes
// keeps its low four); op_index starts again at 0.
void set_address_of_header_size(ProgramRun& run, ByteCursor operands) {
    run.op_index = 0;
    const std::uint64_t size = run.unit.header.address_size != 0 ? run.unit.header.address_size : operands.remaining();
    if (size > 8 || size == 0 || !operands.has(size)) return;
    run.regs.address = static_cast<std::uint32_t>(operands.number(static_cast<std::size_t>(size)));
}

void set_address(ProgramRun& run, ByteCursor operands) {
    switch (run.rules.set_address) {
        case SetAddress::info_address_size: return set_address_of_info_size(run, operands);
        case SetAddress::header_or_operand: return set_address_of_header_size(run, operands);
    }
}

void end_sequence_by_rules(ProgramRun& run) {
    switch (run.rules.rows) {
        case LineRows::kept_for_first_file: return end_sequence(run);
        case LineRows::file_1_first: return end_sequence_afresh(run);
    }
}

void set_file_by_rules(ProgramRun& run, std::uint32_t file_number) {
    switch (run.rules.rows) {
        case LineRows::kept_for_first_file: return change_file(run, file_number);
        case LineRows::file_1_first: return change_file_after_rows(run, file_number);
    }
}

// DW_LNE_define_file adds its file to the unit's file table, as DWARF
// defines, so that a later DW_LNS_set_file can name it. The name must end
// inside the opcode's bytes.
void define_file(ProgramRun& run, ByteCursor operands) {
    std::string_view name = operands.c_string();
    if (!operands.failed()) add_line_file(run.unit.files, name);
}

// An extended opcode: an unsigned LEB128 length n, then n bytes, the first of
// them the sub-opcode. A length of 0 holds no sub-opcode and does nothing.
bool run_extended(ProgramRun& run, ByteCursor& program) {
    const std::uint32_t length = read_uleb128(program);
    if (program.failed()) return false;
    run.show_hex("length", length);
    if (length == 0) return true;
    if (!program.has(length)) return false;
    ByteCursor op = program.sub(length);
    const std::uint8_t sub_opcode = op.u8();
    if (run.tracing) {
        run.show([&](char* p) {
            char* named = run.elf.rules.later_names_traced ? put_later_extended_opcode(p, sub_opcode) : nullptr;
            return named ? named : put_extended_opcode(p, sub_opcode);
        });
        for (ByteCursor shown = op; !shown.at_end() && !run.line->full();) run.show_hex("sub", shown.u8());
    }
    switch (sub_opcode) {
        case DW_LNE_end_sequence: end_sequence_by_rules(run); break;
        case DW_LNE_set_address: set_address(run, op); break;
        case DW_LNE_define_file: define_file(run, op); break;
        default: break;  // DW_LNE_set_discriminator and unknown ones: passed over
    }
    return true;
}

// The operand texts of the two opcodes that make most rows: "dl(%d)
// line(%d) da(0x%X) adr(0x%X) " and "Lines(%d) Address(0x%X) ".
void show_special_row(ProgramRun& run, const special_advance& step) {
    run.show([&](char* p) {
        p = put_text(p, "dl(");
        p = put_decimal(p, step.line);
        p = put_text(p, ") line(");
        p = put_decimal(p, as_signed(run.regs.line));
        p = put_text(p, ") ");
        p = put_hex_operand(p, "da", step.address);
        return put_hex_operand(p, "adr", run.regs.address);
    });
}

void show_copied_row(ProgramRun& run) {
    run.show([&](char* p) {
        p = put_text(p, "Lines(");
        p = put_decimal(p, as_signed(run.regs.line));
        p = put_text(p, ") ");
        return put_hex_operand(p, "Address", run.regs.address);
    });
}

// "label(0x%x) adr(0x%X) ": an address advance with the new address.
void show_address_advance(ProgramRun& run, std::string_view label, std::uint32_t advance) {
    run.show([&](char* p) {
        p = put_text(p, label);
        p = put_text(p, "(0x");
        p = put_lower_hex(p, advance);
        p = put_text(p, ") ");
        return put_hex_operand(p, "adr", run.regs.address);
    });
}

void run_special(ProgramRun& run, std::uint8_t opcode) {
    special_advance step = run.specials[opcode];
    run.regs.line += static_cast<std::uint32_t>(step.line);
    if (run.several_operations) {
        const std::uint32_t before = run.regs.address;
        advance_operations(run, step.operations);
        step.address = run.regs.address - before;
    } else {  // worked out in advance
        run.regs.address += step.address;
    }
    record_row(run);
    show_special_row(run, step);
}

// The standard opcodes, each acting by its meaning whatever operand count
// the header declares for it. False when its operand runs past the unit.

bool copy_row(ProgramRun& run, ByteCursor&) {
    record_row(run);
    show_copied_row(run);
    return true;
}

bool advance_pc(ProgramRun& run, ByteCursor& program) {
    const std::uint32_t n = read_uleb128(program);
    if (program.failed()) return false;
    advance_operations(run, n);
    show_address_advance(run, "pc", n);
    return true;
}

bool advance_line(ProgramRun& run, ByteCursor& program) {
    const std::int32_t n = read_sleb128(program);
    if (program.failed()) return false;
    run.regs.line += static_cast<std::uint32_t>(n);
    run.show([&](char* p) {
        p = put_text(p, "op(");
        p = put_decimal(p, n);
        p = put_text(p, ") line(");
        p = put_decimal(p, as_signed(run.regs.line));
        return put_text(p, ") ");
    });
    return true;
}

bool set_file(ProgramRun& run, ByteCursor& program) {
    const std::uint32_t n = read_uleb128(program);
    if (program.failed()) return false;
    set_file_by_rules(run, n);
    run.show_hex("op", n);
    return true;
}

// DW_LNS_set_column and DW_LNS_set_isa: an operand shown, no register kept.
bool pass_over_operand(ProgramRun& run, ByteCursor& program) {
    const std::uint32_t n = read_uleb128(program);
    if (program.failed()) return false;
    run.show_hex("op", n);
    return true;
}

// Advances the address as special opcode 255 would, as DWARF defines; the
// line stays and no row is recorded.
bool const_add_pc(ProgramRun& run, ByteCursor&) {
    line_registers& regs = run.regs;
    const std::uint32_t before = regs.address;
    if (run.several_operations)
        advance_operations(run, run.specials[255].operations);
    else
        regs.address += run.specials[255].address;
    if (run.rules.const_add_pc_shown) {
        run.show([&](char* p) {
            p = put_hex_operand(p, "da", regs.address - before);
            return put_hex_operand(p, "adr", regs.address);
        });
    }
    return true;
}

// Its operand is a 2-byte number in the file's byte order, not scaled.
bool fixed_advance_pc(ProgramRun& run, ByteCursor& program) {
    const std::uint32_t n = program.u16();
    if (program.failed()) return false;
    run.regs.address += n;
    run.op_index = 0;
    show_address_advance(run, "fix", n);
    return true;
}

// Opcodes 1 to 12 (DW_LNS_set_isa, DWARF 3), by their meaning;
// LineRules::last_known_standard says how many of them are run here.
bool run_standard(ProgramRun& run, ByteCursor& program, std::uint8_t opcode) {
    switch (opcode) {
        case DW_LNS_copy: return copy_row(run, program);
        case DW_LNS_advance_pc: return advance_pc(run, program);
        case DW_LNS_advance_line: return advance_line(run, program);
        case DW_LNS_set_file: return set_file(run, program);
        case DW_LNS_set_column:
        case DW_LNS_set_isa: return pass_over_operand(run, program);
        case DW_LNS_const_add_pc: return const_add_pc(run, program);
        case DW_LNS_fixed_advance_pc: return fixed_advance_pc(run, program);
        case DW_LNS_negate_stmt:  // is_stmt counts where a line's records are where a debugger stops
            run.regs.is_stmt = !run.regs.is_stmt;
            return true;
        default: return true;  // set_basic_block, set_prologue_end, set_epilogue_begin
    }
}

// A standard opcode of 10 or more that the unit's opcode_base declares:
// passed over by its declared number of unsigned LEB128 operands.
bool run_declared_standard(ProgramRun& run, ByteCursor& program, std::uint8_t opcode) {
    const std::uint8_t operands = run.unit.header.standard_opcode_lengths[opcode];
    for (std::uint8_t i = 0; i < operands; ++i) {
        const std::uint32_t n = read_uleb128(program);
        if (program.failed()) return false;
        run.show_hex("op", n);
    }
    return true;
}

void trace_opcode(ProgramRun& run) { trace_line(run.elf.context.run, &run.line_file(), run.line->finish()); }

// The name of the first byte of an opcode.
char* put_opcode_name(const ProgramRun& run, char* p, std::uint8_t opcode, unsigned first_special) {
    if (opcode == DW_LNS_extended_op) return put_standard_opcode(p, opcode);
    if (opcode >= first_special) return put_special_opcode(p, opcode);
    if (opcode <= run.rules.last_known_standard) {
        char* named = run.elf.rules.later_names_traced ? put_later_standard_opcode(p, opcode) : nullptr;
        return named ? named : put_standard_opcode(p, opcode);
    }
    return put_declared_standard_opcode(p, opcode);
}

}  // namespace

special_advance special_opcode_advance(std::uint8_t opcode, const line_unit_header& header) {
    if (header.line_range == 0) return {};
    const int adjusted = static_cast<int>(opcode) - static_cast<int>(header.opcode_base);
    const int range = header.line_range;
    return {adjusted % range - 1, static_cast<std::uint32_t>(adjusted / range * 2), 0};
}

special_advance header_special_opcode_advance(std::uint8_t opcode, const line_unit_header& header) {
    if (header.line_range == 0 || opcode < header.opcode_base) return {};
    const std::uint32_t adjusted = static_cast<std::uint32_t>(opcode - header.opcode_base);
    const std::uint32_t operations = adjusted / header.line_range;
    const std::int32_t line = header.line_base + static_cast<std::int32_t>(adjusted % header.line_range);
    const std::uint32_t address = header.maximum_operations_per_instruction == 1
                                      ? operations * header.minimum_instruction_length
                                      : 0;  // depends on op_index; worked out row by row
    return {line, address, operations};
}

namespace {

// The advance of every special opcode under the unit's header, worked out
// once per unit.
void work_out_specials(ProgramRun& run) {
    const line_unit_header& header = run.unit.header;
    for (unsigned opcode = 0; opcode < run.specials.size(); ++opcode) {
        const auto code = static_cast<std::uint8_t>(opcode);
        switch (run.rules.specials) {
            case SpecialOpcodes::fixed_steps: run.specials[opcode] = special_opcode_advance(code, header); break;
            case SpecialOpcodes::from_header: run.specials[opcode] = header_special_opcode_advance(code, header); break;
        }
    }
}

// Runs one opcode; false when it runs past the unit.
// Special opcodes, most of a program, first: first_special is at least 1,
// above DW_LNS_extended_op.
bool run_opcode(ProgramRun& run, ByteCursor& program, std::uint8_t opcode, unsigned first_special) {
    if (opcode >= first_special) {
        run_special(run, opcode);
        return true;
    }
    if (opcode == DW_LNS_extended_op) return run_extended(run, program);
    if (opcode <= run.rules.last_known_standard) return run_standard(run, program, opcode);
    return run_declared_standard(run, program, opcode);
}

}  // namespace

PassEnd run_line_program(const ElfState& elf, LineUnitState& unit, LineSlots& slots, ByteCursor program) {
    ProgramRun run{elf, elf.rules.lines, unit, slots, line_registers{}, elf.context.run.tracing(), 0,
                   unit.header.maximum_operations_per_instruction != 1, 0, false, false, nullptr, {}};
    if (run.tracing) run.line = std::make_unique<OpcodeLine>();
    work_out_specials(run);
    // Rows of an earlier unit's unfinished group are never written.
    clear_line_rows(unit.rows);
    if (run.rules.rows == LineRows::file_1_first) start_sequence_afresh(run);
    // Opcodes below opcode_base are standard, the rest special; with the
    // usual opcode_base of 10 that is 1 to 9 and 10 to 255.
    const unsigned first_special = unit.header.opcode_base == 0 ? 1u : unit.header.opcode_base;
    while (!program.at_end()) {
        const std::uint8_t opcode = program.u8();
        if (run.tracing) {
            run.line->clear();
            run.show([&](char* p) { return put_opcode_name(run, p, opcode, first_special); });
        }
        // An extended opcode whose length runs past the unit stops without
        // failing the cursor.
        if (!run_opcode(run, program, opcode, first_special)) return PassEnd::stopped(program, StopCause::past_end);
        if (run.tracing) trace_opcode(run);
        if (unit.hand_off) unit.hand_off->between_steps();
    }
    return PassEnd::done();
}

}  // namespace kestrix::elf
