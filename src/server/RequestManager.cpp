/*
 * Builds the game's server requests as JSON text and runs each as a coroutine. The named methods
 * fill a body and pass it to post(), which adds the endpoint's file name and calls MakeRequest();
 * getConf() goes there directly. MakeRequest() sends the request, waits for the answer, gives the
 * callback the text or nothing on failure, and then updates the clock offset that
 * ServerTimeStamp() subtracts.
 */
#include "server/RequestManager.h"

#include "server/PinnedKeyCertificateCheck.h"
#include "server/wire/WireEndpoints.h"
#include "platform/Engine.h"
#include "platform/Log.h"

#include <array>
#include <chrono>
#include <string_view>

namespace amorelle {
namespace {

using Body = nlohmann::ordered_json;
namespace key = wire::key;

// The keys in the order given; the values are JSON strings or, for "j", an array.
Body object(std::initializer_list<std::pair<const char*, Body>> members) {
    // ordered_json keeps the order of insertion, where a plain json object would sort its keys by
    // name.
    Body body = Body::object();
    for (const auto& [key, value] : members) body[key] = value;
    return body;
}

std::string orMinusOne(const std::string& identifier) {
    return identifier.empty() ? "-1" : identifier;
}

// Invalid UTF-8 typed by a player is replaced rather than failing the whole request.
std::string written(const Body& body) {
    // Without the replace handler dump() throws on invalid UTF-8. An indent of -1 keeps the text
    // on one line.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Accepts decimal digits alone, so a sign or a space gives nothing; "08" gives 8. Callers pass two
// or four characters, which cannot overflow an int.
std::optional<int> digits(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The position counts from 0 and the comparison is case-sensitive.
template <size_t N>
std::optional<int> indexOf(std::string_view name, const std::array<std::string_view, N>& names) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<int>(i);
    return std::nullopt;
}

} // namespace

// The certificate check is made once here and shared by all requests, as it does not change after
// construction.
RequestManager::RequestManager(HttpClient& client, ServerSettings settings)
    : SERVER_ADDR(std::move(settings.SERVER_ADDR)), client_(client),
      certificateCheck_(std::make_shared<AcceptAllCertificatesSignedWithASpecificKeyPublicKey>(
          std::move(settings.PUB_KEY))) {
    // Endpoint names are appended as they are, so an address set without its last "/" still works.
    if (!SERVER_ADDR.empty() && SERVER_ADDR.back() != '/') SERVER_ADDR += '/';
}

// Accepts exactly one fixed-width form; anything else gives nothing, and MakeRequest() then leaves
// its offset as it was.
std::optional<int64_t> RequestManager::parseDateHeader(const std::string& text) {
    // ddd, dd MMM yyyy HH:mm:ss GMT
    static constexpr std::array<std::string_view, 7> days = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<std::string_view, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string_view t(text);
    // The length is tested first, since the indexes after it rely on 29 characters. With the
    // separators confirmed, each field below sits at a known place.
    if (t.size() != 29 || t.substr(3, 2) != ", " || t[7] != ' ' || t[11] != ' ' || t[16] != ' ' ||
        t[19] != ':' || t[22] != ':' || t.substr(25) != " GMT")
        return std::nullopt;
    const auto day = digits(t.substr(5, 2));
    const auto month = indexOf(t.substr(8, 3), months);
    const auto year = digits(t.substr(12, 4));
    const auto hour = digits(t.substr(17, 2));
    const auto minute = digits(t.substr(20, 2));
    const auto second = digits(t.substr(23, 2));
    // The weekday must be a known name but is not compared with the date. A second of 60 passes
    // because a leap second is written so.
    if (!indexOf(t.substr(0, 3), days) || !day || !month || !year || !hour || !minute || !second ||
        *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    // indexOf counts months from 0 while chrono counts from 1, hence the + 1.
    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(*month + 1)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // Refuses days that the month does not have, such as 31 April, and day 0.
    if (!date.ok()) return std::nullopt;
    const auto midnight = std::chrono::sys_days(date).time_since_epoch();
    // sys_days counts from the Unix epoch in UTC, so only the time of day is left to add: 01:02:03
    // adds 3723.
    return std::chrono::duration_cast<std::chrono::seconds>(midnight).count() + *hour * 3600 + *minute * 60 +
           *second;
}

// dateTimeDelta is device time minus server time. A device clock of 1000 against a server date of
// 940 gives 60, so at device time 1010 this returns 950.
int64_t RequestManager::ServerTimeStamp() const {
    return engine().wallClock().unixSeconds() - dateTimeDelta;
}

// The parameters are taken by value because the coroutine goes on after the call returns: a
// reference to the address joined in post() would dangle after the first wait.
Routine RequestManager::MakeRequest(std::string url, std::optional<std::string> parametrs,
                                    ServerResponse response) {
    HttpRequest request;
    // Copied rather than moved, since the warning below needs url again.
    request.url = url;
    if (parametrs) request.formField = std::make_pair(std::string(wire::formField), std::move(*parametrs));
    request.certificateHandler = certificateCheck_;
    // The slot is shared so that the callback keeps it alive by itself: an answer that comes after
    // this coroutine is gone still has somewhere to be written.
    auto outcome = std::make_shared<std::optional<HttpResponse>>();
    client_.post(std::move(request), [outcome](HttpResponse answer) { *outcome = std::move(answer); });
    // A named awaiter: GCC 12 frees a temporary one twice when it owns captures.
    const WaitUntil answered{[arrived = outcome.get()] { return arrived->has_value(); }};
    co_await answered;

    // The wait has ended, so the optional holds a value. The reference stays valid because outcome
    // lives in the coroutine until its end.
    const HttpResponse& answer = **outcome;
    const bool failed = answer.isNetworkError || answer.isHttpError;
    if (failed) Log::warning("server request " + url + " failed: " + answer.errorText);
    if (response) {
        ServerResponse callback = std::move(response);
        // Holds a value just for the duration of the callback, which must read it before
        // returning: 0 when the network failed, otherwise the HTTP status, error statuses
        // included.
        answerStatus = answer.isNetworkError ? 0 : answer.status;
        // The body of an HTTP error is dropped here. A successful answer with an empty text still
        // counts as an answer.
        callback(failed ? ServerAnswer() : ServerAnswer(answer.text));
        answerStatus = 0;
    }
    // After the callback, so that it still works with the estimate of the previous answer.
    if (const auto date = answer.header("date"))
        if (const auto serverTime = parseDateHeader(*date))
            dateTimeDelta = engine().wallClock().unixSeconds() - *serverTime;
}

// The body becomes text before MakeRequest() is called, so the reference need not outlive this
// call.
Routine RequestManager::post(wire::Endpoint endpoint, const nlohmann::ordered_json& body,
                             ServerResponse response) {
    return MakeRequest(SERVER_ADDR + std::string(wire::fileOf(endpoint)), written(body), std::move(response));
}

Routine RequestManager::getConf(ServerResponse response) {
    // The form field is still sent, with an empty JSON object as its text.
    return MakeRequest(SERVER_ADDR + std::string(wire::fileOf(wire::Endpoint::config)), "{}",
                       std::move(response));
}

Routine RequestManager::login(std::string id_gc, std::string UID, std::optional<SocialCredentials> social,
                              ServerResponse response) {
    // A null value turns into an object at the first key assigned to it.
    Body body;
    body[key::uid] = orMinusOne(UID);
    // A missing social log-in leaves its two keys out, whereas a missing id is sent as "-1". The
    // caller supplies the key names, so one body serves both networks.
    if (social) {
        body[social->idKey] = social->id;
        body[social->tokenKey] = social->token;
    }
    body[key::gameCenter] = orMinusOne(id_gc);
    return post(wire::Endpoint::login, body, std::move(response));
}

Routine RequestManager::loginWithID(std::string UID, ServerResponse response) {
    return login("-1", std::move(UID), std::nullopt, std::move(response));
}

Routine RequestManager::loginWith_VK(std::string UID, std::string VK, std::string token,
                                     ServerResponse response) {
    return login("-1", std::move(UID),
                 SocialCredentials{key::vkId, key::vkToken, std::move(VK), std::move(token)},
                 std::move(response));
}

Routine RequestManager::loginFB(std::string UID, std::string fb, std::string token, ServerResponse response) {
    return login("-1", std::move(UID),
                 SocialCredentials{key::fbId, key::fbToken, std::move(fb), std::move(token)},
                 std::move(response));
}

// Unlike login(), this sends an empty UID as "" and not as "-1"; the methods below do the same.
Routine RequestManager::saveEpisode(std::string UID, std::string novelName, std::string epname,
                                    ServerResponse response) {
    return post(wire::Endpoint::saveEpisode,
                object({{key::uid, UID}, {key::novel, novelName}, {key::episode, epname}}),
                std::move(response));
}

Routine RequestManager::completeNovel(std::string UID, std::string novelName, ServerResponse response) {
    return post(wire::Endpoint::endNovel, object({{key::uid, UID}, {key::novel, novelName}}),
                std::move(response));
}

Routine RequestManager::getFreeKey(std::string UID, ServerResponse response) {
    return post(wire::Endpoint::freeKey, object({{key::uid, UID}}), std::move(response));
}

Routine RequestManager::spendKey(std::string UID, ServerResponse response) {
    return post(wire::Endpoint::spendKey, object({{key::uid, UID}}), std::move(response));
}

Routine RequestManager::dialy(std::string UID, ServerResponse response) {
    return post(wire::Endpoint::daily, object({{key::uid, UID}}), std::move(response));
}

// The novel comes before the UID here and in both unlockContent() methods, the reverse of
// saveEpisode(). Both are strings, so a swapped call still compiles.
Routine RequestManager::getContent(std::string novel, std::string UID, ServerResponse response) {
    return post(wire::Endpoint::unlockedContent, object({{key::uid, UID}, {key::novelNumber, novel}}),
                std::move(response));
}

// The parameters do not follow the order of the body: value precedes price here, but the price is
// written before the item.
Routine RequestManager::unlockContent(std::string novel, std::string UID, std::string mode, std::string value,
                                      std::string price, ServerResponse response) {
    return post(wire::Endpoint::unlockContent,
                object({{key::uid, UID},
                        {key::novelNumber, novel},
                        {key::contentKind, mode},
                        {key::price, price},
                        {key::item, value}}),
                std::move(response));
}

Routine RequestManager::unlockContent(std::string novel, std::string UID, nlohmann::ordered_json jsonArray,
                                      ServerResponse response) {
    // Anything other than an array, null included, is replaced by an empty one, so this key holds
    // an array in every request.
    if (!jsonArray.is_array()) jsonArray = Body::array();
    return post(wire::Endpoint::unlockMultiContent,
                object({{key::uid, UID}, {key::novelNumber, novel}, {key::items, std::move(jsonArray)}}),
                std::move(response));
}

// The text is the last string parameter but is written second, straight after the UID.
Routine RequestManager::postBugReport(std::string UID, std::string nov, std::string ep, std::string nod,
                                      std::string rep, std::string bugText, ServerResponse response) {
    return post(wire::Endpoint::report,
                object({{key::uid, UID},
                        {key::bugText, bugText},
                        {key::novelNumber, nov},
                        {key::reportEpisode, ep},
                        {key::reportNode, nod},
                        {key::reportReplica, rep}}),
                std::move(response));
}

Routine RequestManager::refer(std::string UID, std::string m, ServerResponse response) {
    return post(wire::Endpoint::referral, object({{key::uid, UID}, {key::code, m}}), std::move(response));
}

Routine RequestManager::startHouseAd(std::string UID, int kind, ServerResponse response) {
    // The kind travels as text, so 2 is sent as "2", like the other single values.
    return post(wire::Endpoint::houseAdStart, object({{key::uid, UID}, {key::adKind, std::to_string(kind)}}),
                std::move(response));
}

// adId has to come from the answer to startHouseAd(), so that request must have succeeded first.
Routine RequestManager::endHouseAd(std::string UID, std::string adId, ServerResponse response) {
    return post(wire::Endpoint::houseAdEnd, object({{key::uid, UID}, {key::adId, adId}}),
                std::move(response));
}

} // namespace amorelle
