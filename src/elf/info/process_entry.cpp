#include <algorithm>
#include <vector>

#include "driver/trace.h"
#include "elf/dwarf/dwarf_codes.h"
#include "elf/dwarf/dwarf_names.h"
#include "elf/info/info_walk.h"
#include "elf/dwarf/leb128.h"
#include "output/char_digits.h"

namespace kestrix::elf {

namespace {

// Trace lines of attributes hold at most 1023 characters with their line
// end; longer ones are cut.
constexpr std::size_t max_attribute_line = 1022;

// Block bytes are looked at through a copy of this size padded with zeros,
// so an operation whose operands run past its block reads zeros.
constexpr std::size_t block_view_size = 1024;

// The first 32 bits of the value as this program's (little-endian) host
// holds it: integers are the integer, blocks their first bytes.
std::uint32_t first_word(const ElfState& elf, bool block_form, const FormValue& value) {
    // A block form's number is its first bytes (a block form the reading
    // does not know reads none: 0).
    if (!block_form) return static_cast<std::uint32_t>(value.number);
    std::uint32_t word = 0;
    ByteCursor block = cursor_over(elf.context.input, value.block_pos, value.block_len);
    for (unsigned i = 0; i < 4 && !block.at_end(); ++i) word |= std::uint32_t{block.u8()} << (8 * i);
    return word;
}

// Copies the block into the view. Only the bytes that the previous block
// left behind are cleared, not the whole view.
void load_block_view(InfoWalk& walk, const FormValue& value) {
    std::vector<std::uint8_t>& bytes = walk.scratch.block_view;
    if (bytes.size() != block_view_size) bytes.assign(block_view_size, 0);
    ByteCursor block =
        cursor_over(walk.elf.context.input, value.block_pos, std::min<std::size_t>(value.block_len, block_view_size));
    const std::size_t length = block.remaining();
    const std::string_view copied = block.bytes(length);
    std::copy(copied.begin(), copied.end(), bytes.begin());
    if (length < walk.scratch.block_view_used)
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(length),
                  bytes.begin() + static_cast<std::ptrdiff_t>(walk.scratch.block_view_used), 0);
    walk.scratch.block_view_used = length;
}

// The copy lives in the walk, not on the stack: process_entry recurses. A
// null `text` builds no trace text.
void decode_first_operation(InfoWalk& walk, const FormValue& value, Attribute& attr, std::string* text) {
    load_block_view(walk, value);
    const std::vector<std::uint8_t>& bytes = walk.scratch.block_view;
    attr.block_first = bytes[0];
    ByteCursor view = cursor_over(ByteView{bytes.data(), bytes.size()});
    view.set_byte_order(walk.elf.file.byte_order);
    decode_location_op(walk.elf, walk.unit.encoding, view, attr.record, text);
}

// "/ " + attribute + ' ' + form + ' ' + text + ' ' + extra, cut to
// max_attribute_line characters, and the line end: built in place, as every
// attribute of a traced walk has one.
void trace_attribute(InfoWalk& walk, std::uint32_t name, std::uint32_t form, std::string_view text,
                     std::string_view extra) {
    static_assert(2 + 2 * max_code_text + 2 <= max_attribute_line);
    char line[max_attribute_line + 1];
    char* const end = line + max_attribute_line;
    char* p = put_text(line, "/ ");
    p = put_attribute_read(p, name, walk.rules.later_names_traced);
    *p++ = ' ';
    p = put_form_read(p, form, walk.rules.later_names_traced);
    *p++ = ' ';
    p = put_text(p, text.substr(0, static_cast<std::size_t>(end - p)));
    if (p != end) *p++ = ' ';
    p = put_text(p, extra.substr(0, static_cast<std::size_t>(end - p)));
    *p++ = '\n';
    trace_line(walk.run, walk.symbol_file, std::string_view(line, static_cast<std::size_t>(p - line)));
}

// Counts one more reference followed for the current entry; false once
// the entry has followed max_follows_per_entry of them.
bool count_follow(InfoWalk& walk) {
    const auto index = static_cast<std::size_t>(std::clamp(walk.symbol.last_entry, 0, struct_table_size - 1));
    EntryFollows& follows = walk.follow.entry_follows[index];
    const std::vector<struct_symbol_entry>& entries = walk.symbol.table.entries;
    const std::size_t member = index < entries.size() ? entries[index].die_pos : 0;
    if (follows.symbol != walk.symbol.serial || follows.member != member) follows = {walk.symbol.serial, member, 0};
    if (follows.count >= max_follows_per_entry) return false;
    ++follows.count;
    return true;
}

// An entry without a name writes no symbol, so nothing of it is cut.
void report_follow_cut(InfoWalk& walk, SymbolCut cut) {
    if (walk.building_symbol()) report_symbol_cut(walk.run, walk.symbol.cuts_reported, cut, walk.entry(0).name);
}

// Puts one reference on the follow path for as long as it is being
// followed.
class FollowStep {
public:
    FollowStep(FollowGuard& guard, std::uint64_t key) : guard_(guard) {
        guard_.path.push_back(key);
        ++guard_.depth;
    }
    ~FollowStep() {
        --guard_.depth;
        guard_.path.pop_back();
    }
    FollowStep(const FollowStep&) = delete;
    FollowStep& operator=(const FollowStep&) = delete;

private:
    FollowGuard& guard_;
};

}  // namespace

