// Program entry: runs one conversion with the console on standard output.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/console_setup.h"
#include "driver/run.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    kestrix::ConsoleSetup setup = kestrix::prepare_console(stdout);
    kestrix::OutStream console;
    console.file = stdout;
    console.utf8_terminal = setup.utf8_terminal;
    int status = kestrix::run_kestrix(args, console);
    console.flush();
    kestrix::restore_console(setup);
    std::exit(status);
}
