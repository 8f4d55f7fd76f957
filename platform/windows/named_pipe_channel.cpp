#include "platform/windows/named_pipe_channel.h"

#include <windows.h>
// After windows.h, which they need.
#include <sddl.h>

#include <array>
#include <thread>
#include <utility>
#include <vector>

#include "platform/windows/wide_text.h"

namespace keydeck {

namespace {

class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle)
        : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    ~UniqueHandle() { Close(); }
    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    void Close() {
        if (handle_ != nullptr) ::CloseHandle(handle_);
        handle_ = nullptr;
    }
    HANDLE handle_ = nullptr;
};

// Memory the system hands out with LocalAlloc.
template <typename T>
class LocalMemory {
public:
    LocalMemory() = default;
    LocalMemory(const LocalMemory&) = delete;
    LocalMemory& operator=(const LocalMemory&) = delete;
    ~LocalMemory() {
        if (data_ != nullptr) ::LocalFree(data_);
    }
    T** out() { return &data_; }
    T* get() const { return data_; }

private:
    T* data_ = nullptr;
};

// The user a process runs as, as text; empty when the system does not say.
std::wstring ProcessUserSid(HANDLE process) {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &raw)) return {};
    const UniqueHandle token(raw);
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<BYTE> buffer(size);
    if (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
    const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
    LocalMemory<wchar_t> text;
    if (!::ConvertSidToStringSidW(user->User.Sid, text.out())) return {};
    return text.get();
}

std::wstring ThisUserSid() {
    return ProcessUserSid(::GetCurrentProcess());
}

// Whether the process at the other end of `pipe` runs as this user: a pipe
// of this name made by anyone else (before KeyDeck started) gets no request.
bool ServedByThisUser(HANDLE pipe) {
    ULONG pid = 0;
    if (!::GetNamedPipeServerProcessId(pipe, &pid)) return false;
    const UniqueHandle server(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!server) return false;
    const std::wstring sid = ProcessUserSid(server.get());
    return !sid.empty() && sid == ThisUserSid();
}

constexpr DWORD kBufferSize = 4096;
// How long a caller may take to send its request or read its answer.
constexpr DWORD kCallerTimeoutMs = 5000;

enum class IoResult { kDone, kMore, kStopped, kFailed };

// Starts an overlapped operation on `pipe` and waits for it, for `stop`, or
// for the time-out; an operation left waiting is cancelled before this
// returns, so its buffer is free again.
template <typename Start>
IoResult Overlapped(HANDLE pipe, HANDLE stop, HANDLE event, DWORD timeoutMs, DWORD* bytes,
                    Start&& start) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = event;
    ::ResetEvent(event);
    *bytes = 0;
    if (!start(&overlapped)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_PIPE_CONNECTED) return IoResult::kDone;
        if (error != ERROR_IO_PENDING && error != ERROR_MORE_DATA) return IoResult::kFailed;
    }
    const std::array<HANDLE, 2> events{stop, event};
    const DWORD which = ::WaitForMultipleObjects(2, events.data(), FALSE, timeoutMs);
    if (which != WAIT_OBJECT_0 + 1) {
        ::CancelIoEx(pipe, &overlapped);
        ::GetOverlappedResult(pipe, &overlapped, bytes, TRUE);
        return which == WAIT_OBJECT_0 ? IoResult::kStopped : IoResult::kFailed;
    }
    if (::GetOverlappedResult(pipe, &overlapped, bytes, FALSE)) return IoResult::kDone;
    return ::GetLastError() == ERROR_MORE_DATA ? IoResult::kMore : IoResult::kFailed;
}

class NamedPipeServer final : public PipeServer {
public:
    NamedPipeServer(std::wstring path, std::size_t maxRequest, PipeHandler handler)
        : path_(std::move(path)), maxRequest_(maxRequest), handler_(std::move(handler)) {}

    ~NamedPipeServer() override {
        if (stop_) ::SetEvent(stop_.get());
        if (thread_.joinable()) thread_.join();
    }

    // Takes the name; false when another process holds it or the system refuses.
    bool Start(const std::wstring& userSid) {
        lock_ = UniqueHandle(::CreateMutexW(nullptr, FALSE, PipeServerLockName(path_).c_str()));
        if (!lock_ || ::GetLastError() == ERROR_ALREADY_EXISTS) return false;
        const std::wstring sddl = PipeSecurity(userSid);
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                    security_.out(), nullptr)) {
            return false;
        }
        stop_ = UniqueHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        io_ = UniqueHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!stop_ || !io_) return false;
        UniqueHandle first = CreateInstance(true);
        if (!first) return false;
        thread_ =
            std::thread([this, first = std::move(first)]() mutable { Run(std::move(first)); });
        return true;
    }

