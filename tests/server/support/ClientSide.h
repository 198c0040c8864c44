#pragma once

#include "persistence/DataKeeper.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/HttpClient.h"
#include "platform/SettingsStore.h"
#include "server/FlowServices.h"
#include "server/RequestManager.h"
#include "server/SocialManager.h"
#include "support/TempDataDir.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace amorelle::testing {

// An hour of the account manager's clock, in seconds.
inline constexpr int64_t hour = 3600;

class RecordingAlerts final : public AlertPresenter {
public:
    struct Shown {
        std::string title;
        std::string text;
    };
    void showAlert(const std::string& titleText, const std::string& text, bool, bool,
                   std::function<void()>) override {
        shown.push_back({titleText, text});
    }
    std::vector<Shown> shown;
};

class RecordingBusyOverlay final : public BusyOverlay {
public:
    void showOrHideSimpleLoader(bool show) override { calls.push_back(show); }
    bool showing() const { return !calls.empty() && calls.back(); }
    std::vector<bool> calls;
};

// The game's side for one test: a fresh data directory and settings store, an engine on the virtual
// clock, and the account manager's object with its request layer.
class ClientSide {
public:
    // Bounded: a request never outlives the client's own time-outs, this is only a back-stop.
    static constexpr double answerWaitGameSeconds = 600;

    // A run of the game: a new account manager object, as after a restart (the data directory stays).
    SocialManager& startRun(HttpClient& client, ServerSettings settings) {
        GameObject& object = engine.createObject("social");
        requests = &object.addComponent<RequestManager>(client, std::move(settings));
        social = &object.addComponent<SocialManager>();
        social->alerts = &alerts;
        social->busyOverlay = &busy;
        social->dataKeeper = &dataKeeper;
        engine.runFrame();
        return *social;
    }

    // Runs frames until the callback has been called; its answer, or nothing when it never came.
    template <typename Start> std::optional<ServerAnswer> await(Start start) {
        std::optional<ServerAnswer> got;
        start([&got](ServerAnswer answer) { got = std::move(answer); });
        engine.runUntil([&] { return got.has_value(); }, answerWaitGameSeconds);
        return got;
    }

    // Until nothing is out with a worker and the routines have caught up.
    void settle() {
        engine.runUntil([&] { return engine.mainThread().outstandingWork() == 0; }, answerWaitGameSeconds);
        engine.runFrames(2);
    }

    TempDataDir dataDir;
    Engine engine;
    RecordingAlerts alerts;
    RecordingBusyOverlay busy;
    DataKeeper dataKeeper;
    RequestManager* requests = nullptr;
    SocialManager* social = nullptr;
};

} // namespace amorelle::testing
