#pragma once

#include "platform/HttpClient.h"
#include "platform/MainThreadQueue.h"
#include "server/wire/WireEndpoints.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace amorelle::testing {

// Stands in for the network where a test needs answers the real server would not give: records
// every request and answers each endpoint from a script, on the main thread's next drain.
class ScriptedHttpClient final : public HttpClient {
public:
    struct Sent {
        std::string url;
        std::optional<std::string> data;
        bool pinned = false;
    };

    explicit ScriptedHttpClient(MainThreadQueue& mainThread) : mainThread_(mainThread) {}

    // The next answer for an endpoint (its file name); an endpoint with none left fails as a network error.
    void answer(wire::Endpoint endpoint, HttpResponse response) {
        script_[std::string(wire::fileOf(endpoint))].push_back(std::move(response));
    }
    void answerText(wire::Endpoint endpoint, std::string text) {
        HttpResponse response;
        response.status = 200;
        response.text = std::move(text);
        answer(endpoint, std::move(response));
    }

    void post(HttpRequest request, Completion done) override {
        sent.push_back({request.url,
                        request.formField ? std::optional(request.formField->second) : std::nullopt,
                        request.certificateHandler != nullptr});
        const std::string endpoint = request.url.substr(request.url.rfind('/') + 1);
        HttpResponse response;
        auto& queued = script_[endpoint];
        if (queued.empty()) {
            response.isNetworkError = true;
            response.errorText = "no scripted answer";
        } else {
            response = std::move(queued.front());
            queued.pop_front();
        }
        mainThread_.post(
            [done = std::move(done), response = std::move(response)]() mutable { done(response); });
    }

    // The bodies sent to one endpoint, in order.
    std::vector<std::string> bodiesTo(wire::Endpoint endpoint) const {
        std::vector<std::string> bodies;
        const std::string suffix = "/" + std::string(wire::fileOf(endpoint));
        for (const Sent& request : sent)
            if (request.url.ends_with(suffix)) bodies.push_back(request.data.value_or("<none>"));
        return bodies;
    }

    std::vector<Sent> sent;

private:
    MainThreadQueue& mainThread_;
    std::map<std::string, std::deque<HttpResponse>> script_;
};

} // namespace amorelle::testing
