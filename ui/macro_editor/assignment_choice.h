#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stores/key_assignment_store.h"
#include "stores/own_key_store.h"

namespace keydeck {

class MacroStore;

// The steps a combination entry gives a Function record: every key's release
// (delay + 1), then every key's press, each in the entry's order.
std::vector<MacroStep> CombinationSteps(const CombKeyEntry& entry);

// What the dialog shows for a key's record: its page and the rows of the
// library and the lists that give it again.
struct AssignmentChoice {
    enum class Note {
        kNone,
        kGroupGone,        // no macro has the record's group name: its own steps are shown
        kGroupChanged,     // the macro of that name has other steps now: its own steps are shown
        kEntryGone,        // no offered media entry or program has the record's code
        kCombinationGone,  // no offered combination gives the record's steps
    };
    AssignmentType type = AssignmentType::Macro;
    int32_t group = -1;     // Macro: the row of the macro it was copied from
    int32_t repeat = 1;     // Macro
    int32_t skcode = 0;     // Key
    int32_t media = -1;     // Media: row of the offered list
    int32_t function = -1;  // Function: row of the offered list
    Note note = Note::kNone;

    friend bool operator==(const AssignmentChoice&, const AssignmentChoice&) = default;
};

// A record of a type this program knows gives a choice; the rows are the first
// that give the record's own group name and steps (Macro), code (Media) or
// steps (Function), the name breaking ties.
bool ChoiceForRecord(const KeyRecord& record, const MacroStore& library, const OfferedKeys& offered,
                     AssignmentChoice* choice);

// One line for the assignments view: what the record does, in English (the
// caller translates the fixed parts through `tr`).
std::string AssignmentKindText(const KeyRecord& record, const OfferedKeys& offered);

}  // namespace keydeck
