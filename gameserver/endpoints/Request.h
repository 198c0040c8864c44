#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace amorelle::gameserver {

// An endpoint's answer: the HTTP status and the body. Every refusal is an error status, which
// the game's request layer hands to its caller as null.
struct Reply {
    int status = 200;
    std::string body;
    std::string_view contentType = "text/plain; charset=utf-8"; // always a literal
    // A JSON body is made from its record only when the answer is written (render): on SQLite one
    // thread runs every request's transactions, and it should spend no time on answers.
    std::function<std::string()> makeBody{};

    static Reply text(std::string body) { return {200, std::move(body)}; }
    template <typename Record> static Reply json(Record record) {
        Reply reply{200, {}, "application/json"};
        reply.makeBody = [record = std::move(record)] { return nlohmann::json(record).dump(); };
        return reply;
    }
    // The body of a refusal stays under six characters, which the game reads as a failure text
    // where it looks at the body at all.
    static Reply refuse(int status) { return {status, "err"}; }

    // Makes the body now if it waits to be made.
    void render() {
        if (!makeBody) return;
        body = makeBody();
        makeBody = nullptr;
    }
};

// What the HTTP layer knows of the caller besides the form: the peer's address as the socket
// sees it (a proxy's, behind one) and the request's headers, names in lower case.
struct ClientRequest {
    std::string remoteAddress;
    std::vector<std::pair<std::string, std::string>> headers;

    // The first header of that name (given in lower case), or nullopt.
    std::optional<std::string_view> header(std::string_view lowerCaseName) const {
        for (const auto& [name, value] : headers)
            if (name == lowerCaseName) return std::string_view(value);
        return std::nullopt;
    }
};

namespace status {
inline constexpr int badRequest = 400;
inline constexpr int forbidden = 403;
inline constexpr int notFound = 404;
inline constexpr int conflict = 409;
inline constexpr int tooLarge = 413;
inline constexpr int tooMany = 429; // an abuse limit of the settings
inline constexpr int storageFailed = 500;
inline constexpr int unavailable = 503;
} // namespace status

// The address a request counts against: the peer itself, or, when the peer is one of the trusted
// proxies, the last address of X-Forwarded-For that is not a trusted proxy. Any client may write
// that header, so it is believed only from a proxy the operator named.
std::string clientAddress(const ClientRequest& client, std::string_view trustedProxies);

// The JSON object of the form field "data", checked field by field. Every value the game sends is
// a JSON string (the unlock list excepted); anything else is refused.
class RequestBody {
public:
    static constexpr size_t largestBody = 8192;

    static std::optional<RequestBody> parse(std::string_view data);

    const nlohmann::json& object() const { return object_; }
    // The field as text when present, a string, and at most maxBytes long without control characters.
    std::optional<std::string> text(const char* key, size_t maxBytes) const;
    bool has(const char* key) const { return object_.contains(key); }

    // The caller as the HTTP layer saw it.
    ClientRequest client;

private:
    nlohmann::json object_;
};

// The checks every field passes before it reaches the storage.
namespace field {
// "-1" (no account yet) or an identifier this server handed out.
bool isServerUid(std::string_view text);
// An identifier this server handed out: an existing account, never "-1".
bool isAccountUid(std::string_view text);
// A decimal integer in [min, max], with no sign other than a leading "-", no spaces, no exponent.
std::optional<int64_t> decimal(std::string_view text, int64_t min, int64_t max);
// An item identifier or a choice key: printable, no separator ",", at most 64 bytes.
bool isItemId(std::string_view text);
// A social network's user identifier.
bool isSocialId(std::string_view text);
bool isContentKind(std::string_view text);
} // namespace field

inline constexpr int64_t largestNovel = 999'999'999;
inline constexpr int64_t largestCounter = 999'999'999;

} // namespace amorelle::gameserver
