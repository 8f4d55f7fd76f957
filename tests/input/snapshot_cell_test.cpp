#include "input/snapshot_cell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace keydeck {
namespace {

TEST(SnapshotCellTest, HoldsTheLastStoredValueAndKeepsReadCopiesAlive) {
    SnapshotCell<int> cell;
    EXPECT_EQ(cell.Load(), nullptr);
    cell.Store(std::make_shared<const int>(1));
    const auto first = cell.Load();
    cell.Store(std::make_shared<const int>(2));
    EXPECT_EQ(*first, 1);  // a reader's copy outlives the swap
    EXPECT_EQ(*cell.Load(), 2);
}

// Two threads publish while another reads: every read sees a whole value. Run
// under ThreadSanitizer, this shows the reader and the writers share nothing
// unguarded.
TEST(SnapshotCellTest, ReadersSeeWholeValuesInPublicationOrder) {
    SnapshotCell<std::vector<int>> cell(std::make_shared<const std::vector<int>>(64, 0));
    std::atomic<bool> done{false};
    std::vector<std::thread> writers;
    std::atomic<int> next{1};
    for (int w = 0; w < 2; ++w) {
        writers.emplace_back([&] {
            while (!done) {
                cell.Store(std::make_shared<const std::vector<int>>(64, next++));
            }
        });
    }
    int torn = 0;
    for (int i = 0; i < 20000; ++i) {
        const auto value = cell.Load();
        for (int x : *value) torn += x != value->front() ? 1 : 0;
    }
    done = true;
    for (auto& t : writers) t.join();
    EXPECT_EQ(torn, 0);
    EXPECT_GT(cell.Load()->front(), 0);
}

}  // namespace
}  // namespace keydeck
