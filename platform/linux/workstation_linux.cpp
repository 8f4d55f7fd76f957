#include "platform/workstation.h"

#include "platform/linux/spawn_linux.h"

namespace keydeck {
namespace {

class LinuxWorkstation final : public IWorkstation {
public:
    bool Lock() override {
        return RunAndWait({"loginctl", "lock-session"}) || RunAndWait({"xdg-screensaver", "lock"});
    }
};

}  // namespace

std::unique_ptr<IWorkstation> CreateWorkstation() {
    return std::make_unique<LinuxWorkstation>();
}

}  // namespace keydeck
