#include "elf/line_program.h"

#include <array>
#include <cstdarg>

#include "driver/trace.h"
#include "elf/dwarf_codes.h"
#include "elf/format_text.h"
#include "elf/leb128.h"
#include "elf/line_opcode_names.h"
#include "output/output_files.h"

namespace kestrix {

namespace {

// Longest trace text of one opcode; the rest of a long operand list is
// passed over without being shown.
constexpr std::size_t opcode_text_limit = 1023;

struct ProgramRun {
    ElfState& elf;
    LineUnitState& unit;
    LineSlots& slots;
    line_registers regs;
    bool tracing = false;
    std::string text;  // the current opcode's trace text, built only while tracing
    std::string line;  // the trace line of the opcode
    // The advance of every special opcode under this unit's header, worked
    // out once rather than divided out row by row.
    std::array<special_advance, 256> specials{};

    OutStream& line_file() { return elf.context.files.line_file; }

    // Appends to the trace text, until it reaches its limit. Called only
    // while tracing.
    void show(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        if (text.size() >= opcode_text_limit) return;
        va_list args;
        va_start(args, fmt);
        text += format_text_va(fmt, args);
        va_end(args);
    }
};

int as_signed(std::uint32_t value) { return static_cast<int>(static_cast<std::int32_t>(value)); }

void write_current_file_line(ProgramRun& run) {
    write_file_line(run.line_file(), line_file_name(run.unit.files, run.unit.current_file));
}

void end_sequence(ProgramRun& run) {
    run.regs.line = 1;  // address, current file and the written flag stay
    if (!run.regs.file_line_written) {
        write_current_file_line(run);
        run.regs.file_line_written = true;
    }
    flush_line_slots(run.slots, run.line_file(), run.elf.context.run);
}

// Rows collected before the first file line of the run stay in the slots and
// come out later under the new file's line.
void change_file(ProgramRun& run, std::uint32_t file_number) {
    if (line_slots_pending(run.slots) && run.regs.file_line_written)
        flush_line_slots(run.slots, run.line_file(), run.elf.context.run);
    run.unit.current_file = file_number - 1;
    write_current_file_line(run);
    run.regs.file_line_written = true;
}

// DW_LNE_set_address: the register's low-order bytes, as many as the address
// has (at most four), take the address's big-endian value; with an
// address_size of 1 or 2 the other bytes stay. An address wider than four
// bytes keeps its last four. The address must lie inside the opcode's own
// bytes, else (and with an address_size of 0) the register stays.
void set_address(ProgramRun& run, ByteCursor operands) {
    const std::uint32_t size = run.elf.address_size;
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
    if (run.tracing) run.show("length(0x%X) ", length);
    if (length == 0) return true;
    if (!program.has(length)) return false;
    ByteCursor op = program.sub(length);
    const std::uint8_t sub_opcode = op.u8();
    if (run.tracing) {
        name_extended_opcode(run.text, sub_opcode);
        for (ByteCursor shown = op; !shown.at_end() && run.text.size() < opcode_text_limit;)
            run.show("sub(0x%X) ", shown.u8());
    }
    switch (sub_opcode) {
        case DW_LNE_end_sequence: end_sequence(run); break;
        case DW_LNE_set_address: set_address(run, op); break;
        case DW_LNE_define_file: define_file(run, op); break;
        default: break;
    }
    return true;
}

// The operand texts of the two opcodes that make most rows, built without
// printf: "dl(%d) line(%d) da(0x%X) adr(0x%X) " and "Lines(%d)
// Address(0x%X) ". Both are far shorter than the text's limit.
void show_special_row(ProgramRun& run, const special_advance& step) {
    std::string& text = run.text;
    text += "dl(";
    append_decimal(text, step.line);
    text += ") line(";
    append_decimal(text, as_signed(run.regs.line));
    text += ") da(0x";
    append_hex(text, step.address, 1);
    text += ") adr(0x";
    append_hex(text, run.regs.address, 1);
    text += ") ";
}

void show_copied_row(ProgramRun& run) {
    std::string& text = run.text;
    text += "Lines(";
    append_decimal(text, as_signed(run.regs.line));
    text += ") Address(0x";
    append_hex(text, run.regs.address, 1);
    text += ") ";
}

void record_row(ProgramRun& run) { record_line_slot(run.slots, run.regs.line, run.regs.address); }

void run_special(ProgramRun& run, std::uint8_t opcode) {
    const special_advance step = run.specials[opcode];
    run.regs.line += static_cast<std::uint32_t>(step.line);
    run.regs.address += step.address;
    record_row(run);
    if (run.tracing) show_special_row(run, step);
}

// Standard opcodes 1 to 9 act by their DWARF 2 meaning whatever lengths the
// header declares for them.
bool run_standard(ProgramRun& run, ByteCursor& program, std::uint8_t opcode) {
    line_registers& regs = run.regs;
    switch (opcode) {
        case DW_LNS_copy:
            record_row(run);
            if (run.tracing) show_copied_row(run);
            return true;
        case DW_LNS_advance_pc: {
            const std::uint32_t n = read_uleb128(program);
            if (program.failed()) return false;
            regs.address += n * run.unit.header.minimum_instruction_length;
            if (run.tracing) run.show("pc(0x%x) adr(0x%X) ", n, regs.address);
            return true;
        }
        case DW_LNS_advance_line: {
            const std::int32_t n = read_sleb128(program);
            if (program.failed()) return false;
            regs.line += static_cast<std::uint32_t>(n);
            if (run.tracing) run.show("op(%d) line(%d) ", n, as_signed(regs.line));
            return true;
        }
        case DW_LNS_set_file: {
            const std::uint32_t n = read_uleb128(program);
            if (program.failed()) return false;
            change_file(run, n);
            if (run.tracing) run.show("op(0x%X) ", n);
            return true;
        }
        case DW_LNS_set_column: {
            const std::uint32_t n = read_uleb128(program);
            if (program.failed()) return false;
            if (run.tracing) run.show("op(0x%X) ", n);
            return true;
        }
        case DW_LNS_const_add_pc:
            // Advances the address as special opcode 255 would, as DWARF
            // defines; the line stays and no row is recorded.
            regs.address += run.specials[255].address;
            return true;
        case DW_LNS_fixed_advance_pc: {
            const std::uint32_t n = program.be16();
            if (program.failed()) return false;
            regs.address += n;  // not scaled
            if (run.tracing) run.show("fix(0x%x) adr(0x%X) ", n, regs.address);
            return true;
        }
        default:  // DW_LNS_negate_stmt, DW_LNS_set_basic_block
            return true;
    }
}

// A standard opcode of 10 or more that the unit's opcode_base declares:
// passed over by its declared number of unsigned LEB128 operands.
bool run_declared_standard(ProgramRun& run, ByteCursor& program, std::uint8_t opcode) {
    const std::uint8_t operands = run.unit.header.standard_opcode_lengths[opcode];
    for (std::uint8_t i = 0; i < operands; ++i) {
        const std::uint32_t n = read_uleb128(program);
        if (program.failed()) return false;
        if (run.tracing) run.show("op(0x%X) ", n);
    }
    return true;
}

// "/ %s\n" with the opcode's trace text, built in a line kept from opcode
// to opcode.
void trace_opcode(ProgramRun& run) {
    if (run.text.size() > opcode_text_limit) run.text.resize(opcode_text_limit);
    run.line.assign("/ ");
    run.line += run.text;
    run.line += '\n';
    trace_line(run.elf.context.run, &run.line_file(), run.line);
}

}  // namespace

special_advance special_opcode_advance(std::uint8_t opcode, const line_unit_header& header) {
    if (header.line_range == 0) return {};
    const int adjusted = static_cast<int>(opcode) - static_cast<int>(header.opcode_base);
    const int range = header.line_range;
    return {adjusted % range - 1, static_cast<std::uint32_t>(adjusted / range * 2)};
}

PassEnd run_line_program(ElfState& elf, LineUnitState& unit, LineSlots& slots, ByteCursor program) {
    ProgramRun run{elf, unit, slots, line_registers{}, elf.context.run.tracing(), std::string{}, std::string{}, {}};
    for (unsigned opcode = 0; opcode < run.specials.size(); ++opcode)
        run.specials[opcode] = special_opcode_advance(static_cast<std::uint8_t>(opcode), unit.header);
    // Opcodes below opcode_base are standard, the rest special; with the
    // usual opcode_base of 10 that is 1 to 9 and 10 to 255.
    const unsigned first_special = unit.header.opcode_base == 0 ? 1u : unit.header.opcode_base;
    while (!program.at_end()) {
        const std::uint8_t opcode = program.u8();
        run.text.clear();
        bool read = true;
        if (opcode == DW_LNS_extended_op) {
            if (run.tracing) name_standard_opcode(run.text, opcode);
            read = run_extended(run, program);
        } else if (opcode >= first_special) {
            if (run.tracing) name_special_opcode(run.text, opcode);
            run_special(run, opcode);
        } else if (opcode <= DW_LNS_fixed_advance_pc) {
            if (run.tracing) name_standard_opcode(run.text, opcode);
            read = run_standard(run, program, opcode);
        } else {
            if (run.tracing) name_declared_standard_opcode(run.text, opcode);
            read = run_declared_standard(run, program, opcode);
        }
        // An extended opcode whose length runs past the unit stops without
        // failing the cursor.
        if (!read) return PassEnd::stopped(program, StopCause::past_end);
        if (run.tracing) trace_opcode(run);
    }
    return PassEnd::done();
}

}  // namespace kestrix
