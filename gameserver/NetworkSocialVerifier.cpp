/*
 * Asks a social network over HTTP whether a player's token is genuine and belongs to the claimed
 * user. The check builds a query from the configured credentials, fetches a JSON object and
 * compares the identifiers in it as text. A missing setting, failed request or unusable answer
 * counts as a refusal.
 */
#include "NetworkSocialVerifier.h"

#include "ServerLog.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace amorelle::gameserver {
namespace {

std::optional<nlohmann::json> fetch(const SocialCheckSettings& settings, const std::string& address,
                                    const std::string& path, const httplib::Params& params) {
    httplib::Client client(address);
    // rfind from position 0 is a prefix test, so a plain http address skips the TLS setup.
    if (address.rfind("https://", 0) == 0) {
        client.set_ca_cert_path(settings.caFile.c_str());
        client.enable_server_certificate_verification(true);
    }
    // Seconds; the caller blocks during the request.
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    auto answer = client.Get(path.c_str(), params, httplib::Headers{});
    if (!answer || answer->status != 200) {
        Log::warning("the social network's token check did not answer");
        return std::nullopt;
    }
    // With exceptions off, malformed JSON comes back as a discarded value, tested next.
    auto json = nlohmann::json::parse(answer->body, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    return json;
}

// Networks write user identifiers as numbers or as text.
std::string idText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    // Null or another type gives empty text, which matches no identifier, as verify refuses empty
    // ones first.
    return {};
}

} // namespace

bool NetworkSocialVerifier::verify(SocialNetwork network, std::string_view userId, std::string_view token) {
    if (token.empty() || userId.empty()) return false;
    if (network == SocialNetwork::Vk) {
        if (settings_.vkServiceToken.empty()) return false;
        auto answer = fetch(
            settings_, settings_.vkAddress, "/method/secure.checkToken",
            {{"token", std::string(token)}, {"access_token", settings_.vkServiceToken}, {"v", "5.131"}});
        if (!answer) return false;
        auto response = answer->find("response");
        if (response == answer->end() || !response->is_object()) return false;
        // {"success": 1, "user_id": 42} passes for userId "42".
        return response->value("success", 0) == 1 &&
               idText(response->value("user_id", nlohmann::json())) == userId;
    }
    // Every network but Vk lands here. An empty app id must stop now, or an answer lacking app_id
    // would match it below.
    if (settings_.facebookAppToken.empty() || settings_.facebookAppId.empty()) return false;
    auto answer = fetch(settings_, settings_.facebookAddress, "/debug_token",
                        {{"input_token", std::string(token)}, {"access_token", settings_.facebookAppToken}});
    if (!answer) return false;
    auto data = answer->find("data");
    if (data == answer->end() || !data->is_object()) return false;
    // A token issued to another app is refused, even if valid for this user.
    if (idText(data->value("app_id", nlohmann::json())) != settings_.facebookAppId) return false;
    return data->value("is_valid", false) && idText(data->value("user_id", nlohmann::json())) == userId;
}

} // namespace amorelle::gameserver
