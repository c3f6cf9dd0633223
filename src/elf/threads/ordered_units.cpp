/*
 * Runs the units of a section on several threads and writes their output in unit order. Workers
 * take unit numbers from one atomic counter in work_units, buffer each unit's text, and hand it to
 * finish, which writes, under the mutex, every finished unit from the head on and moves the head
 * forward. The head's worker instead attaches its streams to the real output and writes straight;
 * finish_unit detaches them before handing on the rest. Queued bytes, the head and the abandoned
 * flag share one mutex and one condition variable, so any change wakes every waiter.
 */
#include "elf/threads/ordered_units.h"

namespace kestrix::elf {

// Only the trace level and, with a console, its UTF-8 setting carry over; the worker's own console
// buffer stands in so its text can be reordered.
void start_worker_run(RunState& mine, OutStream& console, const RunState& main) {
    mine.debug_level = main.debug_level;
    if (main.console) {
        mine.console = &console;
        console.utf8_terminal = main.console->utf8_terminal;
    }
}

}  // namespace kestrix::elf

#if KESTRIX_HAVE_THREADS

#include <algorithm>
#include <cassert>
#include <new>
#include <system_error>
#include <thread>

namespace kestrix::elf {

namespace {

// Bytes of finished units waiting for their turn, at most, before workers
// wait rather than start another unit.
constexpr std::size_t queued_limit = std::size_t{8} << 20;

// What a finished unit waiting for its turn counts for besides its bytes,
// so that a long run of units without output also waits in bounded memory.
constexpr std::size_t finished_unit_cost = 256;

// Buffers of written units kept for reuse, at most: a new buffer costs its
// pages again as it grows.
constexpr std::size_t max_spares = 4;

// Example: 1000 file bytes and 24 console bytes count 1280 against queued_limit; a unit with no
// output still counts 256.
std::size_t cost(const FinishedUnit& unit) {
    return unit.file_text.size() + unit.console_text.size() + finished_unit_cost;
}

// `mine` writes to the file of `target` from now on; a target without a
// file (tests keep the output in memory) takes the text instead, at once
// and again in detach.
void attach(OutStream& mine, OutStream& target) {
    if (!target.file) {
        target.write(mine.text);
        mine.text.clear();
        return;
    }
    // The target's pending text goes first, so it reaches the file before anything this worker
    // buffered.
    target.flush();
    mine.file = target.file;
    mine.flush();
}

void detach(OutStream& mine, OutStream& target) {
    if (!mine.file) {
        target.write(mine.text);
        mine.text.clear();
        return;
    }
    mine.flush();
    mine.file = nullptr;
    // A failed write moves to the target so the run sees it, and is cleared so the next unit
    // starts clean.
    if (mine.failed) target.failed = true;
    mine.failed = false;
}

}  // namespace

bool OrderedOutput::work_units(const std::function<bool(std::size_t)>& do_unit) {
    try {
        // fetch_add gives each unit number to one worker only; a refused wait or a unit that stops
        // ends the loop, which still returns true, since that is not running out of memory.
        for (std::size_t unit = next_.fetch_add(1); unit < unit_count_; unit = next_.fetch_add(1))
            if (!wait_for_room(unit) || !do_unit(unit)) return true;
    } catch (const std::bad_alloc&) {
        abandon();
        return false;
    }
    return true;
}

OutStream& OrderedOutput::head_file(std::size_t unit) {
    assert(is_head(unit) && "only the head unit writes straight to the output");
    (void)unit;
    return file_;
}

OutStream* OrderedOutput::head_console(std::size_t unit) {
    assert(is_head(unit) && "only the head unit writes straight to the console");
    (void)unit;
    return console_;
}

bool OrderedOutput::wait_for_turn(std::size_t unit) {
    std::unique_lock lock(mutex_);
    turn_.wait(lock, [&] { return head_.load() == unit || abandoned_; });
    return !abandoned_;
}

bool OrderedOutput::wait_for_room(std::size_t unit) {
    std::unique_lock lock(mutex_);
    // The head passes even over the limit, since the queued units can only be written after it.
    turn_.wait(lock, [&] { return queued_bytes_ <= queued_limit || head_.load() == unit || abandoned_; });
    return !abandoned_;
}

void OrderedOutput::finish(std::size_t unit, FinishedUnit&& output) {
    std::lock_guard lock(mutex_);
    queued_bytes_ += cost(output);
    finished_.emplace(unit, std::move(output));
    // A unit that stops the pass ends the loop without moving the head, and write_unit sets
    // abandoned_, so no later unit is ever written.
    for (auto next = finished_.find(head_.load()); !abandoned_ && next != finished_.end();
         next = finished_.find(head_.load())) {
        const bool stops = write_unit(next->second);
        keep_spare(next->second.file_text);
        keep_spare(next->second.console_text);
        finished_.erase(next);
        if (stops) break;
        // The release store pairs with the acquire load in is_head.
        head_.store(head_.load() + 1, std::memory_order_release);
    }
    // Waiters for their turn and for room both wake: the head and queued_bytes_ may have changed.
    turn_.notify_all();
}

std::string OrderedOutput::take_spare() {
    std::lock_guard lock(mutex_);
    if (spares_.empty()) return {};
    std::string text = std::move(spares_.back());
    spares_.pop_back();
    return text;
}

void OrderedOutput::abandon() {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
    turn_.notify_all();
}

bool OrderedOutput::abandoned() {
    std::lock_guard lock(mutex_);
    return abandoned_;
}

void OrderedOutput::keep_spare(std::string& text) {
    if (spares_.size() >= max_spares) return;
    text.clear();
    spares_.push_back(std::move(text));
}

bool OrderedOutput::write_unit(const FinishedUnit& unit) {
    queued_bytes_ -= cost(unit);
    file_.write_block(unit.file_text);
    if (console_) console_->write_block(unit.console_text);
    total_ += unit.count;
    if (!unit.stop) return false;
    stop_ = unit.stop;
    abandoned_ = true;
    return true;
}

void WorkerOutput::finish_unit(std::uint32_t count, std::optional<PassEnd> stop) {
    // Detaching flushes what is left straight to the output, so a head unit hands on empty text,
    // still needed to count it and move the head.
    if (writing_direct_) stop_writing_direct();
    FinishedUnit finished;
    finished.count = count;
    finished.stop = stop;
    finished.file_text.swap(file_.text);
    file_.text = output_.take_spare();
    if (console_) {
        finished.console_text.swap(console_->text);
        console_->text = output_.take_spare();
    }
    output_.finish(unit_, std::move(finished));
}

void WorkerOutput::write_direct() {
    attach(file_, output_.head_file(unit_));
    if (OutStream* console = output_.head_console(unit_); console_ && console) attach(*console_, *console);
    writing_direct_ = true;
}

void WorkerOutput::stop_writing_direct() {
    detach(file_, output_.head_file(unit_));
    if (OutStream* console = output_.head_console(unit_); console_ && console) detach(*console_, *console);
    writing_direct_ = false;
}

void run_on_threads(std::uint32_t threads, const std::function<bool(std::uint32_t)>& run_worker) {
    std::vector<char> ran_out(threads, 0);
    std::vector<std::thread> started;
    // Worker 0 runs on this thread; once a thread will not start, the others take its units from
    // the shared counter.
    for (std::uint32_t i = 1; i < threads; ++i) {
        try {
            started.emplace_back([&, i] { ran_out[i] = !run_worker(i); });
        } catch (const std::system_error&) {
            break;
        }
    }
    ran_out[0] = !run_worker(0);
    for (std::thread& thread : started) thread.join();
    // Any worker out of memory becomes one std::bad_alloc, thrown only after every thread has
    // joined.
    if (std::find(ran_out.begin(), ran_out.end(), 1) != ran_out.end()) throw std::bad_alloc();
}

}  // namespace kestrix::elf

#endif
