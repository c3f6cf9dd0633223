#include "support/sample_modules.h"

namespace kestrix::testing {

SysrofWriter sample_sysrof_module() {
    SysrofWriter m;
    m.header(0, 3, 4);
    m.sections({{1, 0x00001000}, {2, 0x00FFE000}});
    m.source_file("C:\\work\\src\\main.c");
    m.line_numbers({{0, 10, 1, 0x00, 0}, {0, 11, 1, 0x06, 2}, {2, 11, 1, 0x08, 0}, {0, 14, 1, 0x0C, 0}});
    m.symbol(1, "main", 0, 2, 1, 0x00, "_main");  // external code label
    m.symbol(3, "main", 0, 4, 1, 0x00).type(3, 4);
    m.symbol(0, "count", 1, 4, 2, 0x10).type(3, 2);  // local to main
    m.symbol(0, "flag", 0, 4, 2, 0x12).type(2, 1);   // local to the file
    m.symbol(0, "table", 0, 2, 2, 0x20, "_table").type(3, 1).array({{0, 10}, {0, 20}});
    m.symbol(0, "ratio", 0, 2, 2, 0x100, "_ratio").type(4, 4);
    m.symbol(0, "precise", 0, 2, 2, 0x104, "_precise").type(4, 8);
    m.symbol(0, "wide", 0, 2, 2, 0x10C, "_wide").type(4, 10);
    m.symbol(0, "blob", 0, 2, 2, 0x118, "_blob").type(7, 12);
    m.symbol(0, "open", 0, 2, 2, 0x124, "_open").type(3, 4).array({{0x80, 0}});
    m.source_file("D:\\lib\\util.c", true);
    m.line_numbers({{0, 3, 1, 0x40, 0}, {0, 1, 1, 0x44, 0}});
    // A long external name, split over continuation records of 20 bytes.
    std::string long_name = "_a_rather_long_external_symbol_name_that_needs_more_than_sixty_five_columns";
    {
        SysrofWriter piece;
        piece.width = m.width;
        piece.symbol(0, "long", 0, 2, 2, 0x200, long_name);
        // Re-frame the record's payload in small pieces.
        std::string framed = piece.bytes;
        std::string payload = framed.substr(2, framed.size() - 3);
        m.record(0x34, payload, 20);
    }
    m.type(3, 4);
    m.symbol(0, "nosuch", 0, 3, 2, 0x300);  // class 3: not converted
    m.record(0x12, "ignored record");
    return m;
}

}  // namespace kestrix::testing
