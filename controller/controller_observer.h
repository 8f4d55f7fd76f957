#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "protocol/device_status.h"

namespace keydeck {

// The files the controller saves.
enum class StoreKind { kKeyAssignments, kLedEffects, kSideLight, kMacros };

// The reports whose refusal is told.
enum class ReportKind { kMainLighting, kSideLight, kFactoryRestore };

// Where a factory restore has got to.
enum class RestoreStage {
    kReachedKeyboard,  // the report went out; the keyboard drops off and returns
    kNotConnected,     // no keyboard took it; the host side was reset all the same
    kKeyboardBack,     // the keyboard returned after the restore
};

// What the keyboard controller tells the window, the command line's server
// and tests. Every call comes on the controller's (UI) thread; the defaults
// ignore it.
class IControllerObserver {
public:
    virtual ~IControllerObserver() = default;
    // The keyboard came or went, or its version was read again.
    virtual void OnConnectionChanged() {}
    // The main lighting or the side light changed, whoever changed it. With
    // `reselect` the view selects the current effect or mode in its list as a
    // user would, which stores and sends it when the list moves (a restore,
    // an arrival); otherwise it only shows the stores.
    virtual void OnMainLightingChanged(bool /*reselect*/) {}
    virtual void OnSideLightChanged(bool /*reselect*/) {}
    // Keys were assigned or unassigned, or all cleared.
    virtual void OnKeyAssignmentsChanged() {}
    // Another profile became active, or one was made, renamed or deleted.
    virtual void OnProfileChanged() {}
    // A profile was renamed; told before the OnProfileChanged of the rename.
    virtual void OnProfileRenamed(std::string_view /*from*/, std::string_view /*to*/) {}
    // A store could not be saved; the change stays in memory. Told once per
    // failure: not again until a save of that store succeeded.
    virtual void OnStoreSaveFailed(StoreKind, const std::filesystem::path&) {}
    // The keyboard did not take a report.
    virtual void OnReportRefused(ReportKind) {}
    virtual void OnRestoreProgress(RestoreStage) {}
    // The keyboard went away outside a restore: the program ends.
    virtual void OnKeyboardLost() {}
    // The system withheld a device access; the list holds every one seen.
    virtual void OnAccessRefused() {}
};

// The messages and questions the controller's device operations need a user
// for. Without one, messages go unseen and questions are answered Cancel.
class IUserPrompt {
public:
    virtual ~IUserPrompt() = default;
    // `ownedByWindow` false means the box has no owner.
    virtual MessageResult Ask(std::string_view text, bool ownedByWindow,
                              MessageButtons buttons) = 0;
};

}  // namespace keydeck
