#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

#include "platform/atomic_file.h"
#include "platform/atomic_file_detail.h"
#include "platform/text.h"

namespace keydeck {
namespace {

class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    void Close() {
        if (valid()) ::CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
        if (::WriteFile(file, bytes.data(), chunk, &written, nullptr) == 0 || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// The file a link ends at; the path itself when it is no link.
std::filesystem::path FollowLinks(const std::filesystem::path& target) {
    const DWORD attrs = ::GetFileAttributesW(target.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return target;
    }
    const Handle h(::CreateFileW(target.c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.valid()) return {};
    std::wstring buf(1024, L'\0');
    const DWORD n =
        ::GetFinalPathNameByHandleW(h.get(), buf.data(), static_cast<DWORD>(buf.size()), 0);
    if (n == 0 || n >= buf.size()) return {};
    buf.resize(n);
    return std::filesystem::path(buf);
}

bool WriteInPlace(const std::filesystem::path& file, std::string_view bytes) {
    const Handle h(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) return false;
    if (!WriteAll(h.get(), bytes) || ::SetEndOfFile(h.get()) == 0 ||
        ::FlushFileBuffers(h.get()) == 0) {
        return false;
    }
    std::fprintf(stderr,
                 "keydeck: saved %s in place; its folder is not writable, so this save is "
                 "not crash-safe\n",
                 PathToUtf8(file).c_str());
    return true;
}

}  // namespace

namespace atomic_file_detail {

bool ProcessMayRun(long pid) {
    if (pid <= 0) return true;
    const Handle h(::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
    if (!h.valid()) return ::GetLastError() != ERROR_INVALID_PARAMETER;
    return ::WaitForSingleObject(h.get(), 0) != WAIT_OBJECT_0;
}

long CurrentProcessId() {
    return static_cast<long>(::GetCurrentProcessId());
}

}  // namespace atomic_file_detail

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    const std::filesystem::path file = FollowLinks(target);
    if (file.empty()) return false;
    const DWORD attrs = ::GetFileAttributesW(file.c_str());
    const bool exists = attrs != INVALID_FILE_ATTRIBUTES;
    if (exists && (attrs & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        return false;
    }

    RemoveSaveLeftovers(file);

    static std::atomic<unsigned> counter{0};
    const std::string name = PathToUtf8(file.filename());
    const std::filesystem::path tmp =
        file.parent_path() /
        PathFromUtf8(
            atomic_file_detail::TemporaryStem(name, atomic_file_detail::CurrentProcessId()) +
            std::to_string(::GetTickCount()) + "n" + std::to_string(counter++));
    Handle h(::CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) {
        const DWORD err = ::GetLastError();
        return exists && err == ERROR_ACCESS_DENIED && WriteInPlace(file, bytes);
    }
    const bool ok = WriteAll(h.get(), bytes) && ::FlushFileBuffers(h.get()) != 0;
    h.Close();
    // ReplaceFileW keeps the replaced file's security descriptor and
    // attributes; a new file takes the folder's inherited permissions.
    const bool moved =
        ok && (exists ? ::ReplaceFileW(file.c_str(), tmp.c_str(), nullptr,
                                       REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                      : ::MoveFileExW(tmp.c_str(), file.c_str(), MOVEFILE_WRITE_THROUGH) != 0);
    if (!moved) {
        ::DeleteFileW(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace keydeck
