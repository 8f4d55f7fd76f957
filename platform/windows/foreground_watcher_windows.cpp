#include <windows.h>
#undef interface

#include <future>
#include <mutex>
#include <thread>

#include "platform/foreground_watcher.h"
#include "platform/windows/foreground_window_windows.h"
#include "platform/windows/wide_text.h"

namespace keydeck {

namespace {

// The system calls the event procedure without user data, on the thread that
// set the hook; that thread keeps its watcher and the last window it reported.
thread_local ForegroundDelivery* tDelivery = nullptr;
thread_local HWND tLastFront = nullptr;

ForegroundWindow Describe(HWND hwnd) {
    ForegroundWindow w;
    w.id = reinterpret_cast<std::uintptr_t>(hwnd);
    wchar_t text[512];
    if (const int n = GetClassNameW(hwnd, text, 512); n > 0) {
        w.windowClass = Utf8FromWide(std::wstring_view(text, static_cast<std::size_t>(n)));
    }
    if (const int n = GetWindowTextW(hwnd, text, 512); n > 0) {
        w.title = Utf8FromWide(std::wstring_view(text, static_cast<std::size_t>(n)));
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == 0) return w;
    // Limited rights suffice for the image name, even of an elevated program.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return w;
    wchar_t path[MAX_PATH * 4];
    DWORD size = static_cast<DWORD>(std::size(path));
    if (QueryFullProcessImageNameW(process, 0, path, &size)) {
        w.programPath = Utf8FromWide(std::wstring_view(path, size));
        w.program = ProgramFromImagePath(w.programPath);
    }
    CloseHandle(process);
    return w;
}

// KeyDeck's own windows are not applications to switch for: looking at the
// window must not change the profile it shows.
bool IsOwnWindow(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid == GetCurrentProcessId();
}

void ReportFront(HWND front) {
    if (!front || front == tLastFront || !tDelivery) return;
    tLastFront = front;
    if (IsOwnWindow(front)) return;
    tDelivery->Deliver(Describe(front));
}

thread_local bool tSystemReportsForeground = false;

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG idObject, LONG, DWORD, DWORD) {
    if (event != EVENT_SYSTEM_FOREGROUND || idObject != OBJID_WINDOW) return;
    tSystemReportsForeground = true;
    ReportFront(hwnd);
}

// Until the system has sent its first EVENT_SYSTEM_FOREGROUND, the window in
// front is also looked at every 100 ms: Wine (8.0) never sends that event, and
// on Windows the first change of windows ends the looking.
constexpr UINT kLookEveryMs = 100;

// WINEVENT_OUTOFCONTEXT events arrive through the message loop of the thread
// that set the hook: a thread of its own, so that a busy window never delays them.
class WindowsForegroundWatcher final : public IForegroundWatcher {
public:
    explicit WindowsForegroundWatcher(IDispatcher& dispatcher) : delivery_(dispatcher) {}
    ~WindowsForegroundWatcher() override { Stop(); }

    bool Start(ForegroundCallback onChange) override {
        Stop();
        delivery_.Open(std::move(onChange));
        std::promise<bool> ready;
        std::future<bool> started = ready.get_future();
        thread_ = std::thread([this, &ready] { Run(ready); });
        if (!started.get()) {
            thread_.join();
            delivery_.Close();
            return false;
        }
        return true;
    }

    void Stop() override {
        if (thread_.joinable()) {
            PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
            thread_.join();
        }
        delivery_.Close();
    }

    std::string name() const override { return "Windows"; }
    std::string error() const override {
        std::lock_guard lock(mutex_);
        return error_;
    }

private:
    void Run(std::promise<bool>& ready) {
        MSG msg;
        // Creates the thread's message queue before anyone posts WM_QUIT to it.
        PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        threadId_ = GetCurrentThreadId();
        tDelivery = &delivery_;
        tLastFront = nullptr;
        tSystemReportsForeground = false;
        HWINEVENTHOOK hook =
            SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, OnWinEvent,
                            0, 0, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
        {
            std::lock_guard lock(mutex_);
            error_ = hook ? std::string{} : "the system refused the foreground window hook";
        }
        ready.set_value(hook != nullptr);
        if (hook) {
            ReportFront(GetForegroundWindow());
            UINT_PTR timer = SetTimer(nullptr, 0, kLookEveryMs, nullptr);
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                if (msg.message == WM_TIMER && msg.hwnd == nullptr) {
                    if (tSystemReportsForeground && timer) {
                        KillTimer(nullptr, timer);
                        timer = 0;
                    } else {
                        ReportFront(GetForegroundWindow());
                    }
                    continue;
                }
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            if (timer) KillTimer(nullptr, timer);
            UnhookWinEvent(hook);
        }
        tDelivery = nullptr;
    }

    ForegroundDelivery delivery_;
    std::thread thread_;
    DWORD threadId_ = 0;  // written before the thread reports, read after
    mutable std::mutex mutex_;
    std::string error_;  // guarded by mutex_
};

}  // namespace

std::unique_ptr<IForegroundWatcher> CreateForegroundWatcher(ForegroundWatcherKind kind,
                                                            IDispatcher& dispatcher,
                                                            const EnvLookup&) {
    if (kind != ForegroundWatcherKind::Windows) return nullptr;
    return std::make_unique<WindowsForegroundWatcher>(dispatcher);
}

}  // namespace keydeck
