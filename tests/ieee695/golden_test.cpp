// The built program on a complete IEEE-695 module, compared byte for byte
// with tests/golden/ieee695_module (plain) and ieee695_module_trace ("-d").
#include <gtest/gtest.h>

#include <string>

#include "support/ieee695_writer.h"
#include "support/program_runner.h"

namespace kestrix::testing {
namespace {

std::string sample_module() {
    Ieee695Writer m;
    m.module_header("M16C", "sample").debug_part();

    m.bb1("sample.c", 0x52);
    m.nn(0x101, "point").ty_struct(0x101, 4, {{"x", 16, 0}, {"y", 16, 2}});
    m.ty_pointer16(0x102, 0x101);                  // struct point *
    m.ty_function(0x103, 16, 1, {0x102});          // int (struct point *)
    m.ty_array(0x104, 3, 7);                       // unsigned char [8]
    m.ty_bit(0x105, 3, 18);                        // unsigned int : 3
    m.nn(0x106, "flags").ty_struct(0x106, 2, {{"lo", 0x105, 0}, {"hi", 0x105, 3}});
    m.be();

    m.bb3("sample", 0x1A0);
    m.tool_version(0x200, "NC30 V.5.45");
    m.static_variable(0x201, "count", 20, 0x400);
    m.global_variable(0x202, "origin", 0x101, 0x404);
    m.bb4("main", 0x103, 0x1000, 0x60);
    m.auto_variable(0x203, "p", 0x102, -4);
    m.register_variable(0x204, "k", 16, 7);
    m.bb6("", 0, 0x1010, 0x14).auto_variable(0x205, "t", 0x104, -12).be(0x101F);
    m.be(0x10FF);
    m.bb6("helper", 0x103, 0x1100, 0x20).register_variable(0x206, "q", 19, 30).be(0x113F);
    m.label(0x207, "_start", 15, 1, 0xF00);
    m.global_variable(0x208, "status", 0x106, 0x410);
    m.be();

    m.bb5("C:\\work\\sample.c", {2024, 3, 9, 14, 5, 30}, 0x48);
    m.line_name(1).line(1, 12).address(1, 0x1000);
    m.line(1, 10).address(1, 0x1004);
    m.line(1, 12).address(1, 0x1008);
    m.line(1, 14).address(1, 0x1010);
    m.bb5("sample.h", {2024, 3, 1, 9, 0, 0}, 0x12).line(2, 3).address(2, 0x1020).be();
    m.line(1, 15).address(1, 0x1100);
    m.be();

    m.module_end();
    return std::string(m.bytes.begin(), m.bytes.end());
}

void run_case(const std::string& golden_case, const std::vector<std::string>& args) {
    ScratchDir dir;
    write_file(dir.file("sample.695"), sample_module());
    ProgramResult result = run_program(dir.path, args);
    expect_golden(golden_case, dir.path, result, {"sample.LIN", "sample.SYM"});
}

TEST(IeeeGolden, CompleteModule) { run_case("ieee695_module", {"sample.695"}); }

TEST(IeeeGolden, CompleteModuleTraced) { run_case("ieee695_module_trace", {"sample.695", "-d"}); }

}  // namespace
}  // namespace kestrix::testing
