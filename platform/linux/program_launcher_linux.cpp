#include "platform/program_launcher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/linux/spawn_linux.h"

namespace keydeck {
namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    if (path.find('/') == std::string::npos) return false;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

class LinuxProgramLauncher final : public IProgramLauncher {
public:
    bool Open(const std::string& path, const std::string& arguments) override {
        if (path.empty()) return false;
        if (IsExecutableFile(path)) {
            auto words = SplitShellWords(arguments);
            if (!words) return false;
            std::vector<std::string> argv{path};
            argv.insert(argv.end(), words->begin(), words->end());
            return SpawnDetached(argv);
        }
        // A document, a folder or an address: the desktop's handler opens it.
        return SpawnDetached({"xdg-open", path});
    }
};

}  // namespace

std::unique_ptr<IProgramLauncher> CreateProgramLauncher() {
    return std::make_unique<LinuxProgramLauncher>();
}

}  // namespace keydeck