ByteCursor info_cursor(const InfoWalk& walk, std::size_t position) {
    ByteCursor cursor = cursor_over(walk.elf.context.input);
    cursor.window(position, walk.section_end);
    cursor.set_byte_order(walk.elf.file.byte_order);
    return cursor;
}

namespace {

// Starts an entry: a member of the symbol being built gets the next table
// entry (false when it is not written: the entry is passed over; see
// admit_member), and a subprogram met in stored order may start a new
// function scope.
bool open_entry(InfoWalk& walk, std::size_t position, std::uint32_t tag, int depth, EntryFacts& facts) {
    if (tag == DW_TAG_member && walk.building_symbol()) {
        if (!admit_member(walk, position, depth)) return false;
        if (walk.rules.entries.members_always_written) {
            // Written located or not: a union's members, bit fields of
            // DWARF 4 and 5.
            facts.own_entry = walk.symbol.last_entry;
            walk.current().ident = MEMBER;
            walk.current().has_location = 255;
        }
    }
    if (walk.rules.entries.scope_reset_at_subprogram && tag == DW_TAG_subprogram && depth == 0)
        reset_function_scope(walk.unit.scope);
    return true;
}

// The class by which the rules take an attribute of form `form` (the
// declared one, or the one DW_FORM_indirect named): the class in the
// reading's view of the form table. A form the reading does not know read
// nothing; FormRules::unknown_form_keeps_class says whether the class of the
// value left from before stands.
FormClass class_for_rules(const FormRules& forms, std::uint32_t form, const FormValue& value) {
    const FormLayout layout = form_layout(forms, form);
    if (layout.known()) return layout.cls;
    return forms.unknown_form_keeps_class ? value.form_class : FormClass::unknown;
}

// The form the rules act on, its class and the value's first word.
void take_form(const InfoWalk& walk, const DeclaredAttribute& spec, const FormValue& value, Attribute& attr) {
    if (spec.form != DW_FORM_indirect && spec.layout.known()) {
        // The usual case: what the declaration's form is was worked out
        // when the declaration was read.
        attr.form = spec.form;
        attr.form_class = spec.layout.cls;
        attr.number = first_word(walk.elf, spec.block_form, value);
    } else {
        // A DW_FORM_indirect value is read, and acted on, in the form it
        // names; the trace shows the form of the declaration.
        attr.form = spec.form == DW_FORM_indirect ? value.form : spec.form;
        attr.form_class = class_for_rules(walk.rules.forms, attr.form, value);
        attr.number = first_word(walk.elf, is_block_form(attr.form), value);
    }
    attr.byte = static_cast<std::uint8_t>(attr.number);
    attr.data4_is_list = attr.form == DW_FORM_data4 && walk.rules.entries.data4_lists_before_version_4 &&
                         walk.unit.encoding.version <= 3 && (attr.name == DW_AT_location || attr.name == DW_AT_frame_base);
}

// The trace's decoded text of an attribute (`extra`): the first operation of
// an expression, which the rules take from the attribute too, or an
// encoding's name.
void decode_for_rules(InfoWalk& walk, const FormValue& value, bool traced, Attribute& attr, std::string& extra) {
    extra.clear();
    if (attr.form_class == FormClass::block) {
        decode_first_operation(walk, value, attr, traced ? &extra : nullptr);
        // An address given by its index is an address all the same.
        if (attr.block_first == DW_OP_addrx && attr.record.opcode == DW_OP_addr) attr.block_first = DW_OP_addr;
    } else if (attr.is(DW_AT_encoding, DW_FORM_data1) && walk.run.tracing()) {
        extra = name_encoding(attr.byte);
    }
}

// Reads the value of `spec` at the cursor into `value` and makes the
// attribute the rules see of it; `extra` gets the trace's decoded text.
Attribute read_attribute(InfoWalk& walk, ByteCursor& cursor, const DeclaredAttribute& spec, FormValue& value,
                         bool traced, std::string& extra) {
    Attribute attr;
    attr.name = spec.name;
    // A fresh value for every attribute; the text of an unknown form stays
    // what the previous attribute left.
    value.number = 0;
    value.block_pos = 0;
    value.block_len = 0;
    read_attribute_value(walk.elf, walk.unit.encoding, cursor, spec, value, traced ? ValueText::all : ValueText::strings);
    attr.value = &value;
    take_form(walk, spec, value, attr);
    decode_for_rules(walk, value, traced, attr, extra);
    return attr;
}

// Hands one attribute to the rules.
void apply_attribute(InfoWalk& walk, std::uint32_t tag, const Attribute& attr, EntryFacts& facts, bool gather,
                     std::size_t after_value, bool last_attribute) {
    // Each attribute of a member writes the member's own entry, wherever a
    // reference followed before it left last_entry.
    if (facts.own_entry >= 0) walk.symbol.last_entry = facts.own_entry;
    if (gather) note_entry_fact(facts, attr);
    if (names_origin(attr) && walk.rules.entries.origins_followed) apply_origin(walk, tag, attr, facts);
    apply_symbol_rule(walk, tag, attr);
    if (walk.building_symbol()) apply_type_rule(walk, tag, attr, after_value, last_attribute);
}

// After the entry's last attribute: the rules over the whole entry, and the
// members of a structure or union.
void close_entry(InfoWalk& walk, std::size_t entry, std::size_t after_entry, std::uint32_t tag,
                 const AbbrevDecl& decl, const EntryFacts& facts, int depth) {
    if (facts.own_entry >= 0) walk.symbol.last_entry = facts.own_entry;
    finish_entry(walk, tag, facts, depth);
    if (walk.building_symbol() && (tag == DW_TAG_structure_type || tag == DW_TAG_union_type))
        walk_structure_members(walk, entry, after_entry, decl.has_children);
}

}  // namespace

