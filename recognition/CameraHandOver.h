#pragma once
// The hand-over of frames from the thread that produces them (the camera's
// capture thread) to a reader thread: one slot that holds the newest item. A
// new item replaces one not yet taken, which counts as dropped, so a busy
// reader never falls behind the camera and never queues frames up.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

template <typename T> class NewestSlot {
  public:
    // Keeps item as the newest; one still waiting is dropped. Any thread.
    void put(T item) {
        {
            std::lock_guard lock(mutex_);
            if (closed_) return;
            if (item_) ++dropped_;
            item_ = std::move(item);
            ++put_;
        }
        ready_.notify_one();
    }

    // Waits for an item and takes it; nothing once closed.
    std::optional<T> take() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return item_ || closed_; });
        if (closed_) return std::nullopt;
        std::optional<T> out = std::move(item_);
        item_.reset();
        return out;
    }

    // True when nothing waits to be taken.
    bool empty() const {
        std::lock_guard lock(mutex_);
        return !item_;
    }

    // Ends every take(), now and later; later puts are ignored.
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            item_.reset();
        }
        ready_.notify_all();
    }

    // Items put, and items replaced before they were taken.
    std::uint64_t putCount() const {
        std::lock_guard lock(mutex_);
        return put_;
    }
    std::uint64_t droppedCount() const {
        std::lock_guard lock(mutex_);
        return dropped_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::optional<T> item_;
    bool closed_ = false;
    std::uint64_t put_ = 0;
    std::uint64_t dropped_ = 0;
};
