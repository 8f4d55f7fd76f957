// Systems without a session bus: no service, and no instance to talk to.
#include "app/shell/bus/instance_bus.h"

namespace keydeck {

namespace {

class NoInstance final : public IInstanceClient {
public:
    bool Running() override { return false; }
    VerbOutcome Run(const CommandLine&) override {
        return {kExitNotRunning, {}, "KeyDeck is not running.\n"};
    }
};

}  // namespace

std::unique_ptr<IInstanceService> ServeInstance(KeyboardController&, InstanceActions) {
    return nullptr;
}

std::unique_ptr<IInstanceClient> ConnectToInstance() {
    return std::make_unique<NoInstance>();
}

}  // namespace keydeck
