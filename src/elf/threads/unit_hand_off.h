// The seam between a unit's reader and the threads: what a reader that
// works one unit of a section (the entries of ".debug_info", the opcodes of
// a line program) calls between two steps when it is one of several
// workers (ordered_units.h); a reader on its own thread-less path holds
// none and writes straight to the output.
#pragma once

namespace kestrix::elf {

// A worker on a thread of its own writes into buffers; between the steps
// of a unit it may hand them on to the output files, or wait for its turn
// to.
class UnitHandOff {
public:
    virtual void between_steps() = 0;

protected:
    ~UnitHandOff() = default;
};

}  // namespace kestrix::elf
