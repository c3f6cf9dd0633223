// Writes the bundled example modules from the test tree's builders:
//   kestrix_write_examples <folder>
#include <cstdio>
#include <string>

#include "support/byte_writer.h"
#include "support/program_runner.h"
#include "support/sample_modules.h"

// Returns 2 unless exactly one folder argument is given; otherwise it writes three example modules
// into that folder under fixed names.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    using namespace kestrix::testing;
    const std::string folder = argv[1];
    write_file(folder + "/sample.abs", sample_sysrof_module().bytes);
    write_file(folder + "/sample_elf.abs", as_string(example_elf_file()));
    write_file(folder + "/sample_ieee695.abs", as_string(sample_ieee695_module().bytes));
    return 0;
}
