// The output of units worked on several threads reaches the file in unit
// order, and only the worker of the head unit (the first not yet written)
// writes straight to it; the others keep their output until their turn.
#include "elf/threads/ordered_units.h"

#include <gtest/gtest.h>

#if KESTRIX_HAVE_THREADS

#include <optional>
#include <string>

namespace kestrix::elf {
namespace {

TEST(OrderedOutput, OnlyTheHeadUnitWritesStraightAndUnitsComeOutInOrder) {
    OutStream file;  // no file behind it: what reaches it stays in its text
    std::uint32_t total = 0;
    OrderedOutput output(file, nullptr, total, 3);
    OutStream own0, own1, own2;
    WorkerOutput first(output, own0, nullptr), second(output, own1, nullptr), third(output, own2, nullptr);

    // Units 1 and 2 are worked before unit 0: they wait, buffered.
    second.start_unit(1);
    own1.write("one ");
    second.between_steps();
    third.start_unit(2);
    own2.write("two ");
    third.between_steps();
    third.finish_unit(1, std::nullopt);
    EXPECT_EQ(file.text, "");

    // Unit 0 is the head: from its next step on it writes straight.
    first.start_unit(0);
    own0.write("zero ");
    EXPECT_EQ(file.text, "");
    first.between_steps();
    EXPECT_EQ(file.text, "zero ");
    own0.write("more ");
    first.between_steps();
    first.finish_unit(2, std::nullopt);
    EXPECT_EQ(file.text, "zero more ");

    // Unit 1 is the head now, and what it buffered goes first.
    second.between_steps();
    EXPECT_EQ(file.text, "zero more one ");
    second.finish_unit(1, std::nullopt);
    // Unit 2 was finished already: it follows as soon as its turn comes.
    EXPECT_EQ(file.text, "zero more one two ");
    EXPECT_EQ(total, 4u);
}

TEST(OrderedOutput, AUnitThatStopsThePassIsTheLastWritten) {
    OutStream file;
    std::uint32_t total = 0;
    OrderedOutput output(file, nullptr, total, 3);
    OutStream own0, own1, own2;
    WorkerOutput first(output, own0, nullptr), second(output, own1, nullptr), third(output, own2, nullptr);
    third.start_unit(2);
    own2.write("two ");
    third.finish_unit(1, std::nullopt);
    second.start_unit(1);
    own1.write("one ");
    second.finish_unit(1, PassEnd::stopped({7, StopCause::bad_value}));
    first.start_unit(0);
    own0.write("zero ");
    first.finish_unit(1, std::nullopt);
    EXPECT_EQ(file.text, "zero one ");
    ASSERT_TRUE(output.stop().has_value());
    EXPECT_EQ(describe_pass_end(*output.stop()), describe_pass_end(PassEnd::stopped({7, StopCause::bad_value})));
    EXPECT_TRUE(output.abandoned());
}

}  // namespace
}  // namespace kestrix::elf

#endif
