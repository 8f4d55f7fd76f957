#include "platform/workstation.h"

#include <windows.h>

namespace keydeck {
namespace {

class WindowsWorkstation final : public IWorkstation {
public:
    bool Lock() override { return LockWorkStation() != FALSE; }
};

}  // namespace

std::unique_ptr<IWorkstation> CreateWorkstation() {
    return std::make_unique<WindowsWorkstation>();
}

}  // namespace keydeck
