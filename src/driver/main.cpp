// Program entry: runs one conversion with the console on standard output.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/run.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    kestrix::OutStream console;
    console.file = stdout;
    int status = kestrix::run_kestrix(args, console);
    console.flush();
    std::exit(status);
}
