#include "ieee695/ieee_state.h"

namespace kestrix::ieee695 {

BlockLevel::BlockLevel(IeeeState& state, ByteCursor& cursor) : state_(state), entered_(false) {
    if (state_.block_depth >= max_block_depth) {
        cursor.fail();
        return;
    }
    ++state_.block_depth;
    entered_ = true;
}

BlockLevel::~BlockLevel() {
    if (entered_) --state_.block_depth;
}

}  // namespace kestrix::ieee695
