#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controller/lighting_request.h"
#include "platform/access_refusals.h"

namespace keydeck {

// The process's exit codes, as the manual page lists them.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;        // the keyboard did not take it, or a bus error
inline constexpr int kExitUsage = 2;         // unknown option, verb or value
inline constexpr int kExitNotRunning = 3;    // the verb needs a running KeyDeck
inline constexpr int kExitNotConnected = 4;  // stored, but no keyboard to send it to

enum class CommandAction { kWindow, kHidden, kHelp, kVersion, kVerb, kUsageError };
enum class Verb { kStatus, kLighting, kSide, kShow, kQuit, kAssignments, kProfile };

// What the command line asks for.
struct CommandLine {
    CommandAction action = CommandAction::kWindow;
    Verb verb = Verb::kStatus;
    bool json = false;
    int32_t effect = kKeep;  // lighting
    MainLightingValues values;
    int32_t mode = kKeep;  // side
    int32_t level = kKeep;
    std::string profile;        // profile: the one to switch to, or "next"
    bool listProfiles = false;  // profile --list
    std::string error;          // for kUsageError
};

// Reads the arguments after the program's name. "-hid" alone starts hidden;
// a first word that names a verb runs it; other words show the window; an
// unknown option is an error.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

std::string UsageText();
// Whether a verb can open the keyboard itself when no KeyDeck runs.
bool RunsWithoutInstance(Verb verb);

// What `keydeck status` prints.
struct StatusReport {
    bool running = false;  // answered by a running KeyDeck
    bool connected = false;
    std::string firmware;  // "1.2", empty when unknown
    int32_t effect = 0;
    int32_t sideMode = 0;
    std::vector<std::string> accessProblems;
};
std::string FormatStatus(const StatusReport& status, bool json);

// One key assignment as `keydeck assignments` lists it.
struct AssignmentLine {
    int32_t code = 0;
    std::string name;
    std::string group;
};
std::string FormatAssignments(const std::vector<AssignmentLine>& lines, bool json);

// What `keydeck profile --list` prints: one name a line, the active one marked.
std::string FormatProfiles(const std::vector<std::string>& names, const std::string& active,
                           bool json);

// "1.2" for 0x0102, "0.0" for the early version, empty for none.
std::string FirmwareVersionString(int32_t version);

// A JSON string literal of `text`.
std::string JsonString(const std::string& text);

}  // namespace keydeck
