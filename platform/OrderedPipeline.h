#pragma once
// Work on several threads, results in input order.

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The steps of an ordered pipeline. Items are taken from `next` one at a time,
// in order; `make` turns each into a result on one of `workers` threads;
// `consume` receives every result on the calling thread in input order, as
// soon as it and every result before it are done. At most `window` items (at
// least one) are taken ahead of the one consume waits for, so memory stays
// bounded.
template <typename In, typename T>
struct PipelineSteps {
    // Called under the pipeline's lock, so never twice at once; nullopt ends
    // the input. It is not called again once the run is ending: what it has
    // not handed out stays there for the caller.
    std::function<std::optional<In>()> next;
    std::function<T(In&&, int index)> make; // must not throw
    // Optional: asked before waiting for item `index`; false ends the run.
    std::function<bool(int index)> keepGoing;
    // False ends the run.
    std::function<bool(int index, T&&)> consume;
    // Optional: after the run, each item taken but never consumed, in no
    // particular order.
    std::function<void(T&&)> dropped;
    int workers = 1;
    int window = 64;
};

// Runs the steps; returns how many results consume received. When the run
// ends early, no further item is taken and the items in progress are made,
// then handed to `dropped`.
template <typename In, typename T>
int runPipeline(const PipelineSteps<In, T>& steps) {
    const int window = std::max(steps.window, 1);
    const int workers = std::max(steps.workers, 1);
    // Item i, once made, waits in pending[i % window] for consume.
    std::vector<std::optional<T>> pending(static_cast<size_t>(window));
    std::mutex mutex;
    std::condition_variable readyChanged, spaceChanged;
    int taken = 0;     // items taken from next; guarded by mutex
    int consumed = 0;  // results handed to consume; guarded by mutex
    int count = -1;    // known once next is exhausted; guarded by mutex
    bool stop = false; // guarded by mutex

    auto work = [&] {
        while (true) {
            int i;
            std::optional<In> in;
            {
                std::unique_lock lock(mutex);
                spaceChanged.wait(lock, [&] { return stop || count >= 0 || taken < consumed + window; });
                if (!stop && count < 0) {
                    in = steps.next();
                    if (!in) count = taken;
                }
                if (!in) {
                    readyChanged.notify_all();
                    spaceChanged.notify_all();
                    return;
                }
                i = taken++;
            }
            T result = steps.make(std::move(*in), i);
            {
                std::lock_guard lock(mutex);
                pending[static_cast<size_t>(i % window)].emplace(std::move(result));
            }
            // Only the calling thread waits for results to come ready.
            readyChanged.notify_one();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(workers));
    for (int t = 0; t < workers; ++t) threads.emplace_back(work);

    for (int i = 0;; ++i) {
        if (steps.keepGoing && !steps.keepGoing(i)) break;
        std::optional<T> result;
        {
            std::unique_lock lock(mutex);
            std::optional<T>& slot = pending[static_cast<size_t>(i % window)];
            readyChanged.wait(lock, [&] { return slot || (count >= 0 && i >= count); });
            if (!slot) break; // every item is done
            result = std::move(slot);
            slot.reset();
            consumed = i + 1;
        }
        spaceChanged.notify_one(); // room for one more item
        if (!steps.consume(i, std::move(*result))) break;
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    spaceChanged.notify_all();
    for (std::thread& t : threads) t.join();
    if (steps.dropped)
        for (std::optional<T>& slot : pending)
            if (slot) steps.dropped(std::move(*slot));
    return consumed;
}

// Runs produce(i) for every i in 0..count-1 on `workers` threads and hands each
// result to consume(i, result) on the calling thread, in index order, as soon as
// it and every result before it are ready. At most `window` results (at least
// one) are made ahead of the one consume waits for, so memory stays bounded.
// consume returning false ends the run: no further item starts, the items in
// progress are finished and dropped. produce must not throw.
template <typename T>
void runOrdered(int count, int workers, int window, const std::function<T(int)>& produce,
                const std::function<bool(int, T&&)>& consume) {
    if (count <= 0) return;
    int next = 0; // read and written under the pipeline's lock only
    PipelineSteps<int, T> steps;
    steps.next = [&]() -> std::optional<int> {
        if (next >= count) return std::nullopt;
        return next++;
    };
    steps.make = [&](int&& i, int) { return produce(i); };
    steps.consume = consume;
    steps.workers = std::min(workers, count);
    steps.window = window;
    runPipeline(steps);
}
