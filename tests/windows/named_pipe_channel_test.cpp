// The user's own named pipe between a running KeyDeck and later starts.
#include "platform/windows/named_pipe_channel.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace keydeck {
namespace {

using namespace std::chrono_literals;

// A name no other test process uses.
std::string TestPipe(const char* what) {
    return std::string("KeyDeckTest-") + what + "-" + std::to_string(::GetCurrentProcessId());
}

TEST(NamedPipeChannel, NamesAndSecurityAreTheUsersOwn) {
    const struct {
        std::string base;
        std::wstring sid;
        uint32_t session;
        std::wstring path;
        std::wstring security;
    } cases[] = {
        {"KeyDeck", L"S-1-5-21-1-2-3-1001", 1, L"\\\\.\\pipe\\KeyDeck-S-1-5-21-1-2-3-1001-1",
         L"D:P(A;;GA;;;S-1-5-21-1-2-3-1001)"},
        // Another user, or the same user in another session, gets another pipe.
        {"KeyDeck", L"S-1-5-21-1-2-3-1002", 1, L"\\\\.\\pipe\\KeyDeck-S-1-5-21-1-2-3-1002-1",
         L"D:P(A;;GA;;;S-1-5-21-1-2-3-1002)"},
        {"KeyDeck", L"S-1-5-21-1-2-3-1001", 2, L"\\\\.\\pipe\\KeyDeck-S-1-5-21-1-2-3-1001-2",
         L"D:P(A;;GA;;;S-1-5-21-1-2-3-1001)"},
        {"KeyDeck-demo", L"S-1-5-18", 0, L"\\\\.\\pipe\\KeyDeck-demo-S-1-5-18-0",
         L"D:P(A;;GA;;;S-1-5-18)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PipePath(c.base, c.sid, c.session), c.path);
        EXPECT_EQ(PipeSecurity(c.sid), c.security);
        // No backslash: the system takes none in an object's own name.
        const std::wstring lock = PipeServerLockName(c.path);
        EXPECT_EQ(lock, c.path.substr(9) + L".server");
        EXPECT_EQ(lock.find(L'\\'), std::wstring::npos);
    }
    // This process's user and session stand in the name.
    const std::wstring here = PipePathForThisSession("KeyDeck");
    EXPECT_EQ(here.rfind(L"\\\\.\\pipe\\KeyDeck-S-1-", 0), 0u);
    DWORD session = 0;
    ASSERT_TRUE(::ProcessIdToSessionId(::GetCurrentProcessId(), &session));
    EXPECT_EQ(here.substr(here.size() - std::to_wstring(session).size() - 1),
              L"-" + std::to_wstring(session));
}

TEST(NamedPipeChannel, AnswersEachCallOnItsOwnThreadAndRunsTheAfterwardsOnce) {
    const std::string name = TestPipe("answers");
    std::mutex mutex;
    std::condition_variable changed;
    std::thread::id handlerThread;
    int afterwards = 0;
    auto server = ServeNamedPipe(name, 1 << 20, [&](const std::string& request) {
        std::lock_guard lock(mutex);
        handlerThread = std::this_thread::get_id();
        // Long answers come back in more than one piece of the pipe's buffer.
        const std::string answer = request == "long" ? std::string(300000, 'z') : "re:" + request;
        return PipeAnswer{answer, [&] {
                              std::lock_guard inner(mutex);
                              ++afterwards;
                              changed.notify_all();
                          }};
    });
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(NamedPipeServed(name));
    // The name is held: a second server (a second KeyDeck) does not get it.
    EXPECT_EQ(ServeNamedPipe(name, 1 << 20, [](const std::string&) { return PipeAnswer{}; }),
              nullptr);

    const std::string requests[] = {"status", "", std::string(5000, 'q'), "long", "again"};
    int calls = 0;
    for (const std::string& request : requests) {
        const auto answer = SendPipeRequest(name, request, 1 << 20, 2000ms);
        ASSERT_TRUE(answer.has_value()) << request.size();
        EXPECT_EQ(*answer, request == "long" ? std::string(300000, 'z') : "re:" + request);
        ++calls;
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, 30s, [&] { return afterwards == calls; }));
        EXPECT_NE(handlerThread, std::this_thread::get_id());
    }
    // An answer longer than the caller takes is no answer.
    EXPECT_FALSE(SendPipeRequest(name, "long", 1000, 2000ms).has_value());

    server.reset();
    EXPECT_FALSE(NamedPipeServed(name));
    EXPECT_FALSE(SendPipeRequest(name, "status", 1 << 20, 200ms).has_value());
    // Released with the server: the next KeyDeck serves it.
    EXPECT_NE(ServeNamedPipe(name, 1 << 20, [](const std::string&) { return PipeAnswer{}; }),
              nullptr);
}

TEST(NamedPipeChannel, AnOverlongRequestGoesUnansweredAndTheNextIsServed) {
    const std::string name = TestPipe("overlong");
    std::atomic<int> handled{0};
    auto server = ServeNamedPipe(name, 64, [&](const std::string& request) {
        ++handled;
        return PipeAnswer{request, {}};
    });
    ASSERT_NE(server, nullptr);
    EXPECT_FALSE(SendPipeRequest(name, std::string(65, 'x'), 1 << 20, 2000ms).has_value());
    EXPECT_EQ(handled.load(), 0);
    EXPECT_EQ(SendPipeRequest(name, std::string(64, 'y'), 1 << 20, 2000ms), std::string(64, 'y'));
    EXPECT_EQ(handled.load(), 1);
}

TEST(NamedPipeChannel, StoppingEndsTheThreadWhateverItWaitsFor) {
    // Waiting for a caller.
    auto idle = ServeNamedPipe(TestPipe("idle"), 64, [](const std::string&) {
        return PipeAnswer{"x", {}};
    });
    ASSERT_NE(idle, nullptr);
    idle.reset();

    // Waiting for a caller that connected and sends nothing.
    const std::string name = TestPipe("silent");
    std::atomic<int> handled{0};
    auto server = ServeNamedPipe(name, 64, [&](const std::string&) {
        ++handled;
        return PipeAnswer{"x", {}};
    });
    ASSERT_NE(server, nullptr);
    const std::wstring path = PipePathForThisSession(name);
    HANDLE silent = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(silent, INVALID_HANDLE_VALUE);
    server.reset();  // returns only once the thread has ended
    ::CloseHandle(silent);
    EXPECT_EQ(handled.load(), 0);
}

}  // namespace
}  // namespace keydeck
