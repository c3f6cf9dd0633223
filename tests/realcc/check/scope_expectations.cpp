#include "scope_expectations.h"

#include "cxx_dwarf.h"
#include "dwarf_tree.h"

#include <set>
#include <sstream>

namespace realcc {

namespace {

// The machines of the modules, whose registers the symbol file names
// "R<number>" by their DWARF number: MIPS, PowerPC, ARM, SH and RISC-V.
bool names_registers_by_number(int elf_machine) {
    constexpr int em_mips = 8, em_ppc = 20, em_arm = 40, em_sh = 42, em_riscv = 243;
    return elf_machine == em_mips || elf_machine == em_ppc || elf_machine == em_arm || elf_machine == em_sh ||
           elf_machine == em_riscv;
}

// One operation as llvm-dwarfdump shows it: "DW_OP_breg7 R7+8" gives the
// name, the number in the name (7) and the signed offset at the end (8).
struct Operation {
    std::string name;
    int number = -1;                     // of DW_OP_reg<n> and DW_OP_breg<n>
    std::optional<std::int64_t> offset;  // of DW_OP_breg<n> and DW_OP_fbreg
};

std::optional<std::int64_t> last_signed_number(const std::string& text) {
    const std::size_t sign = text.find_last_of("+- ");
    if (sign == std::string::npos || sign + 1 >= text.size()) return std::nullopt;
    try {
        std::size_t used = 0;
        const std::int64_t magnitude = std::stoll(text.substr(sign + 1), &used, 0);
        if (used != text.size() - sign - 1) return std::nullopt;
        return text[sign] == '-' ? -magnitude : magnitude;
    } catch (...) {
        return std::nullopt;
    }
}

Operation parse_operation(const std::string& text) {
    Operation op;
    std::istringstream in(text);
    in >> op.name;
    for (const char* prefix : {"DW_OP_breg", "DW_OP_reg"}) {
        const std::string p = prefix;
        if (op.name.rfind(p, 0) == 0 && op.name.size() > p.size() && op.name[p.size()] != 'x') {
            try {
                op.number = std::stoi(op.name.substr(p.size()));
            } catch (...) {
                op.number = -1;
            }
            if (p == "DW_OP_breg") op.offset = last_signed_number(text);
            return op;
        }
    }
    if (op.name == "DW_OP_fbreg") op.offset = last_signed_number(text);
    return op;
}

std::string register_text(int number) {
    std::string text = "R";
    text += std::to_string(number);
    return text;
}

std::string relative_text(std::int64_t offset, int number) {
    std::string text = "@(.";
    text += std::to_string(offset);
    text += '+';
    text += register_text(number);
    text += ')';
    return text;
}

// A variable in a register ("R5"), at an offset from one ("@(.8+R13)"), or
// at an offset from a frame base that is one register: what a debugger
// reads it through.
std::optional<std::string> expected_register_text(const Die& variable, const Die& function, int elf_machine) {
    if (!names_registers_by_number(elf_machine)) return std::nullopt;
    const auto location = single_operation(variable, "DW_AT_location");
    if (!location) return std::nullopt;
    const Operation op = parse_operation(*location);
    if (op.name.rfind("DW_OP_reg", 0) == 0 && op.number >= 0 && op.number <= 31) return register_text(op.number);
    if (op.name.rfind("DW_OP_breg", 0) == 0 && op.number >= 0 && op.number <= 31 && op.offset)
        return relative_text(*op.offset, op.number);
    if (op.name != "DW_OP_fbreg" || !op.offset) return std::nullopt;
    const auto frame_base = single_operation(function, "DW_AT_frame_base");
    if (!frame_base) return std::nullopt;
    const Operation base = parse_operation(*frame_base);
    if (base.number < 0 || base.number > 31) return std::nullopt;
    // The frame base is the register's value (DW_OP_reg<n>) or the
    // register plus nothing (DW_OP_breg<n> 0); with any other offset the
    // text's offset is open, and not checked.
    if (base.name.rfind("DW_OP_reg", 0) == 0) return relative_text(*op.offset, base.number);
    if (base.name.rfind("DW_OP_breg", 0) == 0 && base.offset == 0) return relative_text(*op.offset, base.number);
    return std::nullopt;
}

bool is_variable(const std::string& tag) { return tag == "DW_TAG_variable" || tag == "DW_TAG_formal_parameter"; }

// Longest chain of typedefs and qualifiers followed to a pointer; more is
// a loop.
constexpr int max_qualifier_chain = 64;

// A pointer, a reference or an rvalue reference, through typedefs and
// qualifiers ("Motor *const", C++'s `this` as GCC describes it).
bool is_pointer_type(const DwarfDump& dump, std::optional<std::uint64_t> type) {
    for (int step = 0; type && step < max_qualifier_chain; ++step) {
        const Die* die = dump.at(*type);
        if (!die) return false;
        const std::string& tag = die->tag;
        if (tag == "DW_TAG_pointer_type" || tag == "DW_TAG_reference_type" || tag == "DW_TAG_rvalue_reference_type")
            return true;
        if (tag != "DW_TAG_typedef" && tag != "DW_TAG_const_type" && tag != "DW_TAG_volatile_type" &&
            tag != "DW_TAG_restrict_type" && tag != "DW_TAG_atomic_type")
            return false;
        type = die->reference("DW_AT_type");
    }
    return false;
}

// An out-of-line function with code, or nothing.
std::optional<CodeSpan> function_code(const DwarfDump& dump, const Die& function) {
    if (function.tag != "DW_TAG_subprogram" || function.attribute("DW_AT_declaration")) return std::nullopt;
    return code_span(function, address_size_of(dump, function));
}

class ScopeWalk {
public:
    ScopeWalk(const DwarfDump& dump, int elf_machine)
        : dump_(dump), elf_machine_(elf_machine), repeated_(repeated_functions(dump)) {}

