#pragma once

#include "platform/Component.h"
#include "platform/HttpClient.h"
#include "platform/Routine.h"
#include "server/wire/WireEndpoints.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace amorelle {

class CertificateHandler;

// The answer text of the game server, or nothing when the request failed.
using ServerAnswer = std::optional<std::string>;
using ServerResponse = std::function<void(ServerAnswer)>;

// Where the game server is and how it is trusted: installation settings (config file, --server,
// --pin, environment), never constants in the code.
struct ServerSettings {
    // Ends in "/"; every endpoint's address is this followed by the endpoint's file name.
    std::string SERVER_ADDR;
    // The pinned public key of the server's certificate in hexadecimal.
    std::string PUB_KEY;
};

// The game's one channel to the game server: each operation is one form post of a JSON body in the
// field "data", answered through a one-shot callback with the text or nothing. It also estimates
// the server's clock from the "date" header of the answers.
//
// Every operation returns a routine that the caller starts on its own component; the routine ends
// once the callback has returned, and a caller that goes away takes its routine, and so its
// callback, with it.
class RequestManager : public Component {
public:
    RequestManager(HttpClient& client, ServerSettings settings);

    // Device clock minus server clock at the last answer, in seconds.
    int64_t dateTimeDelta = 0;
    std::string SERVER_ADDR;
    // While a callback runs: the HTTP status of the answer it is handed, 0 when none arrived.
    // Null answers look alike; the log-in tells an unknown identifier (404) from a failure by it.
    long answerStatus = 0;

    Routine MakeRequest(std::string url, std::optional<std::string> parametrs, ServerResponse response);

    Routine getConf(ServerResponse response);
    Routine loginWithID(std::string UID, ServerResponse response);
    // The access token goes beside the identity so that the server can ask the network whose it is.
    Routine loginWith_VK(std::string UID, std::string VK, std::string token, ServerResponse response);
    Routine loginFB(std::string UID, std::string fb, std::string token, ServerResponse response);
    Routine saveEpisode(std::string UID, std::string novelName, std::string epname, ServerResponse response);
    Routine completeNovel(std::string UID, std::string novelName, ServerResponse response);
    Routine getFreeKey(std::string UID, ServerResponse response);
    Routine spendKey(std::string UID, ServerResponse response);
    Routine dialy(std::string UID, ServerResponse response);
    Routine getContent(std::string novel, std::string UID, ServerResponse response);
    Routine unlockContent(std::string novel, std::string UID, std::string mode, std::string value,
                          std::string price, ServerResponse response);
    // jsonArray: objects of "v" (item), "p" (price) and "m" (kind key), in that order.
    Routine unlockContent(std::string novel, std::string UID, nlohmann::ordered_json jsonArray,
                          ServerResponse response);
    Routine postBugReport(std::string UID, std::string nov, std::string ep, std::string nod, std::string rep,
                          std::string bugText, ServerResponse response);
    Routine refer(std::string UID, std::string m, ServerResponse response);
    // The house advertisement of the desktop game: kind is the reward's number (RewardEnum).
    Routine startHouseAd(std::string UID, int kind, ServerResponse response);
    Routine endHouseAd(std::string UID, std::string adId, ServerResponse response);

    // The estimated server time in Unix seconds.
    int64_t ServerTimeStamp() const;

    // "Wed, 23 Dec 2026 05:06:04 GMT" in Unix seconds; nothing for any other form.
    static std::optional<int64_t> parseDateHeader(const std::string& text);

private:
    struct SocialCredentials {
        const char* idKey;
        const char* tokenKey;
        std::string id;
        std::string token;
    };
    // The general log-in: "u_id", then the social identity and its token when given, then "u_gc".
    Routine login(std::string id_gc, std::string UID, std::optional<SocialCredentials> social,
                  ServerResponse response);
    Routine post(wire::Endpoint endpoint, const nlohmann::ordered_json& body, ServerResponse response);

    HttpClient& client_;
    std::shared_ptr<const CertificateHandler> certificateCheck_;
};

} // namespace amorelle
