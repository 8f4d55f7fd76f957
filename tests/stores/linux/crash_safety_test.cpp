// Kills a process with SIGKILL at random moments while it saves a store over
// and over, and checks after every kill that the file is whole: it parses and
// equals, byte for byte, one of the states that were written, never older
// than the last one seen. Temporary files of the killed saves must be gone
// once the store is loaded again, as the next start does.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "platform/atomic_file.h"
#include "stores/led_effect_store.h"
#include "stores/macro_store.h"
#include "tests/stores/store_test_files.h"
#include "tests/support/temp_dir.h"

namespace keydeck {
namespace {

using namespace std::chrono_literals;
using testing::ReadBytes;
using testing::WriteBytes;

// 500 kills per store keep the test to a few seconds natively.
constexpr int kKillsPerStore = 500;

// One kind of store under test: how to make state `n` in a loaded store, how
// to tell which state a loaded store holds, and how to save.
template <typename Store>
struct StoreStates {
    std::function<void(Store&, int)> set;
    std::function<int(const Store&)> which;
};

int CountLeftovers(const std::filesystem::path& file) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(file.parent_path())) {
        if (IsSaveLeftoverName(e.path().filename().string(), file.filename().string(), nullptr)) {
            ++n;
        }
    }
    return n;
}

struct Tally {
    int kills = 0;
    int killedMidSave = 0;  // a temporary file was left: the kill hit a save
    int corrupt = 0;        // does not parse
    int wrong = 0;          // parses but is no state that was written, or an older one
    int leftoversAfterLoad = 0;
};

template <typename Store>
Tally Hammer(const std::filesystem::path& file, const StoreStates<Store>& states, int kills,
             std::chrono::microseconds longest, std::mt19937& random) {
    Tally tally;
    int lastSeen = 0;
    Store base;
    base.Load(file);
    std::uniform_int_distribution<long> delay(0, longest.count());
    for (int k = 0; k < kills; ++k) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The saver: loads as the program does at start, then saves state
            // after state until it is killed.
            Store store;
            store.Load(file);
            for (int n = states.which(store) + 1;; ++n) {
                states.set(store, n);
                store.Save();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ++tally.kills;
        if (CountLeftovers(file) > 0) ++tally.killedMidSave;

        const std::string bytes = ReadBytes(file);
        Store loaded;
        if (!loaded.Load(file)) {
            ++tally.corrupt;
            continue;
        }
        const int n = states.which(loaded);
        Store expected = base;
        states.set(expected, n);
        if (n < lastSeen || expected.Serialize() != bytes) {
            ++tally.wrong;
            continue;
        }
        lastSeen = n;
        tally.leftoversAfterLoad += CountLeftovers(file);
    }
    return tally;
}

// A large library: 40 macros of 100 steps, about 300 KB.
std::string LargeMacroFile() {
    MacroStore store;
    TempDir dir;
    store.Load(dir.path() / "macro.xml");
    for (int g = 0; g < 40; ++g) {
        store.AddGroup();
        MacroGroup* group = store.GetGroup(g);
        for (int s = 0; s < 100; ++s) {
            group->AppendStep(0x41 + s % 26, s % 2, 10 + s, "Key " + std::to_string(s));
        }
    }
    store.config.repeat = 0;
    return store.Serialize();
}

const StoreStates<MacroStore> kMacroStates{
    // State n: repeat n, and the first macro's step count varies with n so
    // that consecutive states differ in length.
    [](MacroStore& store, int n) {
        store.config.repeat = n;
        MacroGroup* first = store.GetGroup(0);
        first->steps.resize(100);
        for (int i = 0; i < n % 7; ++i) first->AppendStep(0x5A, 1, n, "extra");
    },
    [](const MacroStore& store) { return store.config.repeat; },
};

// State n is spelt in base 6 over the first eight brightness levels.
const StoreStates<LedEffectStore> kLedStates{
    [](LedEffectStore& store, int n) {
        for (int k = 0; k < 8; ++k) {
            store.GetEntry(k)->brightness = static_cast<uint8_t>(n % 6);
            n /= 6;
        }
        store.sel = n % kEffectCount;
    },
    [](const LedEffectStore& store) {
        int n = 0;
        for (int k = 7; k >= 0; --k) n = n * 6 + store.GetEntry(k)->brightness;
        return n;
    },
};

template <typename Store>
std::chrono::microseconds OneSaveTime(const std::filesystem::path& file) {
    Store store;
    store.Load(file);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) store.Save();
    return std::chrono::duration_cast<std::chrono::microseconds>(
        (std::chrono::steady_clock::now() - start) / 5);
}

void Report(const char* name, const Tally& t, std::chrono::microseconds save) {
    std::printf(
        "%s: one save %lld us; %d kills, %d during a save, %d corrupt, %d not a "
        "written state, %d temporary files left after loading\n",
        name, static_cast<long long>(save.count()), t.kills, t.killedMidSave, t.corrupt, t.wrong,
        t.leftoversAfterLoad);
}

TEST(CrashSafety, StoresSurviveSigkillAtAnyMomentOfASave) {
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    TempDir dir;

    const auto macro = dir.path() / "macro.xml";
    WriteBytes(macro, LargeMacroFile());
    // Kills spread over the saver's start (a load of the same size) and a
    // few of its saves.
    const auto macroSave = OneSaveTime<MacroStore>(macro);
    const Tally m = Hammer(macro, kMacroStates, kKillsPerStore, 3 * macroSave, random);
    Report("macro.xml", m, macroSave);

    const auto led = dir.path() / "ledeffect.xml";
    {
        LedEffectStore store;
        store.Load(led);
        kLedStates.set(store, 0);
        store.Save();
    }
    const auto ledSave = OneSaveTime<LedEffectStore>(led);
    const Tally l = Hammer(led, kLedStates, kKillsPerStore, 3 * ledSave, random);
    Report("ledeffect.xml", l, ledSave);

    for (const Tally& t : {m, l}) {
        EXPECT_EQ(t.corrupt, 0);
        EXPECT_EQ(t.wrong, 0);
        EXPECT_EQ(t.leftoversAfterLoad, 0);
    }
    // Otherwise the kills missed the saves and this measured nothing.
    EXPECT_GT(m.killedMidSave + l.killedMidSave, 0);
    // Nothing else was left beside the stores.
    EXPECT_EQ(testing::CountFiles(dir.path()), 2);
}

}  // namespace
}  // namespace keydeck
