// Writes the bundled example modules from the test tree's builders:
//   kestrix_write_examples <folder>
#include <cstdio>
#include <string>

#include "support/program_runner.h"
#include "support/sample_modules.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    kestrix::testing::write_file(folder + "/sample.abs", kestrix::testing::sample_sysrof_module().bytes);
    return 0;
}
