#pragma once

#include <memory>
#include <string>

namespace keydeck {

// A lock known by name to every thread and process of the user. Acquiring
// it waits without a time-out until the calling thread holds the lock;
// destroying it releases. Recursive: a thread that holds a name may take it
// again. Different names never exclude each other.
class INamedLock {
public:
    virtual ~INamedLock() = default;
    // False when the system refused the lock; the caller then runs unguarded.
    virtual bool Held() const = 0;
};

// Takes the lock `name`; never null.
std::unique_ptr<INamedLock> AcquireNamedLock(const std::string& name);

}  // namespace keydeck
