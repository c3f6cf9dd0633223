/*
 * Keeps state.block_depth equal to the number of live BlockLevel objects that entered, and fails
 * the cursor once the cap is reached.
 */
#include "ieee695/ieee_state.h"

#include <string>

#include "driver/messages_bounds.h"

namespace kestrix::ieee695 {

BlockLevel::BlockLevel(IeeeState& state, ByteCursor& cursor) : state_(state), entered_(false) {
    if (state_.block_depth >= max_block_depth) {
        // Reported at most once per conversion, and only when there is a console.
        if (!state_.deep_block_reported && state_.run().console) {
            std::string line(messages::block_cut_before_position);
            append_hex(line, cursor.position(), 8);
            line += messages::block_cut_after_position;
            state_.run().console->write(line);
        }
        state_.deep_block_reported = true;
        // Ends the walk as if the input ended here.
        cursor.fail();
        return;
    }
    ++state_.block_depth;
    entered_ = true;
}

BlockLevel::~BlockLevel() {
    // Only a level that raised the depth lowers it.
    if (entered_) --state_.block_depth;
}

}  // namespace kestrix::ieee695
