#pragma once

#include <functional>
#include <memory>
#include <string>

#include "controller/command_line.h"
#include "controller/instance_verbs.h"

namespace keydeck {

class IDispatcher;
class KeyboardController;

// The running instance's face to scripts and to later starts' verbs: the
// session bus on Linux, the user's own named pipe on Windows. Alive while the returned object is.
class IInstanceService {
public:
    virtual ~IInstanceService() = default;
};

inline constexpr const char* kBusName = "org.keydeck.KeyDeck";
inline constexpr const char* kBusPath = "/org/keydeck/KeyDeck";
inline constexpr const char* kBusInterface = "org.keydeck.KeyDeck1";

// Serves `controller`, on `dispatcher`'s thread (the controller's), under
// kBusName; null when there is no bus or another process owns the name (the
// program runs on without it).
std::unique_ptr<IInstanceService> ServeInstance(KeyboardController& controller,
                                                IDispatcher& dispatcher, InstanceActions actions);

// A later process's line to the running instance.
class IInstanceClient {
public:
    virtual ~IInstanceClient() = default;
    virtual bool Running() = 0;
    virtual VerbOutcome Run(const CommandLine& line) = 0;
};

// Never null.
std::unique_ptr<IInstanceClient> ConnectToInstance();

}  // namespace keydeck
