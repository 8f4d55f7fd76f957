#include "platform/program_launcher.h"

#include <windows.h>
// shellapi.h needs windows.h first.
#include <objbase.h>
#include <shellapi.h>
#undef interface

#include <string>
#include <thread>

#include "platform/windows/wide_text.h"

namespace keydeck {
namespace {

class WindowsProgramLauncher final : public IProgramLauncher {
public:
    // ShellExecuteW may take long (associations, network paths, COM); the hook
    // thread that asks must answer the system at once, so it runs elsewhere.
    bool Open(const std::string& path, const std::string& arguments) override {
        std::wstring file = WideFromUtf8(path);
        std::wstring params = WideFromUtf8(arguments);
        if (file.empty()) return false;
        std::thread([file = std::move(file), params = std::move(params)] {
            const HRESULT com =
                CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
            ShellExecuteW(nullptr, L"open", file.c_str(), params.empty() ? nullptr : params.c_str(),
                          nullptr, SW_SHOWNORMAL);
            if (SUCCEEDED(com)) CoUninitialize();
        }).detach();
        return true;
    }
};

}  // namespace

std::unique_ptr<IProgramLauncher> CreateProgramLauncher() {
    return std::make_unique<WindowsProgramLauncher>();
}

}  // namespace keydeck
