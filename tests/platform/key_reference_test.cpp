// The reference key table against the keyboard picture and the decision core:
// clicking a key on the picture and typing it give the same code, and an
// assignment made on it acts.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <map>
#include <memory>
#include <string>

#include "input/key_decision.h"
#include "platform/virtual_keys.h"
#include "stores/key_names.h"
#include "tests/platform/key_reference.h"

namespace keydeck {
namespace {

using reference::kReferenceKeys;

struct PictureKey {
    int id = -1;
    int va = -1;
};

std::map<std::string, PictureKey> PictureKeys() {
    pugi::xml_document doc;
    const std::string path =
        std::string(KEYDECK_TEST_DATA_DIR) + "/../../uires/keyboard/positions.xml";
    EXPECT_TRUE(doc.load_file(path.c_str())) << path;
    std::map<std::string, PictureKey> keys;
    for (const pugi::xml_node key : doc.child("positions").children("key")) {
        keys[key.attribute("name").value()] = {key.attribute("id").as_int(-1),
                                               key.attribute("va").as_int(-1)};
    }
    return keys;
}

TEST(KeyReferenceTest, EveryPictureKeyHasTheCodeTheHookComputes) {
    const auto picture = PictureKeys();
    std::size_t onPicture = 0;
    for (const auto& row : kReferenceKeys) {
        if (!row.onPicture) continue;
        ++onPicture;
        const auto key = picture.find(row.name);
        ASSERT_NE(key, picture.end()) << row.name;
        EXPECT_EQ(key->second.id, static_cast<int>(MakeKeyCode(row.vk, row.extended))) << row.name;
        EXPECT_EQ(key->second.va, row.vk) << row.name;
    }
    EXPECT_EQ(picture.size(), onPicture);
}

// A Key record on the key's code, and the key typed as the hook reports it.
TEST(KeyReferenceTest, AnAssignmentOnEveryKeyActsWhenItIsTyped) {
    for (const auto& row : kReferenceKeys) {
        HookSnapshot snapshot;
        snapshot.connected = true;
        KeyRecord record;
        record.code = static_cast<std::int32_t>(MakeKeyCode(row.vk, row.extended));
        record.type = AssignmentType::Key;
        record.items.push_back({0x42, 0, 0, ""});
        snapshot.records.push_back(record);
        const auto table = std::make_shared<const HookTable>(snapshot);
        HookThreadState state;
        KeyboardHookEvent event;
        event.vkCode = row.vk;
        event.scanCode = row.scan;
        event.flags = row.extended ? kLlkhfExtended : 0;
        const reference::NothingQueued queue;
        for (const std::uint32_t message : {kWmKeyDown, kWmKeyUp}) {
            const KeyDecision decision = DecideKeyEvent(table, state, message, event, queue);
            EXPECT_TRUE(decision.swallow) << row.name;
            ASSERT_EQ(decision.sendCount, 1u) << row.name;
            EXPECT_EQ(decision.sends[0].code, 0x42) << row.name;
        }
        // Its twin without or with the extended mark is another key.
        event.flags ^= kLlkhfExtended;
        EXPECT_FALSE(DecideKeyEvent(table, state, kWmKeyDown, event, queue).swallow) << row.name;
    }
}

}  // namespace
}  // namespace keydeck
