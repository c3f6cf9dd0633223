// The units of ".debug_info" walked on several threads. Units are
// independent: every walk of a unit starts from a cleared table and the
// unit's own declarations and scope, and reads nothing that another unit's
// walk writes. Each worker walks whole units with a walk of its own (its
// own unit encodings, declarations and table) over the file and rules it
// shares read only, into buffers of its own, and the buffers reach the
// output files and the console in unit order (ordered_units.h), so the
// output is byte for byte that of one walk over the units in order.
#include "elf/info/info_walk.h"
#include "elf/threads/ordered_units.h"

#if KESTRIX_HAVE_THREADS

#include <algorithm>
#include <memory>

namespace kestrix::elf {

namespace {

// The table-full cuts of one unit, and whether the unit stops the pass
// (nothing after it is written).
struct UnitCuts {
    std::size_t unit = 0;
    TableFullCuts cuts;
    bool stops = false;
};

// One worker: its own run (counters, trace switch, console buffer), output
// buffers and walk; the file and the rules are the conversion's, read only.
class UnitWorker final : public UnitHandOff {
public:
    UnitWorker(InfoWalk& main, OrderedOutput& output, const InfoPlan& plan)
        : output_(output), units_(plan.units), context_{run_, main.elf.context.input, files_},
          elf_{context_, main.elf.file, main.elf.rules}, walk_(std::make_unique<InfoWalk>(elf_)),
          buffers_(output, files_.symbol_file, main.run.console ? &console_ : nullptr) {
        start_worker_run(run_, console_, main.run);
        walk_->section_start = main.section_start;
        walk_->section_end = main.section_end;
        walk_->hand_off = this;
        // The plan has checked the reading bound over all units in order.
        walk_->unit.abbrevs.bounded = false;
        walk_->unit.abbrevs.reused_offsets = &plan.reused_offsets;
    }

    // Takes units until none is left; false when it ran out of memory.
    bool run() {
        return output_.work_units([this](std::size_t unit) { return walk_one(unit); });
    }

    void between_steps() override { buffers_.between_steps(); }

    // The units this worker walked that cut symbols or stop the pass.
    const std::vector<UnitCuts>& unit_cuts() const { return unit_cuts_; }

private:
    bool walk_one(std::size_t unit) {
        buffers_.start_unit(unit);
        run_.symbol_count = 0;
        walk_->table_full = {};
        const std::variant<std::size_t, PassEnd> result =
            read_info_unit(*walk_, static_cast<int>(unit), units_[unit]);
        if (output_.abandoned()) return false;
        const PassEnd* stop = std::get_if<PassEnd>(&result);
        if (walk_->table_full.symbols != 0 || stop) unit_cuts_.push_back({unit, walk_->table_full, stop != nullptr});
        buffers_.finish_unit(run_.symbol_count, stop ? std::optional<PassEnd>(*stop) : std::nullopt);
        return true;
    }

    OrderedOutput& output_;
    const std::vector<std::size_t>& units_;
    RunState run_;
    OutStream console_;
    OutputFiles files_;
    ConversionContext context_;
    const ElfState elf_;
    std::unique_ptr<InfoWalk> walk_;
    WorkerOutput buffers_;
    std::vector<UnitCuts> unit_cuts_;
};

// The workers' cuts as a walk of the units in order counts them: up to the
// unit that stops the pass.
void gather_unit_cuts(const std::vector<std::unique_ptr<UnitWorker>>& workers, TableFullCuts& total) {
    std::vector<UnitCuts> all;
    for (const auto& worker : workers) all.insert(all.end(), worker->unit_cuts().begin(), worker->unit_cuts().end());
    std::sort(all.begin(), all.end(), [](const UnitCuts& a, const UnitCuts& b) { return a.unit < b.unit; });
    for (const UnitCuts& unit : all) {
        add_table_full_cuts(total, unit.cuts);
        if (unit.stops) break;
    }
}

}  // namespace

bool walk_units_on_threads(InfoWalk& walk, std::uint32_t threads, PassEnd& end) {
    if (threads < 2) return false;
    const InfoPlan plan = plan_info_units(walk);
    if (plan.units.size() < 2) return false;

    OrderedOutput output(walk.elf.context.files.symbol_file, walk.run.console, walk.run.symbol_count, plan.units.size());
    std::vector<std::unique_ptr<UnitWorker>> workers;
    for (std::uint32_t i = 0; i < threads; ++i)
        workers.push_back(std::make_unique<UnitWorker>(walk, output, plan));
    run_on_threads(threads, [&](std::uint32_t i) { return workers[i]->run(); });
    gather_unit_cuts(workers, walk.table_full);
    end = output.stop() ? *output.stop() : plan.end;
    return true;
}

}  // namespace kestrix::elf

#else

namespace kestrix::elf {

bool walk_units_on_threads(InfoWalk&, std::uint32_t, PassEnd&) { return false; }

}  // namespace kestrix::elf

#endif
