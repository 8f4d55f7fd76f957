#include "controller/command_line.h"

#include <charconv>
#include <map>
#include <optional>

namespace keydeck {

namespace {

const std::map<std::string, Verb>& Verbs() {
    static const std::map<std::string, Verb> verbs{
        {"status", Verb::kStatus},  {"lighting", Verb::kLighting},
        {"side", Verb::kSide},      {"show", Verb::kShow},
        {"quit", Verb::kQuit},      {"assignments", Verb::kAssignments},
        {"profile", Verb::kProfile}};
    return verbs;
}

std::optional<int32_t> Number(const std::string& text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end || text.empty()) return std::nullopt;
    return value;
}

CommandLine Error(std::string why) {
    CommandLine line;
    line.action = CommandAction::kUsageError;
    line.error = std::move(why);
    return line;
}

// The verb's options: "--name value" or "--name=value", integers only.
bool ReadVerbOptions(const std::vector<std::string>& args, size_t from, CommandLine& line) {
    std::map<std::string, int32_t*> slots;
    if (line.verb == Verb::kLighting) {
        slots = {{"--effect", &line.effect},
                 {"--brightness", &line.values.brightness},
                 {"--speed", &line.values.speed},
                 {"--direction", &line.values.direction},
                 {"--variant", &line.values.variant}};
    } else if (line.verb == Verb::kSide) {
        slots = {{"--mode", &line.mode}, {"--level", &line.level}};
    }
    for (size_t i = from; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> text;
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            text = name.substr(eq + 1);
            name.resize(eq);
        }
        if (name == "--json") {
            line.json = true;
            continue;
        }
        if (line.verb == Verb::kProfile && !text) {
            if (name == "--list") {
                line.listProfiles = true;
                continue;
            }
            // The profile's name; "--" lets one begin with a dash.
            if (name == "--" && i + 1 < args.size() && line.profile.empty()) {
                line.profile = args[++i];
                continue;
            }
            if (name.rfind('-', 0) != 0 && line.profile.empty()) {
                line.profile = name;
                continue;
            }
        }
        const auto slot = slots.find(name);
        if (slot == slots.end()) {
            line = Error("unknown option or argument: " + args[i]);
            return false;
        }
        if (!text) {
            if (i + 1 >= args.size()) {
                line = Error(name + " needs a value");
                return false;
            }
            text = args[++i];
        }
        const auto value = Number(*text);
        if (!value || *value < 0) {
            line = Error(name + " takes a number from 0, not \"" + *text + "\"");
            return false;
        }
        *slot->second = *value;
    }
    return true;
}

std::string Join(const std::vector<std::string>& items, const std::string& gap) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i > 0 ? gap : "") + items[i];
    return out;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    if (args.size() == 1 && args[0] == "-hid") {
        line.action = CommandAction::kHidden;
        return line;
    }
    // --json may come before the verb.
    size_t first = 0;
    bool json = false;
    while (first < args.size() && args[first] == "--json") {
        json = true;
        ++first;
    }
    if (first < args.size()) {
        if (const auto verb = Verbs().find(args[first]); verb != Verbs().end()) {
            line.action = CommandAction::kVerb;
            line.verb = verb->second;
            line.json = json;
            if (!ReadVerbOptions(args, first + 1, line)) return line;
            if (line.verb == Verb::kLighting && line.effect == kKeep) {
                return Error("lighting needs --effect");
            }
            if (line.verb == Verb::kSide && line.mode == kKeep) return Error("side needs --mode");
            if (line.verb == Verb::kProfile && line.listProfiles == !line.profile.empty()) {
                return Error("profile needs a profile's name, \"next\" or --list");
            }
            return line;
        }
    }
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            line.action = CommandAction::kHelp;
            return line;
        }
        if (arg == "--version") {
            line.action = CommandAction::kVersion;
            return line;
        }
    }
    for (const std::string& arg : args) {
        // Words show the window; "-hid" among others does too.
        if (arg.size() > 1 && arg[0] == '-' && arg != "-hid") {
            return Error("unknown option: " + arg);
        }
    }
    return line;
}

