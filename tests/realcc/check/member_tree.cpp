#include "member_tree.h"

#include "cxx_dwarf.h"
#include "expectations.h"

#include <algorithm>

namespace realcc {

namespace {

// Longest chain of type references followed from one member; the modules'
// chains are a few entries long, so a longer one is a loop.
constexpr int max_chain = 64;

// Deepest nesting of structures expanded; each level is a different
// structure type, and the modules have a handful.
constexpr std::size_t max_open_structures = 64;

bool passes_through(const std::string& tag) {
    return tag == "DW_TAG_typedef" || tag == "DW_TAG_const_type" || tag == "DW_TAG_volatile_type" ||
           tag == "DW_TAG_restrict_type" || tag == "DW_TAG_atomic_type" || tag == "DW_TAG_array_type";
}

bool is_pointer(const std::string& tag) {
    return tag == "DW_TAG_pointer_type" || tag == "DW_TAG_reference_type" || tag == "DW_TAG_rvalue_reference_type";
}

// Where a type chain ends, if in a structure or union, and whether a
// pointer lies on the way.
struct ChainEnd {
    const Die* aggregate = nullptr;
    bool through_pointer = false;
};

ChainEnd follow_chain(const DwarfDump& dump, std::optional<std::uint64_t> type) {
    ChainEnd end;
    for (int step = 0; type && step < max_chain; ++step) {
        const Die* die = type_entry(dump, *type);
        if (!die) break;
        if (is_aggregate(die->tag)) {
            end.aggregate = die;
            break;
        }
        if (is_pointer(die->tag))
            end.through_pointer = true;
        else if (!passes_through(die->tag))
            break;  // a base type, an enumeration, a function type
        type = die->reference("DW_AT_type");
    }
    return end;
}

class Nesting {
public:
    Nesting(const DwarfDump& dump, bool big_endian) : dump_(dump), big_endian_(big_endian) {}

    std::vector<NestedMember> of(std::optional<std::uint64_t> type) {
        const ChainEnd end = follow_chain(dump_, type);
        if (end.aggregate) expand(*end.aggregate, 1);
        return std::move(out_);
    }

private:
    void expand(const Die& aggregate, int nest) {
        if (open_.size() >= max_open_structures) return;
        open_.push_back(aggregate.offset);
        for (const Die* child : layout_members(dump_, aggregate)) member(*child, nest);
        open_.pop_back();
    }

    void member(const Die& die, int nest) {
        const ChainEnd end = follow_chain(dump_, die.reference("DW_AT_type"));
        const bool open = end.aggregate && std::count(open_.begin(), open_.end(), end.aggregate->offset) != 0;
        {
            NestedMember m;
            m.name = member_name(dump_, die);
            m.offset = describe_member(dump_, die, big_endian_).offset;
            m.nest = nest;
            if (open) {
                m.stops = true;
                m.through_pointer = end.through_pointer;
                m.struct_len = end.aggregate->number("DW_AT_byte_size").value_or(0);
            }
            out_.push_back(std::move(m));
        }
        if (end.aggregate && !open) expand(*end.aggregate, nest + 1);
    }

    const DwarfDump& dump_;
    bool big_endian_;
    std::vector<std::uint64_t> open_;  // the structures whose members are being listed
    std::vector<NestedMember> out_;
};

}  // namespace

std::vector<NestedMember> nested_members(const DwarfDump& dump, std::optional<std::uint64_t> type, bool big_endian) {
    return Nesting(dump, big_endian).of(type);
}

}  // namespace realcc
