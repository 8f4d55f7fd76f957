// The running instance's verbs over the user's own named pipe: the Windows
// side of the single-instance channel.
#include <QLoggingCategory>
#include <condition_variable>
#include <mutex>

#include "app/shell/bus/instance_bus.h"
#include "controller/instance_messages.h"
#include "platform/dispatcher.h"
#include "platform/windows/named_pipe_channel.h"

Q_LOGGING_CATEGORY(lcPipe, "keydeck.bus")

namespace keydeck {

namespace {

// The real program and the demo meet here as on the session bus: whichever
// serves it first keeps it.
constexpr const char* kPipeName = "KeyDeck";
// The window may be busy for a while (a modal question keeps posted work
// running, a long save does not).
constexpr std::chrono::seconds kAnswerWait{10};
constexpr std::chrono::seconds kConnectWait{2};

VerbOutcome NoAnswer() {
    return {kExitFailed, {}, "keydeck: the running KeyDeck did not answer\n"};
}

// What the pipe's thread and the controller's thread share; the service
// clears `controller` on the controller's thread before it goes.
struct ServiceState {
    std::mutex mutex;
    std::condition_variable changed;
    KeyboardController* controller = nullptr;
    InstanceActions actions;
    bool stopping = false;
};

// One request's run on the controller's thread.
struct VerbCall {
    bool done = false;
    bool quit = false;
    VerbOutcome outcome = NoAnswer();
};

class PipeService final : public IInstanceService {
public:
    PipeService(KeyboardController& controller, IDispatcher& dispatcher, InstanceActions actions)
        : dispatcher_(dispatcher), state_(std::make_shared<ServiceState>()) {
        state_->controller = &controller;
        state_->actions = std::move(actions);
    }

    ~PipeService() override {
        {
            std::lock_guard lock(state_->mutex);
            state_->controller = nullptr;
            state_->stopping = true;
        }
        state_->changed.notify_all();
        server_.reset();
    }

    bool Serve() {
        server_ = ServeNamedPipe(kPipeName, kMaxInstanceMessage,
                                 [this](const std::string& request) { return Handle(request); });
        return server_ != nullptr;
    }

private:
    // On the pipe's thread: the verb itself runs on the controller's.
    PipeAnswer Handle(const std::string& request) {
        const std::optional<CommandLine> line = DecodeVerbRequest(request);
        if (!line) {
            return {EncodeVerbOutcome({kExitUsage, {}, "keydeck: a request KeyDeck cannot read\n"}),
                    {}};
        }
        auto call = std::make_shared<VerbCall>();
        dispatcher_.Post([state = state_, call, line = *line] {
            std::unique_lock lock(state->mutex);
            if (state->controller == nullptr) return;
            KeyboardController& controller = *state->controller;
            // Quitting waits until the answer is out.
            const InstanceActions actions{state->actions.show, [call] { call->quit = true; }};
            lock.unlock();
            VerbOutcome outcome = RunVerbOn(controller, line, &actions);
            lock.lock();
            call->outcome = std::move(outcome);
            call->done = true;
            state->changed.notify_all();
        });
        std::unique_lock lock(state_->mutex);
        state_->changed.wait_for(lock, kAnswerWait, [&] { return call->done || state_->stopping; });
        if (!call->done) return {EncodeVerbOutcome(NoAnswer()), {}};
        PipeAnswer answer{EncodeVerbOutcome(call->outcome), {}};
        if (call->quit) {
            answer.afterSent = [this, state = state_] {
                dispatcher_.Post([state] {
                    if (state->controller != nullptr && state->actions.quit) state->actions.quit();
                });
            };
        }
        return answer;
    }

    IDispatcher& dispatcher_;
    std::shared_ptr<ServiceState> state_;
    std::unique_ptr<PipeServer> server_;  // last: its thread ends before the rest goes
};

class PipeClient final : public IInstanceClient {
public:
    bool Running() override { return NamedPipeServed(kPipeName); }

    VerbOutcome Run(const CommandLine& line) override {
        const std::optional<std::string> answer =
            SendPipeRequest(kPipeName, EncodeVerbRequest(line), kMaxInstanceMessage,
                            std::chrono::duration_cast<std::chrono::milliseconds>(kConnectWait));
        if (!answer) return NoAnswer();
        std::optional<VerbOutcome> outcome = DecodeVerbOutcome(*answer);
        if (!outcome) return NoAnswer();
        return *std::move(outcome);
    }
};

}  // namespace

std::unique_ptr<IInstanceService> ServeInstance(KeyboardController& controller,
                                                IDispatcher& dispatcher, InstanceActions actions) {
    auto service = std::make_unique<PipeService>(controller, dispatcher, std::move(actions));
    if (!service->Serve()) {
        qCInfo(lcPipe, "the command channel is served by another process or refused");
        return nullptr;
    }
    return service;
}

std::unique_ptr<IInstanceClient> ConnectToInstance() {
    return std::make_unique<PipeClient>();
}

}  // namespace keydeck
