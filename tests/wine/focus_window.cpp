// A plain Windows window of the class and title given on the command line, for
// the test of the watcher of the window in front: focus_window CLASS TITLE.
// "focus_window --front TITLE" asks the window of that title to bring itself to
// the front (Wine moves the focus only for a window's own process).
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

constexpr UINT kComeToFront = WM_APP + 1;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kComeToFront) {
        ::SetForegroundWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wcscmp(argv[1], L"--front") == 0) {
        HWND window = ::FindWindowW(nullptr, argv[2]);
        return window && ::PostMessageW(window, kComeToFront, 0, 0) ? 0 : 1;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: focus_window CLASS TITLE | --front TITLE\n");
        return 2;
    }
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = argv[1];
    windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    if (!::RegisterClassW(&windowClass)) return 1;
    HWND window = ::CreateWindowExW(0, argv[1], argv[2], WS_OVERLAPPEDWINDOW, 0, 0, 320, 200,
                                    nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) return 1;
    ::ShowWindow(window, SW_SHOWNORMAL);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
