#pragma once

#include <functional>
#include <memory>
#include <string>

#include "controller/command_line.h"

namespace keydeck {

class KeyboardController;

// The running instance's face to scripts and to later starts' verbs: the
// session bus on Linux. Alive while the returned object is.
class IInstanceService {
public:
    virtual ~IInstanceService() = default;
};

struct InstanceActions {
    std::function<void()> show;  // the window restored and raised
    std::function<void()> quit;  // the program ends
};

inline constexpr const char* kBusName = "org.keydeck.KeyDeck";
inline constexpr const char* kBusPath = "/org/keydeck/KeyDeck";
inline constexpr const char* kBusInterface = "org.keydeck.KeyDeck1";

// Serves `controller` under kBusName; null when there is no bus or another
// process owns the name (the program runs on without it).
std::unique_ptr<IInstanceService> ServeInstance(KeyboardController& controller,
                                                InstanceActions actions);

// A verb's outcome: the exit code and what to print on each stream.
struct VerbOutcome {
    int exitCode = kExitOk;
    std::string out;
    std::string err;
};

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