bool process_entry(InfoWalk& walk, ByteCursor& cursor, std::uint32_t tag, const AbbrevDecl& decl, int depth) {
    EntryFacts facts;
    const bool gather = walk.rules.entries.whole_entry_rules();
    const std::size_t position = cursor.position();
    if (!open_entry(walk, position, tag, depth, facts)) return false;
    const std::span<const DeclaredAttribute> specs = declared_attributes(walk.unit.abbrevs, decl);
    // Only the entries of the pass in stored order trace their attributes.
    const bool traced = depth == 0 && walk.run.tracing();
    FormValue value;
    std::string extra;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const Attribute attr = read_attribute(walk, cursor, specs[i], value, traced, extra);
        apply_attribute(walk, tag, attr, facts, gather, cursor.position(), i + 1 == specs.size());
        if (traced) trace_attribute(walk, attr.name, specs[i].form, value.text, extra);
    }
    close_entry(walk, position, cursor.position(), tag, decl, facts, depth);
    return true;
}

void follow_type_ref(InfoWalk& walk, std::uint32_t offset, int depth) {
    if (member_walk_ended(walk.symbol.members)) return;
    // References leave the section: not followed.
    if (offset >= walk.section_end - walk.section_start) return;
    // A chain nested this deep is not followed further.
    if (walk.follow.depth >= max_follow_depth) {
        report_follow_cut(walk, SymbolCut::nested_follows);
        return;
    }
    // Reaching an entry that is being processed further up this chain,
    // with the same current entry (no member was added in between), would
    // repeat the chain for ever: the reference is not followed again.
    const std::size_t target = walk.section_start + offset;
    const std::uint64_t key = (std::uint64_t{target} << 8) | static_cast<std::uint64_t>(walk.symbol.last_entry);
    if (std::find(walk.follow.path.rbegin(), walk.follow.path.rend(), key) != walk.follow.path.rend()) return;
    if (!count_follow(walk)) {
        report_follow_cut(walk, SymbolCut::entry_follows);
        return;
    }
    FollowStep step(walk.follow, key);
    ByteCursor cursor = info_cursor(walk, target);
    const AbbrevDecl* decl = find_abbrev(walk.unit.abbrevs, read_uleb128(cursor));
    if (decl) process_entry(walk, cursor, decl->tag, *decl, depth);
}

