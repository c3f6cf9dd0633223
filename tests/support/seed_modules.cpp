#include "support/seed_modules.h"

#include "support/sample_modules.h"

namespace kestrix::testing {

namespace {

void add_sysrof_seeds(std::vector<Seed>& seeds) {
    seeds.push_back({"sysrof", "sample", sample_sysrof_module().bytes});
    SysrofWriter narrow;
    narrow.header(0, 2, 2).sections({{1, 0x100}}).source_file("a.c").line_numbers({{0, 1, 1, 2, 1}});
    narrow.symbol(0, "a", 0, 2, 1, 0, "_a").type(3, 2).array({{0, 3}, {0x40, 0}});
    seeds.push_back({"sysrof", "narrow", narrow.bytes});
}

void add_command_line_seeds(std::vector<Seed>& seeds) {
    using namespace std::string_literals;
    seeds.push_back({"command_line", "plain", "prog.abs"s});
    seeds.push_back({"command_line", "switches", "-o\0out.txt\0-D\0..\\obj\\prog"s});
    seeds.push_back({"command_line", "dotted_dir", "obj.old\\prog\0-O"s});
}

}  // namespace

std::vector<Seed> seed_modules() {
    std::vector<Seed> seeds;
    add_sysrof_seeds(seeds);
    add_command_line_seeds(seeds);
    return seeds;
}

}  // namespace kestrix::testing
