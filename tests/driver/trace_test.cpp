/*
 * Checks the trace writers. Each traced row goes to the given file stream and, at debug level
 * trace_on, to the run's console as well. With tracing off nothing is written, but the byte cursor
 * still moves past the fields. A row is a label padded or cut to twenty columns, followed by each
 * field in hex and a space.
 */
#include "driver/trace.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrix {
namespace {

struct Traced {
    OutStream console;
    OutStream file;
    RunState run;
    // run.console points at this object's own console stream; `on` sets the debug level to
    // trace_on or to 0.
    Traced(bool on) {
        run.console = &console;
        run.debug_level = on ? trace_on : 0;
    }
};

ByteCursor over(const std::vector<std::uint8_t>& bytes) { return cursor_over(ByteView{bytes.data(), bytes.size()}); }

TEST(TraceFields, LabelTakesTwentyColumns) {
    std::vector<std::uint8_t> bytes{0x00, 0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    Traced t(true);
    ByteCursor data = over(bytes);
    // The bytes 0x00, 0x02 read as one 2-byte field print as 0x0002: high byte first, in read
    // order. The three calls consume 2 + 9 + 0 = 11 bytes.
    trace_fields(t.run, &t.file, "/e_type", data, 1, 2);
    trace_fields(t.run, &t.file, "/a_label_longer_than_twenty", data, 9, 1);
    trace_fields(t.run, &t.file, "", data, 0, 4);
    const std::string expected = "/e_type             0x0002 \n"
                                 "/a_label_longer_than0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 0x09 \n"
                                 "                    \n";
    EXPECT_EQ(t.file.text, expected);
    EXPECT_EQ(t.console.text, expected);
    EXPECT_EQ(data.position(), bytes.size());
}

// Decoded numbers come out as the fields holding their low bytes would.
TEST(TraceValues, MatchTheRowsOfTheirBytes) {
    const std::uint32_t values[] = {0x12345678, 0xFFFF0001, 0};
    for (unsigned width : {4u, 2u, 1u}) {
        Traced fields(true);
        Traced numbers(true);
        std::vector<std::uint8_t> low;
        for (std::uint32_t v : values)
            for (unsigned b = width; b-- > 0;) low.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
        ByteCursor data = over(low);
        trace_fields(fields.run, &fields.file, "/AD", data, 3, width);
        trace_values(numbers.run, &numbers.file, "/AD", values, 3, width);
        EXPECT_EQ(numbers.file.text, fields.file.text) << width;
        EXPECT_EQ(numbers.console.text, fields.console.text) << width;
    }
    Traced one(true);
    trace_values(one.run, &one.file, "/DbgOff", values, 1, 4);
    EXPECT_EQ(one.file.text, "/DbgOff             0x12345678 \n");
    Traced off(false);
    trace_values(off.run, &off.file, "/AD", values, 3, 4);
    EXPECT_EQ(off.file.text, "");
    EXPECT_EQ(off.console.text, "");
}

TEST(TraceFields, WidthsAndAdvanceWithTraceOff) {
    std::vector<std::uint8_t> bytes{0xDE, 0xAD, 0xBE, 0xEF, 0x01};
    Traced on(true);
    ByteCursor data = over(bytes);
    trace_fields(on.run, &on.file, "/x", data, 1, 4);
    // Width 3 reads nothing and prints no field, so the cursor stays at 4 after /x.
    trace_fields(on.run, &on.file, "/y", data, 1, 3);  // unknown width: nothing read
    EXPECT_EQ(on.file.text, "/x                  0xDEADBEEF \n/y                  \n");
    EXPECT_EQ(data.position(), 4u);

    Traced off(false);
    ByteCursor quiet = over(bytes);
    // Tracing off still advances the cursor by 2 fields of 2 bytes, to 4.
    trace_fields(off.run, &off.file, "/x", quiet, 2, 2);
    EXPECT_EQ(quiet.position(), 4u);
    EXPECT_EQ(off.file.text, "");
    EXPECT_EQ(off.console.text, "");
}

TEST(TraceLine, TextIsNeverAFormat) {
    Traced t(true);
    // The text is written as given, with % sequences left literal. A traced line gains a leading
    // "/" and reaches the console, while a plain line goes to the file only.
    trace_line(t.run, &t.file, "/100% %s %n\n");
    emit_line(t.run, t.file, "a%d\n", LineLevel::traced);
    emit_line(t.run, t.file, "b%d\n", LineLevel::plain);
    EXPECT_EQ(t.file.text, "/100% %s %n\n/a%d\nb%d\n");
    EXPECT_EQ(t.console.text, "/100% %s %n\n/a%d\n");
}

TEST(RenderHexBytes, TwoDigitsPerByteWithoutSeparators) {
    std::vector<std::uint8_t> bytes{0x91, 0x7E, 0x0A};
    ByteCursor data = over(bytes);
    std::string text;
    // Digits come out in upper case with no separators, so 0x0A becomes "0A".
    render_hex_bytes(text, data, 3);
    EXPECT_EQ(text, "917E0A");
}

}  // namespace
}  // namespace kestrix
