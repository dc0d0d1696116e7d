#include "OrderedPipeline.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Item {
    int value = 0;
    std::string payload; // something to move
};

struct Outcome {
    int taken = 0;
    int consumed = 0;
    int dropped = 0;
    bool inOrder = true;
};

// A run over `count` inputs that ends before item `stopAt` (-1: never).
Outcome run(int count, int stopAt, int workers, int window) {
    Outcome r;
    PipelineSteps<int, Item> steps;
    steps.next = [&]() -> std::optional<int> {
        if (r.taken >= count) return std::nullopt;
        return r.taken++;
    };
    steps.make = [](int&& v, int index) {
        return Item{2 * v, std::string(static_cast<size_t>(index % 40), 'x')};
    };
    steps.keepGoing = [&](int index) { return index != stopAt; };
    int expected = 0;
    steps.consume = [&](int index, Item&& item) {
        r.inOrder = r.inOrder && index == expected++ && item.value == 2 * index;
        return true;
    };
    steps.dropped = [&](Item&&) { ++r.dropped; };
    steps.workers = workers;
    steps.window = window;
    r.consumed = runPipeline(steps);
    return r;
}

} // namespace

// Results reach consume in input order; a run
// that ends early takes nothing more from the input and hands every item it
// took but did not consume to `dropped`, so nothing is lost uncounted.
TEST(OrderedPipeline, OrderAndItemsLeftOver) {
    struct Case {
        int count, stopAt, workers, window;
    } cases[] = {{0, -1, 2, 4},    {1, -1, 4, 1},   {300, -1, 3, 8}, {300, -1, 1, 1},
                 {300, 150, 3, 8}, {300, 0, 2, 64}, {500, 499, 4, 3}};
    for (int repeat = 0; repeat < 5; ++repeat)
        for (const Case& c : cases) {
            const Outcome r = run(c.count, c.stopAt, c.workers, c.window);
            EXPECT_TRUE(r.inOrder) << c.count << " " << c.stopAt;
            if (c.stopAt < 0) {
                EXPECT_EQ(r.consumed, c.count);
                EXPECT_EQ(r.dropped, 0);
            } else {
                EXPECT_EQ(r.consumed, c.stopAt);
                EXPECT_EQ(r.consumed + r.dropped, r.taken) << "every item taken is consumed or dropped";
                EXPECT_LE(r.taken, c.stopAt + c.window) << "at most a window ahead";
            }
        }
}

// consume returning false ends the run after that item.
TEST(OrderedPipeline, RunOrderedStopsWhereConsumeSays) {
    std::vector<int> seen;
    runOrdered<int>(100, 4, 5, [](int i) { return i * i; }, [&](int i, int&& v) {
        seen.push_back(v);
        return i < 60;
    });
    ASSERT_EQ(seen.size(), 61u);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], static_cast<int>(i * i));
}
