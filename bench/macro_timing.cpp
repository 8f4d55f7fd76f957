// How closely a 100-step macro keeps its delays: KeyDeck's player on its task
// thread, wired as the main window wires it, next to a plain sleep loop and an
// absolute-deadline loop. Per gap: the time between two sends minus the step's
// delay (median, p99, max); at the end: how late the last send is against the
// sum of the delays before it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "input/key_assignment_actions.h"
#include "platform/sim/sim_input.h"
#include "tasks/task_thread.h"

namespace keydeck {
namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int kSteps = 100;

// 890 ms of delays over the 99 gaps and the last step: mostly 9 ms, some 8.
std::vector<MacroStep> Steps() {
    std::vector<MacroStep> steps;
    for (int i = 0; i < kSteps; ++i) steps.push_back({0x42, i & 1, i % 10 == 0 ? 8 : 9, "B"});
    return steps;
}

void Report(benchmark::State& state, const std::vector<MacroStep>& steps,
            const std::vector<std::vector<Clock::time_point>>& runs) {
    std::vector<double> errors;
    std::vector<double> drifts;
    for (const auto& sent : runs) {
        double planned = 0;
        for (std::size_t i = 1; i < sent.size(); ++i) {
            const double delay = steps[i - 1].delay;
            planned += delay;
            errors.push_back(Ms(sent[i] - sent[i - 1]).count() - delay);
        }
        drifts.push_back(Ms(sent.back() - sent.front()).count() - planned);
    }
    std::sort(errors.begin(), errors.end());
    state.counters["gap_err_median_ms"] = errors[errors.size() / 2];
    state.counters["gap_err_p99_ms"] = errors[errors.size() * 99 / 100];
    state.counters["gap_err_max_ms"] = errors.back();
    state.counters["end_drift_ms"] = *std::max_element(drifts.begin(), drifts.end());
}

void BM_KeyDeckPlayer(benchmark::State& state) {
    const auto steps = Steps();
    HookSnapshot snapshot;
    KeyRecord record;
    record.code = 0x41;
    record.repeat = 1;
    record.items = steps;
    snapshot.records.push_back(record);
    snapshot.connected = true;
    std::vector<std::vector<Clock::time_point>> runs;
    for (auto _ : state) {
        SimKeyInjector injector;
        SimProgramLauncher launcher;
        SimWorkstation workstation;
        TaskThread thread;
        KeyAssignmentActions actions{{injector, launcher, workstation, [&] { thread.Wake(); }},
                                     thread.KeyStepLock()};
        actions.Publish(snapshot);
        thread.SetIdlePending([&] { return actions.HasQueuedSteps(); });
        thread.SetCallbacks([&](void*) { actions.PlayNextKeyStep(); }, nullptr, nullptr);
        thread.Start(nullptr);
        int code = 0;
        std::uint32_t message = kWmKeyUp;
        KeyboardHookEvent event;
        event.vkCode = 0x41;
        actions.OnHookEvent(code, message, event);
        while (injector.sent().size() < kSteps) std::this_thread::sleep_for(Ms(20));
        thread.Stop(true);
        std::vector<Clock::time_point> sent;
        for (const auto& s : injector.sent()) sent.push_back(s.at);
        runs.push_back(sent);
    }
    Report(state, steps, runs);
}
BENCHMARK(BM_KeyDeckPlayer)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PlainSleepLoop(benchmark::State& state) {
    const auto steps = Steps();
    std::vector<std::vector<Clock::time_point>> runs;
    for (auto _ : state) {
        std::vector<Clock::time_point> sent;
        for (const MacroStep& step : steps) {
            sent.push_back(Clock::now());
            std::this_thread::sleep_for(std::chrono::milliseconds(step.delay));
        }
        runs.push_back(sent);
    }
    Report(state, steps, runs);
}
BENCHMARK(BM_PlainSleepLoop)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_DeadlineLoop(benchmark::State& state) {
    const auto steps = Steps();
    std::vector<std::vector<Clock::time_point>> runs;
    for (auto _ : state) {
        std::vector<Clock::time_point> sent;
        const auto start = Clock::now();
        auto deadline = start;
        for (const MacroStep& step : steps) {
            sent.push_back(Clock::now());
            deadline += std::chrono::milliseconds(step.delay);
            std::this_thread::sleep_until(deadline);
        }
        runs.push_back(sent);
    }
    Report(state, steps, runs);
}
BENCHMARK(BM_DeadlineLoop)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace keydeck