namespace {

// From where the walk over children reads its next code: passes over
// entries of other tags, and over a code 0 that follows one of them
// (consumed: the walk goes on after it), to the next entry with the wanted
// tag. Returns its declaration with the cursor just after its code, or null
// where the walk ends (an unknown code, a code 0 in the first place).
//
// The run passed over depends only on the bytes and the unit's
// declarations, so a long one is remembered at its start and at
// checkpoints along it; a later walk that reaches one of them takes the end
// from there.
const AbbrevDecl* next_wanted_entry(InfoWalk& walk, ByteCursor& cursor, std::uint32_t wanted) {
    auto key_of = [wanted](std::size_t position) { return (std::uint64_t{position} << 8) | (wanted & 0xFF); };
    std::vector<std::size_t>& checkpoints = walk.scratch.skip_checkpoints;
    checkpoints.clear();
    std::size_t passed = 0;
    // True when the walk from `position` is remembered; `end` then holds it.
    SkipEnd end;
    auto remembered = [&](std::size_t position) {
        auto known = walk.unit.skip_ends.find(key_of(position));
        if (known == walk.unit.skip_ends.end()) {
            if (passed++ % skip_checkpoint_every == 0) checkpoints.push_back(position);
            return false;
        }
        end = known->second;
        return true;
    };
    for (bool found_end = false; !found_end;) {
        if (remembered(cursor.position())) break;
        std::uint32_t code = read_uleb128(cursor);
        const AbbrevDecl* decl = find_abbrev(walk.unit.abbrevs, code);
        bool null_entry = false;
        while (decl && decl->tag != wanted) {
            skip_attributes(walk.elf, walk.unit.encoding, cursor, declared_attributes(walk.unit.abbrevs, *decl));
            const std::size_t at = cursor.position();
            code = read_uleb128(cursor);
            if (code == 0) {
                null_entry = true;
                break;
            }
            // An entry with a code: the walk goes on from here as it would
            // from its start.
            if (remembered(at)) {
                found_end = true;
                break;
            }
            decl = find_abbrev(walk.unit.abbrevs, code);
        }
        if (found_end || null_entry) continue;
        end = decl ? SkipEnd{cursor.position(), code} : SkipEnd{};
        break;
    }
    if (passed > skip_checkpoint_every)
        for (std::size_t position : checkpoints) walk.unit.skip_ends[key_of(position)] = end;
    if (end.code == 0) return nullptr;
    cursor = info_cursor(walk, end.pos);
    return find_abbrev(walk.unit.abbrevs, end.code);
}

}  // namespace

namespace {

// ChildWalk::tree: the children as a tree. An entry of another
// tag is passed over with all of its own children (Clang writes an
// anonymous union's type, with its members, among the members of the
// structure that holds it), and the walk ends with the parent's null entry
// or the unit.
//
// Every reference to a type walks its children again, so a walk reads at
// most max_child_entries entries: a type whose children never end (no null
// entry before a long run of others) would otherwise cost that run once per
// reference.
constexpr std::size_t max_child_entries = 1 << 16;

void walk_child_tree(InfoWalk& walk, std::size_t position, std::uint32_t wanted, int depth) {
    ByteCursor cursor = info_cursor(walk, position);
    std::size_t level = 0;  // how deep below the parent's children the walk is
    for (std::size_t entries = 0; !cursor.failed() && cursor.position() < walk.unit.encoding.end; ++entries) {
        if (entries == max_child_entries) {
            report_follow_cut(walk, SymbolCut::children);
            return;
        }
        const std::uint32_t code = read_uleb128(cursor);
        if (code == 0) {
            if (level == 0) return;
            --level;
            continue;
        }
        const AbbrevDecl* decl = find_abbrev(walk.unit.abbrevs, code);
        if (!decl) return;
        const std::span<const DeclaredAttribute> specs = declared_attributes(walk.unit.abbrevs, *decl);
        if (level != 0 || decl->tag != wanted || !process_entry(walk, cursor, decl->tag, *decl, depth)) {
            if (member_walk_ended(walk.symbol.members)) return;
            skip_attributes(walk.elf, walk.unit.encoding, cursor, specs);
        }
        if (decl->has_children) ++level;
    }
}

// The entries after `position` with the wanted tag, passing over the others
// (next_wanted_entry).
void walk_wanted_run(InfoWalk& walk, std::size_t position, std::uint32_t wanted, int depth) {
    ByteCursor cursor = info_cursor(walk, position);
    for (;;) {
        const AbbrevDecl* decl = next_wanted_entry(walk, cursor, wanted);
        if (!decl) return;
        // A member that is not written again (it went through the last
        // entry already) is passed over; the members after it keep the
        // depth of this walk.
        if (!process_entry(walk, cursor, decl->tag, *decl, depth))
            skip_attributes(walk.elf, walk.unit.encoding, cursor, declared_attributes(walk.unit.abbrevs, *decl));
    }
}

}  // namespace

void walk_children(InfoWalk& walk, std::size_t position, std::uint32_t wanted, int depth) {
    switch (walk.rules.children) {
        case ChildWalk::run_of_wanted_tags: return walk_wanted_run(walk, position, wanted, depth);
        case ChildWalk::tree: return walk_child_tree(walk, position, wanted, depth);
    }
}

}  // namespace kestrix::elf
