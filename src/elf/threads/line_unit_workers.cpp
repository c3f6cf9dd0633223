// The units of ".debug_line" read on several threads. Units are
// independent: each reads its own header and file table into a fresh
// table and its rows into emptied slots, and its output depends on nothing
// an earlier unit did. Each worker reads whole units with a unit state of
// its own over the file and rules it shares read only, into buffers of its
// own, and the buffers reach the line file and the console in unit order
// (ordered_units.h), so the output is byte for byte that of one pass over
// the units in order.
#include "elf/line/debug_line.h"
#include "elf/threads/ordered_units.h"

#if KESTRIX_HAVE_THREADS

#include <algorithm>
#include <memory>

namespace kestrix::elf {

namespace {

// One worker: its own run (line counter, trace switch, console buffer),
// line file buffer, unit state and slots; the file and the rules are the
// conversion's, read only.
class LineUnitWorker final : public UnitHandOff {
public:
    LineUnitWorker(const ElfState& main, OrderedOutput& output, ByteCursor section, const std::vector<std::size_t>& units,
                   const LineUnitState& start)
        : output_(output), section_(section), units_(units), context_{run_, main.context.input, files_},
          elf_{context_, main.file, main.rules}, unit_(start), slots_(std::make_unique<LineSlots>()),
          buffers_(output, files_.line_file, main.context.run.console ? &console_ : nullptr) {
        start_worker_run(run_, console_, main.context.run);
        unit_.hand_off = this;
    }

    // Takes units until none is left; false when it ran out of memory.
    bool run() {
        return output_.work_units([this](std::size_t unit) { return read_one(unit); });
    }

    void between_steps() override { buffers_.between_steps(); }

private:
    bool read_one(std::size_t unit) {
        buffers_.start_unit(unit);
        run_.line_count = 0;
        ByteCursor cursor = section_.at(units_[unit]);
        const PassEnd end = read_numbered_line_unit(elf_, unit_, *slots_, cursor, static_cast<int>(unit));
        if (output_.abandoned()) return false;
        buffers_.finish_unit(run_.line_count, end ? std::nullopt : std::optional<PassEnd>(end));
        return true;
    }

    OrderedOutput& output_;
    const ByteCursor section_;
    const std::vector<std::size_t>& units_;
    RunState run_;
    OutStream console_;
    OutputFiles files_;
    ConversionContext context_;
    const ElfState elf_;
    LineUnitState unit_;
    std::unique_ptr<LineSlots> slots_;
    WorkerOutput buffers_;
};

}  // namespace

bool read_line_units_on_threads(const ElfState& elf, ByteCursor section, const LineUnitState& start,
                                std::uint32_t threads, PassEnd& end) {
    if (threads < 2) return false;
    const std::vector<std::size_t> units = plan_line_units(elf, section);
    if (units.size() < 2) return false;

    OrderedOutput output(elf.context.files.line_file, elf.context.run.console, elf.context.run.line_count,
                         units.size());
    std::vector<std::unique_ptr<LineUnitWorker>> workers;
    for (std::uint32_t i = 0; i < threads; ++i)
        workers.push_back(std::make_unique<LineUnitWorker>(elf, output, section, units, start));
    run_on_threads(threads, [&](std::uint32_t i) { return workers[i]->run(); });
    end = output.stop() ? *output.stop() : PassEnd::done();
    return true;
}

}  // namespace kestrix::elf

#else

namespace kestrix::elf {

bool read_line_units_on_threads(const ElfState&, ByteCursor, const LineUnitState&, std::uint32_t, PassEnd&) {
    return false;
}

}  // namespace kestrix::elf

#endif
