#include "platform/linux/watcher_thread.h"

#include <poll.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <string>
#include <vector>

#include "platform/dispatcher.h"

namespace keydeck {
namespace {

ForegroundWindow Window(const char* windowClass) {
    ForegroundWindow w;
    w.windowClass = windowClass;
    return w;
}

// A body like a watcher's: reports, then waits on the wake descriptor alone
// and reports once more on the way out, which nobody may see.
WatcherThread::Body ReportThenWait(WatcherThread& thread, const char* windowClass,
                                   std::promise<void>& waiting, std::atomic<int>& ended) {
    return [&thread, windowClass, &waiting, &ended](int wakeFd) {
        thread.Deliver(Window(windowClass));
        waiting.set_value();
        pollfd fd{wakeFd, POLLIN, 0};
        while (poll(&fd, 1, -1) < 0 && errno == EINTR) {
        }
        thread.Deliver(Window("late"));
        ++ended;
    };
}

TEST(WatcherThread, StopWakesAndJoinsTheBodyAndDropsItsLaterReports) {
    QueueDispatcher dispatcher;
    std::vector<std::string> seen;
    auto record = [&](const ForegroundWindow& w) { seen.push_back(w.windowClass); };
    std::atomic<int> ended{0};
    {
        WatcherThread thread(dispatcher);
        std::promise<void> first;
        ASSERT_TRUE(thread.Start(record, ReportThenWait(thread, "Game", first, ended)));
        first.get_future().wait();
        dispatcher.RunPending();
        EXPECT_EQ(seen, std::vector<std::string>{"Game"});

        thread.Stop();
        EXPECT_EQ(ended, 1);
        dispatcher.RunPending();
        EXPECT_EQ(seen, std::vector<std::string>{"Game"});
        thread.Stop();  // twice is harmless

        // Started again while running: the first body ends before the second
        // begins, and only the second one's reports arrive.
        std::promise<void> second;
        std::promise<void> third;
        ASSERT_TRUE(thread.Start(record, ReportThenWait(thread, "Editor", second, ended)));
        second.get_future().wait();
        ASSERT_TRUE(thread.Start(record, ReportThenWait(thread, "Mail", third, ended)));
        EXPECT_EQ(ended, 2);
        third.get_future().wait();
        dispatcher.RunPending();
        EXPECT_EQ(seen, (std::vector<std::string>{"Game", "Mail"}));
    }
    // Going away ends the thread it runs.
    EXPECT_EQ(ended, 3);
    dispatcher.RunPending();
    EXPECT_EQ(seen, (std::vector<std::string>{"Game", "Mail"}));
}

}  // namespace
}  // namespace keydeck