private:
    UniqueHandle CreateInstance(bool first) {
        SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), security_.get(), FALSE};
        const DWORD open =
            PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
        return UniqueHandle(::CreateNamedPipeW(
            path_.c_str(), open,
            PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
            PIPE_UNLIMITED_INSTANCES, kBufferSize, kBufferSize, 0, &attributes));
    }

    void Run(UniqueHandle listening) {
        for (;;) {
            DWORD bytes = 0;
            const IoResult connected =
                Overlapped(listening.get(), stop_.get(), io_.get(), INFINITE, &bytes,
                           [&](OVERLAPPED* o) { return ::ConnectNamedPipe(listening.get(), o); });
            if (connected == IoResult::kStopped) return;
            // A caller that went before it was seen; a pause keeps a pipe the
            // system keeps failing from spinning this thread.
            if (connected == IoResult::kFailed &&
                ::WaitForSingleObject(stop_.get(), 100) == WAIT_OBJECT_0) {
                return;
            }
            // The name stays served while this caller is answered.
            UniqueHandle next = CreateInstance(false);
            if (connected == IoResult::kDone && !Answer(listening.get())) return;
            ::DisconnectNamedPipe(listening.get());
            if (!next) return;
            listening = std::move(next);
        }
    }

    // False once the server stops.
    bool Answer(HANDLE pipe) {
        std::string request;
        std::array<char, kBufferSize> buffer{};
        for (;;) {
            DWORD got = 0;
            const IoResult read = Overlapped(
                pipe, stop_.get(), io_.get(), kCallerTimeoutMs, &got, [&](OVERLAPPED* o) {
                    return ::ReadFile(pipe, buffer.data(), kBufferSize, nullptr, o);
                });
            if (read == IoResult::kStopped) return false;
            if (read == IoResult::kFailed) return true;
            request.append(buffer.data(), got);
            if (request.size() > maxRequest_) return true;
            if (read == IoResult::kDone) break;
        }
        PipeAnswer answer = handler_(request);
        if (::WaitForSingleObject(stop_.get(), 0) == WAIT_OBJECT_0) return false;
        DWORD written = 0;
        const IoResult wrote = Overlapped(
            pipe, stop_.get(), io_.get(), kCallerTimeoutMs, &written, [&](OVERLAPPED* o) {
                return ::WriteFile(pipe, answer.bytes.data(),
                                   static_cast<DWORD>(answer.bytes.size()), nullptr, o);
            });
        if (wrote == IoResult::kStopped) return false;
        if (wrote == IoResult::kDone) {
            // Until the caller has read it and hung up: what runs after (the
            // program's end) must not cut the answer short.
            char rest = 0;
            DWORD got = 0;
            const IoResult hungUp =
                Overlapped(pipe, stop_.get(), io_.get(), kCallerTimeoutMs, &got,
                           [&](OVERLAPPED* o) { return ::ReadFile(pipe, &rest, 1, nullptr, o); });
            if (hungUp == IoResult::kStopped) return false;
        }
        if (answer.afterSent) answer.afterSent();
        return true;
    }

    std::wstring path_;
    std::size_t maxRequest_;
    PipeHandler handler_;
    LocalMemory<void> security_;
    UniqueHandle lock_;  // held while serving
    UniqueHandle stop_;
    UniqueHandle io_;
    std::thread thread_;
};

}  // namespace

std::wstring PipePath(const std::string& base, const std::wstring& userSid, uint32_t sessionId) {
    return L"\\\\.\\pipe\\" + WideFromUtf8(base) + L"-" + userSid + L"-" +
           std::to_wstring(sessionId);
}

std::wstring PipeServerLockName(const std::wstring& pipePath) {
    constexpr std::wstring_view kPrefix = L"\\\\.\\pipe\\";
    const std::wstring_view path(pipePath);
    return std::wstring(path.substr(path.rfind(kPrefix, 0) == 0 ? kPrefix.size() : 0)) + L".server";
}

std::wstring PipeSecurity(const std::wstring& userSid) {
    // A protected list with the one entry: no inherited or default entries
    // (the default lets everyone read).
    return L"D:P(A;;GA;;;" + userSid + L")";
}

std::wstring PipePathForThisSession(const std::string& base) {
    const std::wstring sid = ThisUserSid();
    DWORD session = 0;
    if (sid.empty() || !::ProcessIdToSessionId(::GetCurrentProcessId(), &session)) return {};
    return PipePath(base, sid, session);
}

std::unique_ptr<PipeServer> ServeNamedPipe(const std::string& name, std::size_t maxRequest,
                                           PipeHandler handler) {
    const std::wstring sid = ThisUserSid();
    const std::wstring path = PipePathForThisSession(name);
    if (sid.empty() || path.empty()) return nullptr;
    auto server = std::make_unique<NamedPipeServer>(path, maxRequest, std::move(handler));
    if (!server->Start(sid)) return nullptr;
    return server;
}

bool NamedPipeServed(const std::string& name) {
    const std::wstring path = PipePathForThisSession(name);
    if (path.empty()) return false;
    // Served but busy answering someone else counts too.
    return ::WaitNamedPipeW(path.c_str(), 1) || ::GetLastError() == ERROR_SEM_TIMEOUT;
}

std::optional<std::string> SendPipeRequest(const std::string& name, const std::string& request,
                                           std::size_t maxAnswer, std::chrono::milliseconds wait) {
    const std::wstring path = PipePathForThisSession(name);
    if (path.empty()) return std::nullopt;
    const auto end = std::chrono::steady_clock::now() + wait;
    UniqueHandle pipe;
    for (;;) {
        // Identification only: the server learns who calls, and cannot act as them.
        pipe = UniqueHandle(
            ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        if (pipe) break;
        if (::GetLastError() != ERROR_PIPE_BUSY) return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        ::WaitNamedPipeW(path.c_str(), static_cast<DWORD>(left.count()));
    }
    if (!ServedByThisUser(pipe.get())) return std::nullopt;
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (!::SetNamedPipeHandleState(pipe.get(), &mode, nullptr, nullptr)) return std::nullopt;
    DWORD written = 0;
    if (!::WriteFile(pipe.get(), request.data(), static_cast<DWORD>(request.size()), &written,
                     nullptr) ||
        written != request.size()) {
        return std::nullopt;
    }
    std::string answer;
    std::array<char, kBufferSize> buffer{};
    for (;;) {
        DWORD got = 0;
        const BOOL done = ::ReadFile(pipe.get(), buffer.data(), kBufferSize, &got, nullptr);
        answer.append(buffer.data(), got);
        if (answer.size() > maxAnswer) return std::nullopt;
        if (done) return answer;
        if (::GetLastError() != ERROR_MORE_DATA) return std::nullopt;
    }
}

}  // namespace keydeck
