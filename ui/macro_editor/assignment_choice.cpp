#include "ui/macro_editor/assignment_choice.h"

#include "input/key_decision.h"
#include "stores/macro_store.h"

namespace keydeck {

std::vector<MacroStep> CombinationSteps(const CombKeyEntry& entry) {
    std::vector<MacroStep> steps;
    // Releases are played on key up, presses on key down.
    for (const auto& [key, delay] : entry.keys) steps.push_back(MacroStep{key, 1, delay + 1, {}});
    for (const auto& [key, delay] : entry.keys) steps.push_back(MacroStep{key, 0, delay, {}});
    return steps;
}

namespace {

// The first row for which `fits` holds, preferring one named `name`.
template <class List, class Fits>
int32_t FindRow(const List& list, const std::string& name, Fits fits) {
    int32_t found = -1;
    for (size_t row = 0; row < list.size(); ++row) {
        if (!fits(list[row])) continue;
        if (list[row].name == name) return static_cast<int32_t>(row);
        if (found < 0) found = static_cast<int32_t>(row);
    }
    return found;
}

}  // namespace

bool ChoiceForRecord(const KeyRecord& record, const MacroStore& library, const OfferedKeys& offered,
                     AssignmentChoice* choice) {
    AssignmentChoice c;
    c.type = record.type;
    switch (record.type) {
        case AssignmentType::Macro: {
            c.repeat = record.repeat;
            bool named = false;
            const std::vector<MacroGroup>& groups = library.groups();
            for (size_t row = 0; row < groups.size(); ++row) {
                if (groups[row].name != record.group) continue;
                named = true;
                if (groups[row].steps == record.items) {
                    c.group = static_cast<int32_t>(row);
                    break;
                }
            }
            if (c.group < 0)
                c.note = named ? AssignmentChoice::Note::kGroupChanged
                               : AssignmentChoice::Note::kGroupGone;
            break;
        }
        case AssignmentType::Key:
            if (!record.items.empty()) c.skcode = record.items.front().code;
            break;
        case AssignmentType::Media: {
            const int32_t code = record.items.empty() ? -1 : record.items.front().code;
            c.media = FindRow(offered.funKeys, record.group, [code](const FunKeyEntry& entry) {
                return static_cast<int32_t>(entry.code) == code;
            });
            if (c.media < 0) c.note = AssignmentChoice::Note::kEntryGone;
            break;
        }
        case AssignmentType::Function:
            c.function =
                FindRow(offered.combKeys, record.group, [&record](const CombKeyEntry& entry) {
                    return !entry.keys.empty() && CombinationSteps(entry) == record.items;
                });
            if (c.function < 0) c.note = AssignmentChoice::Note::kCombinationGone;
            break;
        default:
            return false;
    }
    *choice = c;
    return true;
}

std::string AssignmentKindText(const KeyRecord& record, const OfferedKeys& offered) {
    switch (record.type) {
        case AssignmentType::Macro:
            return "Macro";
        case AssignmentType::Key:
            return "Key";
        case AssignmentType::Media: {
            const int32_t code = record.items.empty() ? 0 : record.items.front().code;
            if (code < kFirstLauncherCode) return "Media key";
            for (const FunKeyEntry& entry : offered.funKeys) {
                if (static_cast<int32_t>(entry.code) == code) return "Program";
            }
            return "Program (no longer offered)";
        }
        case AssignmentType::Function:
            return "Key combination";
        case AssignmentType::SwitchProfile:
            return "Switch profile";
    }
    return "Unknown";
}

}  // namespace keydeck
