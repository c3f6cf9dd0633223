// The units of ".debug_info" walked on several threads. Units are
// independent: every walk of a unit starts from a cleared table and the
// unit's own declarations and scope, and reads nothing that another unit's
// walk writes. Each worker walks whole units with its own copy of the
// reader's state into buffers of its own, and the buffers reach the output
// files and the console in unit order, so the output is byte for byte that
// of one walk over the units in order.
//
// Memory stays bounded whatever the units' sizes: the worker of the first
// unit not yet written (the head) writes straight to the files; another
// worker that has buffered unit_buffer_limit bytes waits between two
// entries until its unit is the head; and no worker starts a unit while
// finished units waiting for their turn hold more than queued_limit bytes.
#include "elf/info_walk.h"

#if KESTRIX_HAVE_THREADS

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace kestrix::elf {

namespace {

// Bytes a worker buffers for a unit that is not the head before it waits
// for its turn. A unit's output is a few times its size, and a unit of a
// compiler's module some kilobytes to a few megabytes.
constexpr std::size_t unit_buffer_limit = std::size_t{4} << 20;

// Bytes of finished units waiting for their turn, at most, before workers
// wait rather than start another unit.
constexpr std::size_t queued_limit = std::size_t{8} << 20;

// Threads used at most: the work is the same, split finer.
constexpr std::uint32_t max_threads = 8;

// What a finished unit waiting for its turn counts for besides its bytes,
// so that a long run of units without output also waits in bounded memory.
constexpr std::size_t finished_unit_cost = 256;

// Buffers of written units kept for reuse, at most: a new buffer costs its
// pages again as it grows.
constexpr std::size_t max_spares = 4;

// The output of one unit walked ahead of its turn.
struct FinishedUnit {
    std::string symbol_text;
    std::string console_text;
    std::uint32_t symbols = 0;
    std::variant<std::size_t, PassEnd> result;
};

// The output files and console of the conversion, written in unit order.
class OrderedOutput {
public:
    OrderedOutput(InfoWalk& main, std::size_t units) : main_(main), unit_count_(units) {}

    std::size_t next_unit() { return next_.fetch_add(1); }
    std::size_t unit_count() const { return unit_count_; }
    bool is_head(std::size_t unit) const { return head_.load(std::memory_order_acquire) == unit; }

    // Waits until `unit` is the head; false when the pass was given up.
    bool wait_for_turn(std::size_t unit) {
        std::unique_lock lock(mutex_);
        turn_.wait(lock, [&] { return head_.load() == unit || abandoned_; });
        return !abandoned_;
    }

    // Waits until finished units hold few enough bytes to start `unit`.
    // The head never waits: the others wait for it.
    bool wait_for_room(std::size_t unit) {
        std::unique_lock lock(mutex_);
        turn_.wait(lock, [&] { return queued_bytes_ <= queued_limit || head_.load() == unit || abandoned_; });
        return !abandoned_;
    }

    // The head's worker writes straight to the files: their pending bytes
    // go first.
    OutStream& symbol_file() { return main_.elf.context.files.symbol_file; }
    OutStream* console() { return main_.run.console; }

    // Records a finished unit and writes every finished unit whose turn has
    // come.
    void finish(std::size_t unit, FinishedUnit&& output) {
        std::lock_guard lock(mutex_);
        queued_bytes_ += cost(output);
        finished_.emplace(unit, std::move(output));
        for (auto next = finished_.find(head_.load()); !abandoned_ && next != finished_.end();
             next = finished_.find(head_.load())) {
            const bool stops = write_unit(next->second);
            keep_spare(next->second.symbol_text);
            keep_spare(next->second.console_text);
            finished_.erase(next);
            // Nothing after a unit that stops the pass is written.
            if (stops) break;
            head_.store(head_.load() + 1, std::memory_order_release);
        }
        turn_.notify_all();
    }

    // A buffer for the next unit: one written before (its memory already
    // touched), else a new one.
    std::string take_spare() {
        std::lock_guard lock(mutex_);
        if (spares_.empty()) return {};
        std::string text = std::move(spares_.back());
        spares_.pop_back();
        return text;
    }

    // A worker could not go on (out of memory): every other worker stops
    // at its next step.
    void abandon() {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
        turn_.notify_all();
    }

    bool abandoned() {
        std::lock_guard lock(mutex_);
        return abandoned_;
    }
    const PassEnd& end() const { return end_; }
    bool stopped() const { return stopped_; }

private:
    void keep_spare(std::string& text) {
        if (spares_.size() >= max_spares) return;
        text.clear();
        spares_.push_back(std::move(text));
    }

    static std::size_t cost(const FinishedUnit& unit) {
        return unit.symbol_text.size() + unit.console_text.size() + finished_unit_cost;
    }

    // True when the unit stops the pass (the plan puts such a unit last).
    bool write_unit(const FinishedUnit& unit) {
        queued_bytes_ -= cost(unit);
        symbol_file().write_block(unit.symbol_text);
        if (console()) console()->write_block(unit.console_text);
        main_.run.symbol_count += unit.symbols;
        const PassEnd* stop = std::get_if<PassEnd>(&unit.result);
        if (!stop) return false;
        end_ = *stop;
        stopped_ = true;
        abandoned_ = true;
        return true;
    }

    InfoWalk& main_;
    std::mutex mutex_;
    std::condition_variable turn_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> head_{0};
    const std::size_t unit_count_;
    // Units finished ahead of their turn, by unit: a hash map, as they are
    // found and taken out by number, one at a time.
    std::unordered_map<std::size_t, FinishedUnit> finished_;
    // Buffers of written units, kept for the next ones.
    std::vector<std::string> spares_;
    std::size_t queued_bytes_ = 0;
    bool abandoned_ = false;
    bool stopped_ = false;
    PassEnd end_ = PassEnd::done();
};

// One worker: its own run (counters, trace switch, console buffer), output
// buffers, copy of the reader's state and walk.
class UnitWorker final : public UnitHandOff {
public:
    UnitWorker(InfoWalk& main, OrderedOutput& output, const InfoPlan& plan)
        : output_(output), units_(plan.units), context_{run_, main.elf.context.input, files_}, elf_(context_, main.elf),
          walk_(std::make_unique<InfoWalk>(elf_)) {
        run_.debug_level = main.run.debug_level;
        run_.standard_dwarf = main.run.standard_dwarf;
        if (main.run.console) {
            run_.console = &console_;
            console_.utf8_terminal = main.run.console->utf8_terminal;
        }
        walk_->section_start = main.section_start;
        walk_->section_end = main.section_end;
        walk_->hand_off = this;
        // The plan has checked the reading bound over all units in order.
        walk_->unit.abbrevs.bounded = false;
        walk_->unit.abbrevs.reused_offsets = &plan.reused_offsets;
    }

    // Takes units until none is left; false when it ran out of memory.
    bool run() {
        try {
            for (std::size_t unit = output_.next_unit(); unit < output_.unit_count(); unit = output_.next_unit()) {
                if (!output_.wait_for_room(unit)) return true;
                if (!walk_one(unit)) return true;
            }
        } catch (const std::bad_alloc&) {
            output_.abandon();
            return false;
        }
        return true;
    }

    void between_entries() override {
        if (writing_direct_) return;
        if (output_.is_head(unit_)) return write_direct();
        if (buffered() > unit_buffer_limit) {
            if (output_.wait_for_turn(unit_)) write_direct();
        }
    }

private:
    std::size_t buffered() const { return files_.symbol_file.text.size() + console_.text.size(); }

    bool walk_one(std::size_t unit) {
        unit_ = unit;
        writing_direct_ = false;
        run_.symbol_count = 0;
        FinishedUnit finished;
        finished.result = read_info_unit(*walk_, static_cast<int>(unit), units_[unit]);
        if (output_.abandoned()) return false;
        if (writing_direct_) stop_writing_direct();
        finished.symbols = run_.symbol_count;
        finished.symbol_text.swap(files_.symbol_file.text);
        finished.console_text.swap(console_.text);
        files_.symbol_file.text = output_.take_spare();
        console_.text = output_.take_spare();
        output_.finish(unit, std::move(finished));
        return true;
    }

    // The unit is the head: what it buffered, and from now on everything it
    // writes, goes straight to the files, after what they hold pending.
    void write_direct() {
        attach(files_.symbol_file, output_.symbol_file());
        if (OutStream* console = output_.console()) attach(console_, *console);
        writing_direct_ = true;
    }

    void stop_writing_direct() {
        detach(files_.symbol_file, output_.symbol_file());
        if (OutStream* console = output_.console()) detach(console_, *console);
        writing_direct_ = false;
    }

    // `mine` writes to the file of `target` from now on; a target without
    // a file (tests keep the output in memory) takes the text instead, at
    // once and again in detach.
    static void attach(OutStream& mine, OutStream& target) {
        if (!target.file) {
            target.write(mine.text);
            mine.text.clear();
            return;
        }
        target.flush();
        mine.file = target.file;
        mine.flush();
    }

    static void detach(OutStream& mine, OutStream& target) {
        if (!mine.file) {
            target.write(mine.text);
            mine.text.clear();
            return;
        }
        mine.flush();
        mine.file = nullptr;
        if (mine.failed) target.failed = true;
        mine.failed = false;
    }

    OrderedOutput& output_;
    const std::vector<std::size_t>& units_;
    RunState run_;
    OutStream console_;
    OutputFiles files_;
    ConversionContext context_;
    ElfState elf_;
    std::unique_ptr<InfoWalk> walk_;
    std::size_t unit_ = 0;
    bool writing_direct_ = false;
};

}  // namespace

bool walk_units_on_threads(InfoWalk& walk, PassEnd& end) {
    const std::uint32_t threads = std::min(walk.run.threads, max_threads);
    if (threads < 2) return false;
    const InfoPlan plan = plan_info_units(walk);
    if (plan.units.size() < 2) return false;

    OrderedOutput output(walk, plan.units.size());
    std::vector<std::unique_ptr<UnitWorker>> workers;
    for (std::uint32_t i = 0; i < threads; ++i)
        workers.push_back(std::make_unique<UnitWorker>(walk, output, plan));
    std::vector<char> ran_out(threads, 0);
    std::vector<std::thread> started;
    for (std::uint32_t i = 1; i < threads; ++i) {
        // A thread the system will not start leaves its share to the
        // others: the units are taken from one queue.
        try {
            started.emplace_back([&, i] { ran_out[i] = !workers[i]->run(); });
        } catch (const std::system_error&) {
            break;
        }
    }
    ran_out[0] = !workers[0]->run();
    for (std::thread& thread : started) thread.join();
    // Out of memory on any thread ends the conversion as on one thread.
    if (std::find(ran_out.begin(), ran_out.end(), 1) != ran_out.end()) throw std::bad_alloc();
    end = output.stopped() ? output.end() : plan.end;
    return true;
}

}  // namespace kestrix::elf

#else

namespace kestrix::elf {

bool walk_units_on_threads(InfoWalk&, PassEnd&) { return false; }

}  // namespace kestrix::elf

#endif