std::string UsageText() {
    return "Usage: keydeck [-hid]\n"
           "       keydeck [--json] status\n"
           "       keydeck [--json] lighting --effect N [--brightness B] [--speed S]\n"
           "                                 [--direction D] [--variant V]\n"
           "       keydeck [--json] side --mode M [--level L]\n"
           "       keydeck [--json] assignments\n"
           "       keydeck [--json] profile NAME | next | --list\n"
           "       keydeck show | quit\n"
           "       keydeck --help | --version\n"
           "\n"
           "Without a verb KeyDeck opens its window (hidden with -hid). The verbs act\n"
           "through the running KeyDeck; with none running, status, lighting and side\n"
           "open the keyboard themselves. Effects 0-21, brightness 0-5, speed 0-2,\n"
           "direction 0-1, variant 1-3; side modes 0-11, level 0-7. profile switches\n"
           "to the named profile (\"next\": the one after the active one).\n"
           "Exit codes: 0 done, 1 failed, 2 usage, 3 KeyDeck not running,\n"
           "4 stored but no keyboard connected. See keydeck(1).\n";
}

bool RunsWithoutInstance(Verb verb) {
    return verb == Verb::kStatus || verb == Verb::kLighting || verb == Verb::kSide ||
           verb == Verb::kProfile;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[(c >> 4) & 0xF];
                    out += hex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string FormatStatus(const StatusReport& status, bool json) {
    if (json) {
        std::vector<std::string> problems;
        for (const auto& problem : status.accessProblems) problems.push_back(JsonString(problem));
        return std::string("{\"running\":") + (status.running ? "true" : "false") +
               ",\"connected\":" + (status.connected ? "true" : "false") +
               ",\"firmwareVersion\":" + JsonString(status.firmware) +
               ",\"effect\":" + std::to_string(status.effect) +
               ",\"sideMode\":" + std::to_string(status.sideMode) + ",\"accessProblems\":[" +
               Join(problems, ",") + "]}\n";
    }
    std::string out;
    out += std::string("KeyDeck:         ") + (status.running ? "running" : "not running") + "\n";
    out += std::string("Keyboard:        ") + (status.connected ? "connected" : "not connected") +
           "\n";
    out +=
        "Firmware:        " + (status.firmware.empty() ? "unknown" : "v" + status.firmware) + "\n";
    out += "Effect:          " + std::to_string(status.effect) + "\n";
    out += "Side mode:       " + std::to_string(status.sideMode) + "\n";
    out += "Access problems: " +
           (status.accessProblems.empty() ? std::string("none")
                                          : Join(status.accessProblems, "\n                 ")) +
           "\n";
    return out;
}

std::string FormatAssignments(const std::vector<AssignmentLine>& lines, bool json) {
    std::vector<std::string> items;
    for (const AssignmentLine& line : lines) {
        if (json) {
            items.push_back("{\"code\":" + std::to_string(line.code) + ",\"name\":" +
                            JsonString(line.name) + ",\"group\":" + JsonString(line.group) + "}");
        } else {
            items.push_back(line.name + (line.group.empty() ? "" : " : " + line.group) + "\n");
        }
    }
    if (json) return "[" + Join(items, ",") + "]\n";
    return lines.empty() ? "No key is assigned.\n" : Join(items, "");
}

std::string FormatProfiles(const std::vector<std::string>& names, const std::string& active,
                           bool json) {
    std::vector<std::string> items;
    items.reserve(names.size());
    for (const std::string& name : names) {
        items.push_back(json ? JsonString(name) : (name == active ? "* " : "  ") + name + "\n");
    }
    if (json) {
        return "{\"active\":" + JsonString(active) + ",\"profiles\":[" + Join(items, ",") + "]}\n";
    }
    return Join(items, "");
}

std::string FirmwareVersionString(int32_t version) {
    if (version < 0) return {};
    return std::to_string(version >> 8) + "." + std::to_string(version & 0xFF);
}

}  // namespace keydeck
