#pragma once
// Work on several threads, results in input order.

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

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
    window = std::max(window, 1);
    workers = std::max(1, std::min(workers, count));
    std::vector<std::optional<T>> pending(static_cast<size_t>(window));
    std::mutex mutex;
    std::condition_variable ready, space;
    int next = 0;      // the next index a worker takes; guarded by mutex
    int consumed = 0;  // results handed to consume so far; guarded by mutex
    bool stop = false; // guarded by mutex

    auto work = [&] {
        while (true) {
            int i;
            {
                std::unique_lock lock(mutex);
                space.wait(lock, [&] { return stop || next >= count || next < consumed + window; });
                if (stop || next >= count) return;
                i = next++;
            }
            T result = produce(i);
            {
                std::lock_guard lock(mutex);
                pending[static_cast<size_t>(i % window)].emplace(std::move(result));
            }
            ready.notify_all();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(workers));
    for (int t = 0; t < workers; ++t)
        threads.emplace_back(work);

    for (int i = 0; i < count; ++i) {
        T result;
        {
            std::unique_lock lock(mutex);
            std::optional<T>& slot = pending[static_cast<size_t>(i % window)];
            ready.wait(lock, [&] { return slot.has_value(); });
            result = std::move(*slot);
            slot.reset();
            consumed = i + 1;
        }
        space.notify_all();
        if (!consume(i, std::move(result))) break;
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    space.notify_all();
    for (std::thread& t : threads)
        t.join();
}
