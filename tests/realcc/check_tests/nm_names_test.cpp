// How the checker reads nm -C -S and makes its names comparable with the
// names DWARF gives.
#include "tool_output.h"

#include <gtest/gtest.h>

namespace realcc {
namespace {

// nm_name drops a function's parameter list, a trailing const, a "[clone ...]" suffix and a
// template function's leading return type. Names with no parameter list, and symbols nm left
// undemangled, come back unchanged.
TEST(NmNames, AFunctionLosesItsParameterListAndWhatNmPutsAroundIt) {
    const struct {
        const char* demangled;
        const char* name;
    } cases[] = {
        {"ns::overloaded(int, int)", "ns::overloaded"},
        {"Motor::read() const", "Motor::read"},
        {"ring<int, 8u>::push(int const&)", "ring<int, 8u>::push"},
        {"(anonymous namespace)::scale(int)", "(anonymous namespace)::scale"},
        {"int larger<int>(int, int)", "larger<int>"},  // a function template's return type
        {"ring<int, 8u>* ns::find<ring<int, 8u> >(int)", "ns::find<ring<int, 8u> >"},
        {"Sensor::sample() [clone .constprop.0]", "Sensor::sample"},
        {"__static_initialization_and_destruction_0(int, int)", "__static_initialization_and_destruction_0"},
        // Objects, and symbols that nm does not demangle, stay as they are.
        {"(anonymous namespace)::table", "(anonymous namespace)::table"},
        {"Motor::limit", "Motor::limit"},
        {"vtable for Valve", "vtable for Valve"},
        {"sum_list.constprop.0", "sum_list.constprop.0"},
        {"_GLOBAL__sub_I_registry.cpp", "_GLOBAL__sub_I_registry.cpp"},
    };
    // Streaming the input names the failing case in the test's output.
    for (const auto& c : cases) EXPECT_EQ(nm_name(c.demangled), c.name) << c.demangled;
}

// Every template argument list becomes "<>", however its arguments are spelled and however deeply
// they nest; a '<' with no matching '>' leaves the name unchanged.
TEST(NmNames, TemplateArgumentsAreSetAsideWhateverTheirSpelling) {
    const struct {
        const char* name;
        const char* without;
    } cases[] = {
        {"ring<short int, 4>::push", "ring<>::push"},  // GCC's DWARF
        {"ring<short, 4U>::push", "ring<>::push"},     // Clang's
        {"ring<short, 4u>::push", "ring<>::push"},     // nm's
        {"outer<inner<int>, 2>::get", "outer<>::get"},
        {"larger<int>", "larger<>"},
        {"plain::name", "plain::name"},
        {"open<", "open<"},  // not paired: left as it is
    };
    for (const auto& c : cases) EXPECT_EQ(without_template_arguments(c.name), c.without) << c.name;
}

TEST(NmNames, SymbolsWithAndWithoutASizeNamesWithSpacesNothingUndefinedOrNameless) {
    // Seven lines: sized symbols, one without a size column, an undefined U symbol, a type letter
    // with no name, and an N symbol.
    const NmSymbols symbols = parse_nm(
        "00010000 00000054 T _start\n"
        "0001010c 00000020 T ns::overloaded(int)\n"
        "00200024 00000008 d (anonymous namespace)::table\n"
        "00010444 D __init_array_start\n"
        "         U undefined_elsewhere\n"
        "00010000 t \n"
        "00000000 N .Lline_table_start0\n");
    // Gives an empty optional when the name is absent, and otherwise the stored size, which is
    // itself optional.
    auto size_of = [&](const std::string& name) {
        auto it = symbols.find(name);
        return it == symbols.end() ? std::optional<std::uint64_t>{} : it->second.size;
    };
    // The undefined and the nameless lines are dropped, so five of the seven remain,
    // .Lline_table_start0 among them.
    EXPECT_EQ(symbols.size(), 5u);
    ASSERT_EQ(symbols.count("ns::overloaded"), 1u);
    // The key is the name after nm_name, without "(int)"; the address column is read as hex, so
    // 0001010c is 0x1010C.
    EXPECT_EQ(symbols.find("ns::overloaded")->second.address, 0x1010Cu);
    EXPECT_EQ(size_of("ns::overloaded"), 0x20u);
    EXPECT_EQ(size_of("(anonymous namespace)::table"), 8u);
    ASSERT_EQ(symbols.count("__init_array_start"), 1u);
    // A line with no size column is kept, but its size has no value.
    EXPECT_FALSE(size_of("__init_array_start").has_value());
    EXPECT_EQ(symbols.count("undefined_elsewhere"), 0u);
}

}  // namespace
}  // namespace realcc