    ScopeExpectations run() {
        for (const Die& die : dump_.dies) {
            if (die.tag == "DW_TAG_compile_unit" && die.depth == 0)
                unit(die);
            else if (die.tag == "DW_TAG_subprogram")
                function(die);
            else if (die.tag == "DW_TAG_label")
                label(die);
            else if (is_variable(die.tag))
                variable(die);
        }
        return std::move(out_);
    }

private:
    // [fstart, fend) of a unit: its code, or 0..0 without code.
    CodeSpan unit_span(const Die& unit) const {
        return code_span(unit, address_size_of(dump_, unit)).value_or(CodeSpan{});
    }

    void unit(const Die& die) {
        const CodeSpan span = unit_span(die);
        out_.scopes.push_back({ExpectedScope::Kind::unit, die.offset, unit_names(die), 0, span.low, span.high});
        out_.accountable.push_back({Accountable::Kind::unit, die.offset, unit_names(die), 0, 0});
    }

    void function(const Die& die) {
        if (repeated_.count(die.offset)) return;
        const auto code = function_code(dump_, die);
        const auto name = qualified_name(dump_, die);
        if (code && !name) {
            // Named by its linkage name only (Clang's _GLOBAL__sub_I_<unit>,
            // which runs a unit's constructors): a record of that name is
            // no invention, but none is called for.
            if (auto linkage = die.text("DW_AT_linkage_name"))
                out_.accountable.push_back({Accountable::Kind::placed, die.offset, {*linkage}, code->entry, 0});
        }
        if (!code || !name) return;
        out_.accountable.push_back({Accountable::Kind::placed, die.offset, {*name}, code->entry, 0});
        if (die.attribute("DW_AT_ranges")) out_.entries.push_back({die.offset, *name, code->entry});
        if (!external_through_origin(dump_, die)) {
            const CodeSpan unit = unit_span(unit_entry_of(dump_, die));
            out_.scopes.push_back(
                {ExpectedScope::Kind::static_function, die.offset, {*name}, code->entry, unit.low, unit.high});
        }
    }

    void label(const Die& die) {
        const auto low = die.number("DW_AT_low_pc");
        const auto name = die.text("DW_AT_name");
        if (!low || !name || discarded_address(*low, address_size_of(dump_, die))) return;
        out_.accountable.push_back({Accountable::Kind::placed, die.offset, {*name}, *low, 0});
    }

    void variable(const Die& die) {
        if (!has_location(die)) return;  // optimised away, a constant only, or a declaration
        const Die* holder = holder_of(dump_, die);
        // An object of the program has its qualified name, a local its own.
        const auto name = holder && is_unit(holder->tag) ? qualified_name(dump_, die) : name_through_origin(dump_, die);
        if (!name || !holder || holder->tag == "DW_TAG_inlined_subroutine") return;
        const auto address = leading_address(dump_, die);
        if (address && discarded_address(*address, address_size_of(dump_, die))) return;
        if (is_unit(holder->tag)) {
            if (!address) return;
            out_.accountable.push_back({Accountable::Kind::placed, die.offset, {*name}, *address, 0});
            if (!external_through_origin(dump_, die)) {
                const CodeSpan unit = unit_span(*holder);
                out_.scopes.push_back(
                    {ExpectedScope::Kind::file_static, die.offset, {*name}, *address, unit.low, unit.high});
            }
            return;
        }
        if (repeated_.count(holder->offset)) return;
        const auto code = function_code(dump_, *holder);
        if (!code) {
            // A static local of a function without code of its own (every
            // call inlined) still has its place; anything else of such a
            // function is nowhere.
            if (address) out_.accountable.push_back({Accountable::Kind::placed, die.offset, {*name}, *address, 0});
            return;
        }
        if (address)
            out_.accountable.push_back({Accountable::Kind::placed, die.offset, {*name}, *address, 0});
        else
            out_.accountable.push_back({Accountable::Kind::local, die.offset, {*name}, 0, code->entry});
        ExpectedLocal local;
        local.die = die.offset;
        local.name = *name;
        local.function = qualified_name(dump_, *holder).value_or("?");
        local.fstart = code->entry;
        local.fend = code->high;
        local.pointer = is_pointer_type(dump_, type_through_origin(dump_, die));
        if (!address) local.regn = expected_register_text(die, *holder, elf_machine_);
        out_.locals.push_back(std::move(local));
    }

    const DwarfDump& dump_;
    int elf_machine_;
    std::set<std::uint64_t> repeated_;  // repeated_functions
    ScopeExpectations out_;
};

}  // namespace

std::vector<std::string> unit_names(const Die& unit) {
    const std::string name = unit.text("DW_AT_name").value_or("");
    std::vector<std::string> names{name};
    const std::size_t cut = name.find_last_of("/\\:");
    if (cut != std::string::npos && cut + 1 < name.size()) names.push_back(name.substr(cut + 1));
    return names;
}

ScopeExpectations derive_scope_expectations(const DwarfDump& dump, int elf_machine) {
    return ScopeWalk(dump, elf_machine).run();
}

}  // namespace realcc
