// Units of a section worked on several threads, their output written in
// unit order: the machinery that the ".debug_info" walk (unit_workers.cpp)
// and the traced ".debug_line" pass (line_unit_workers.cpp) share.
//
// Each worker writes one output file and the console into buffers of its
// own. Memory stays bounded whatever the units' sizes: the worker of the
// first unit not yet written (the head) writes straight to the files once
// it sees, between two steps, that its unit is the head; another worker
// that has buffered unit_buffer_limit bytes waits between two steps of its
// unit until its unit is the head; and no worker starts a unit while
// finished units waiting for their turn hold more than queued_limit bytes.
//
// The head's invariant: the worker of the head unit is the only one that
// writes the output file and the console outside the lock (straight, from
// its between_steps to the end of its unit). Every other write happens
// under the lock, in finish, and only of finished units whose turn has
// come; while the head unit is not finished no later unit's turn comes, so
// no write under the lock meets the head's. OrderedOutput hands its file
// and console out for straight writing only to the head unit (head_file,
// head_console), and asserts it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "driver/out_stream.h"
#include "driver/run_state.h"
#include "elf/elf_state.h"
#include "elf/threads/unit_hand_off.h"

namespace kestrix::elf {

// Threads used at most: the work is the same, split finer.
constexpr std::uint32_t max_unit_threads = 8;

// A worker's own run: the trace switch of `main`, fresh counters, and
// `console` (a buffer of the worker's) as its console when `main` has one.
void start_worker_run(RunState& mine, OutStream& console, const RunState& main);

}  // namespace kestrix::elf

#if KESTRIX_HAVE_THREADS

#include <atomic>
#include <cassert>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace kestrix::elf {

// The output of one unit done ahead of its turn.
struct FinishedUnit {
    std::string file_text;
    std::string console_text;
    std::uint32_t count = 0;    // symbols or lines the unit wrote
    std::optional<PassEnd> stop;  // set when the unit stops the pass
};

// The output file and console of the conversion, written in unit order.
class OrderedOutput {
public:
    // `total` is the run's counter of what the units write.
    OrderedOutput(OutStream& file, OutStream* console, std::uint32_t& total, std::size_t units)
        : file_(file), console_(console), total_(total), unit_count_(units) {}

    // Hands units in order to `do_unit` (false: stop taking them) until
    // none is left or the pass was given up. False when it ran out of
    // memory; the pass is then given up (abandon).
    bool work_units(const std::function<bool(std::size_t)>& do_unit);
    bool is_head(std::size_t unit) const { return head_.load(std::memory_order_acquire) == unit; }
    // The output file and console, to the worker of `unit` for writing
    // straight, outside the lock: only while `unit` is the head (asserted).
    OutStream& head_file(std::size_t unit);
    OutStream* head_console(std::size_t unit);

    // Waits until `unit` is the head; false when the pass was given up.
    bool wait_for_turn(std::size_t unit);
    // Waits until finished units hold few enough bytes to start `unit`.
    // The head never waits: the others wait for it.
    bool wait_for_room(std::size_t unit);
    // Records a finished unit and writes every finished unit whose turn has
    // come.
    void finish(std::size_t unit, FinishedUnit&& output);
    // A buffer for the next unit: one written before (its memory already
    // touched), else a new one.
    std::string take_spare();
    // A worker could not go on (out of memory): the pass is given up. The
    // other workers take no further unit, stop waiting, and end when their
    // current unit ends; nothing more is written.
    void abandon();
    bool abandoned();
    // Set once a unit that stops the pass has been written.
    const std::optional<PassEnd>& stop() const { return stop_; }

private:
    void keep_spare(std::string& text);
    // True when the unit stops the pass: nothing after it is written.
    bool write_unit(const FinishedUnit& unit);

    OutStream& file_;
    OutStream* console_;
    std::uint32_t& total_;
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
    std::optional<PassEnd> stop_;
};

// A worker's own output file and console, and their hand-on to the
// ordered output: buffered while the worker's unit waits for its turn,
// written straight through once it is the head.
class WorkerOutput {
public:
    // `file` and `console` (null without one) are the worker's own streams.
    WorkerOutput(OrderedOutput& output, OutStream& file, OutStream* console)
        : output_(output), file_(file), console_(console) {}

    void start_unit(std::size_t unit) {
        unit_ = unit;
        writing_direct_ = false;
    }
    // Between two steps of the unit.
    void between_steps() {
        if (writing_direct_) {
            assert(output_.is_head(unit_) && "the head stays the head until its unit is finished");
            return;
        }
        if (output_.is_head(unit_)) return write_direct();
        if (buffered() > unit_buffer_limit && output_.wait_for_turn(unit_)) write_direct();
    }
    // Hands the unit's output, `count` and `stop` on to the ordered output.
    void finish_unit(std::uint32_t count, std::optional<PassEnd> stop);

    // Bytes a worker buffers for a unit that is not the head before it
    // waits for its turn. A unit's output is a few times its size, and a
    // unit of a compiler's module some kilobytes to a few megabytes.
    static constexpr std::size_t unit_buffer_limit = std::size_t{4} << 20;

private:
    std::size_t buffered() const { return file_.text.size() + (console_ ? console_->text.size() : 0); }
    // The unit is the head: what it buffered, and from now on everything it
    // writes, goes straight to the files, after what they hold pending.
    void write_direct();
    void stop_writing_direct();

    OrderedOutput& output_;
    OutStream& file_;
    OutStream* console_;
    std::size_t unit_ = 0;
    bool writing_direct_ = false;
};

// Runs `run_worker(i)` for i = 0 .. threads - 1, worker 0 on this thread,
// the others on threads of their own; a thread the system will not start
// leaves its share to the others (they take units from one queue). Each
// call returns false when it ran out of memory; the conversion then ends
// as on one thread (std::bad_alloc).
void run_on_threads(std::uint32_t threads, const std::function<bool(std::uint32_t)>& run_worker);

}  // namespace kestrix::elf

#endif
