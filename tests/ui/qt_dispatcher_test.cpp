#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <thread>
#include <vector>

#include "ui/framework/qt_dispatcher.h"

namespace keydeck {
namespace {

void PumpUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) QCoreApplication::processEvents();
}

TEST(QtDispatcherTest, PostAndCallAndWaitRunOnTheUiThread) {
    QtDispatcher dispatcher(QCoreApplication::instance());
    EXPECT_TRUE(dispatcher.IsUiThread());
    std::atomic<bool> ranOnUi{false};
    std::atomic<bool> answered{false};
    std::atomic<bool> result{false};
    std::thread worker([&] {
        EXPECT_FALSE(dispatcher.IsUiThread());
        result = dispatcher.CallAndWait([&] { ranOnUi = dispatcher.IsUiThread(); },
                                        std::chrono::seconds(10));
        answered = true;
    });
    PumpUntil([&] { return answered.load(); });
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_TRUE(ranOnUi);

    int posted = 0;
    dispatcher.Post([&] { ++posted; });
    EXPECT_EQ(posted, 0);  // later, never inline
    PumpUntil([&] { return posted == 1; });
    EXPECT_EQ(posted, 1);
}

TEST(QtDispatcherTest, CallAndWaitGivesUpWhenTheUiThreadDoesNotAnswer) {
    QtDispatcher dispatcher(QCoreApplication::instance());
    auto ran = std::make_shared<std::atomic<bool>>(false);
    bool result = true;
    std::thread worker([&] {
        result = dispatcher.CallAndWait([ran] { *ran = true; }, std::chrono::milliseconds(50));
    });
    worker.join();  // the UI thread pumps nothing meanwhile
    EXPECT_FALSE(result);
    PumpUntil([&] { return ran->load(); });  // the late call still runs, safely
    EXPECT_TRUE(*ran);
}

TEST(QtDispatcherTest, WorkFromAnotherThreadRunsInOrderAndNoneOutlivesTheDispatcher) {
    std::vector<int> seen;
    {
        QtDispatcher dispatcher(QCoreApplication::instance());
        std::thread worker([&] {
            for (int i = 0; i < 1000; ++i) dispatcher.Post([&seen, i] { seen.push_back(i); });
        });
        worker.join();
        PumpUntil([&] { return seen.size() == 1000; });
        ASSERT_EQ(seen.size(), 1000U);
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)], i);
        dispatcher.Post([&seen] { seen.push_back(-1); });
    }
    // Work still queued when its dispatcher went is dropped, not run late.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(seen.size(), 1000U);
}

}  // namespace
}  // namespace keydeck
