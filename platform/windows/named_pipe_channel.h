#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace keydeck {

// One request and one answer per connection, between the processes of one
// user's session, over a named pipe that only that user can open.

// The answer to a request, and what runs once the caller has read it (or
// went away without reading).
struct PipeAnswer {
    std::string bytes;
    std::function<void()> afterSent;
};
// Runs on the channel's own thread.
using PipeHandler = std::function<PipeAnswer(const std::string& request)>;

// Served while alive; destroying it stops the thread (even one waiting for a
// caller) and joins it.
class PipeServer {
public:
    virtual ~PipeServer() = default;
};

// Serves `name`'s pipe; null when another process serves it already or the
// system refuses. Requests longer than `maxRequest` are dropped unanswered.
std::unique_ptr<PipeServer> ServeNamedPipe(const std::string& name, std::size_t maxRequest,
                                           PipeHandler handler);

// True while some process serves `name`'s pipe.
bool NamedPipeServed(const std::string& name);

// Sends `request` and waits for the answer; none when nobody serves the pipe,
// a process of another user does, no instance of it became free within
// `wait`, the answer is longer than `maxAnswer`, or the line broke.
std::optional<std::string> SendPipeRequest(const std::string& name, const std::string& request,
                                           std::size_t maxAnswer, std::chrono::milliseconds wait);

// The pipe's full name: `base` for this user (`userSid`, as text) in this
// logon session, so that two users, or one user's two sessions, never meet.
std::wstring PipePath(const std::string& base, const std::wstring& userSid, uint32_t sessionId);
// The same for the calling process's user and session; empty when the
// system does not say who that is.
std::wstring PipePathForThisSession(const std::string& base);
// The named mutex the serving process holds beside the pipe, so that one
// process alone serves it even where the system lets a second create it.
std::wstring PipeServerLockName(const std::wstring& pipePath);
// The security descriptor that lets `userSid` alone open the pipe.
std::wstring PipeSecurity(const std::wstring& userSid);

}  // namespace keydeck
