#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>
#include <QTimer>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "input/keyboard_hook.h"
#include "platform/sim/sim_input.h"
#include "platform/sim/sim_keyboard.h"
#include "protocol/pacing.h"
#include "stores/app_settings.h"
#include "stores/key_assignment_store.h"
#include "stores/led_effect_store.h"
#include "stores/macro_store.h"
#include "stores/side_light_store.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_fixture.h"
#include "ui/framework/qt_dispatcher.h"
#include "ui/main_window/main_dlg.h"

namespace keydeck {

// The real clock, with the pacing waits it was asked for written down.
class RecordingClock final : public IMonotonicClock {
public:
    TimePoint Now() override { return steady_.Now(); }
    void SleepFor(std::chrono::milliseconds duration) override {
        ++sleeps_;
        steady_.SleepFor(duration);
    }
    int sleeps() const { return sleeps_; }

private:
    SteadyClock steady_;
    int sleeps_ = 0;  // UI thread only
};

// The worker's sleeps: the task delay is held until the test releases it, so
// the test decides when the start-up report is due; other sleeps are short.
class GatedSleep {
public:
    SleepFunction Function() {
        return [this](std::chrono::milliseconds duration) {
            if (duration < TaskThread::kPostDelay) {
                std::this_thread::sleep_for(std::min(duration, std::chrono::milliseconds(1)));
                return;
            }
            std::unique_lock lock(mutex_);
            ++delays_;
            // Bounded, so a test that never releases still ends.
            wake_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; });
        };
    }
    void Release() {
        std::lock_guard lock(mutex_);
        open_ = true;
        wake_.notify_all();
    }
    // Holds the next task delay again.
    void Rearm() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    int delays() const {
        std::lock_guard lock(mutex_);
        return delays_;
    }
    ~GatedSleep() { Release(); }

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool open_ = false;
    int delays_ = 0;
};

using Bytes = std::vector<uint8_t>;

// The process's hook, on simulated input, installed once for every test.
inline SimKeyboardHook& TestHook() {
    static SimKeyboardHook* hook = [] {
        auto owned = std::make_unique<SimKeyboardHook>();
        SimKeyboardHook* raw = owned.get();
        EXPECT_TRUE(InstallKeyboardHook(std::move(owned)));
        return raw;
    }();
    return *hook;
}

// The real main window from uires/ on the simulated keyboard and input, with
// its stores in a fresh directory.
class MainWindowTest : public UiFixture {
protected:
    static constexpr int32_t kFirmware = 0x0102;

    MainWindowTest() : keyboard_(KeyboardConfig()), dispatcher_(qApp) {}

    static SimKeyboard::Config KeyboardConfig() {
        SimKeyboard::Config config;
        config.firmwareVersion = kFirmware;
        return config;
    }

    void SetUp() override {
        UiFixture::SetUp();
        GetAppSettings().identity = DeviceIdentity{0x1A2C, 0x6700, 1, 1};
        GetKeyAssignmentStore().Load(StoreFile("record.xml"));  // takes the path
        ASSERT_TRUE(GetKeyAssignmentStore().Clear());
        GetMacroStore().Load(StoreFile("macro.xml"));
        // Missing files: the stores take their factory values and save them.
        GetSideLightStore().Load(StoreFile("sidemodel.xml"));
        GetLedEffectStore().Load(StoreFile("ledeffect.xml"));
    }
    void TearDown() override {
        CloseWindow();
        UiFixture::TearDown();
    }
    // Ends the window (its worker waits for no delay) and holds the next one's.
    void CloseWindow() {
        sleep_.Release();
        window_.reset();
        sleep_.Rearm();
    }

    std::filesystem::path StoreFile(const char* name) const { return dir_.path() / name; }
    void WriteFile(const char* name, const std::string& text) { Write(StoreFile(name), text); }
    std::string ReadFile(const char* name) const { return ReadAll(StoreFile(name)); }

    CMainDlg& Open(bool trayAvailable = true) {
        const LayoutBuilder layouts(CompiledLayouts(), context_);
        MainDlgPlatform platform{
            keyboard_,    dispatcher_, injector_,         launcher_,
            workstation_, clock_,      sleep_.Function(), [trayAvailable] { return trayAvailable; },
            refusals_};
        platform.loginStart = &loginStart_;
        platform.preferencesFile = StoreFile("preferences.xml");
        platform.profiles = ProfileLibrary(dir_.path());
        platform.setHookScope = [this](const KeyboardScope& scope) { scopes_.push_back(scope); };
        platform.watchForeground = watchForeground_;
        platform.rulesFile = StoreFile("profile_rules.xml");
        window_ = std::make_unique<CMainDlg>(layouts, context_, Translators(),
                                             resources_.StringAt(0), std::move(platform));
        EXPECT_TRUE(window_->Create());
        window_->Initialise();
        window_->show();
        QCoreApplication::processEvents();
        return *window_;
    }

    // Reports that reached the keyboard (feature reports sent, output reports).
    std::vector<Bytes> Sent() const {
        std::vector<Bytes> sent;
        for (const auto& report : keyboard_.Reports()) {
            if (report.kind != SimKeyboard::Report::Kind::kGetFeature) sent.push_back(report.bytes);
        }
        return sent;
    }
    std::vector<Bytes> Lighting() const {
        std::vector<Bytes> sent;
        for (auto& bytes : Sent()) {
            if (bytes.size() > 1 && bytes[1] == 0xFF) sent.push_back(bytes);
        }
        return sent;
    }

    template <class T>
    T* Find(const char* name) const {
        T* widget = window_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void Click(const char* name) {
        if (auto* button = Find<QAbstractButton>(name)) button->click();
        QCoreApplication::processEvents();
    }
    void Choose(const char* list, int row) {
        if (auto* combo = Find<QComboBox>(list)) {
            combo->setCurrentIndex(row);  // what choosing a row in the popup does
        }
        QCoreApplication::processEvents();
    }
    // Moves a slider as the keyboard does: focus, then arrow keys.
    void Slide(const char* name, int position);

    // Answers the next message box with `button` and returns its text.
    void AnswerNextBox(QMessageBox::StandardButton button, QString* text) {
        QTimer::singleShot(0, [button, text] {
            for (int i = 0; i < 200; ++i) {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    if (text != nullptr) *text = box->text();
                    box->button(button)->click();
                    return;
                }
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
        });
    }

    // Runs the event loop until `done` or about `limit` passed.
    static bool PumpUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    TempDir dir_;
    SimKeyboard keyboard_;
    QtDispatcher dispatcher_;
    SimKeyInjector injector_;
    SimProgramLauncher launcher_;
    SimWorkstation workstation_;
    RecordingClock clock_;
    GatedSleep sleep_;
    AccessRefusals refusals_;  // this test's, so none leaks into the next
    SimLoginStart loginStart_;
    std::vector<KeyboardScope> scopes_;                    // what the window handed the hook
    std::function<ForegroundWatching()> watchForeground_;  // none unless a test sets it
    std::unique_ptr<CMainDlg> window_;
};

}  // namespace keydeck
