#pragma once
// The main window's engine choice, logo switch and logo size, as a snapshot that
// any thread may read while the user changes them.

#include <atomic>

struct RenderSnapshot {
    int engine = 1; // 1 or 2
    bool logoOn = false;
    int logoSize = 50;
};

class RenderChoice {
public:
    RenderSnapshot snapshot() const {
        return {engine_.load(std::memory_order_acquire), logoOn_.load(std::memory_order_acquire),
                logoSize_.load(std::memory_order_acquire)};
    }
    void setEngine(int engine) { engine_.store(engine, std::memory_order_release); }
    void setLogoOn(bool on) { logoOn_.store(on, std::memory_order_release); }
    void setLogoSize(int size) { logoSize_.store(size, std::memory_order_release); }

private:
    std::atomic<int> engine_{1};
    std::atomic<bool> logoOn_{false};
    std::atomic<int> logoSize_{50};
};
