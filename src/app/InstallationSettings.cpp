/*
 * Builds the settings in layers, each written over the one before it in the same object. load()
 * feeds up to two JSON texts through merge(), then copies in the environment values and last the
 * command line options, so the order of the steps is the order of precedence. Failures come back
 * as Error values naming the file concerned, and load() then hands out no half-filled settings.
 */
#include "app/InstallationSettings.h"

#include "app/CommandLine.h"
#include "platform/FileIO.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace amorelle {

namespace {

// Takes a string member when it is there; anything else than a string is an error.
Result<bool> take(const nlohmann::json& object, const char* key, std::string& into,
                  const std::string& origin) {
    // An absent member counts as success and leaves the earlier layer's value in place, while a
    // member holding an empty string does replace it.
    auto found = object.find(key);
    if (found == object.end()) return true;
    if (!found->is_string()) return Error{origin + ": \"" + key + "\" must be a text"};
    into = found->get<std::string>();
    return true;
}

} // namespace

Result<bool> InstallationSettings::merge(std::string_view json, const std::string& origin) {
    const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return Error{origin + " is not a JSON object"};
    struct Field {
        const nlohmann::json* object;
        const char* key;
        std::string* into;
    };
    // Stands in for a section that is absent or not an object, so the lookups below simply find no
    // members there. section() returns a reference to it, so it has to outlive that call.
    static const nlohmann::json empty = nlohmann::json::object();
    auto section = [&](const char* name) -> const nlohmann::json& {
        auto found = document.find(name);
        return found != document.end() && found->is_object() ? *found : empty;
    };
    const nlohmann::json& ads = section("ad_units");
    const nlohmann::json& pages = section("links");
    // The rows point into this document and this object, so the table is built anew on every call.
    const Field fields[] = {
        {&document, "server", &server},
        {&document, "pinned_key", &pinnedKey},
        {&document, "content", &content},
        {&document, "feedback_email", &links.feedbackEmail},
        {&ads, "free_key", &adUnits.freeKey},
        {&ads, "crystals", &adUnits.crystals},
        {&ads, "episode_ended", &adUnits.episodeEnded},
        {&ads, "interstitial", &adUnits.interstitial},
        {&pages, "microblog", &links.microblogPage},
        {&pages, "vk", &links.vkPage},
        {&pages, "photos", &links.photoPage},
        {&pages, "facebook", &links.facebookPage},
        {&pages, "terms_of_use", &links.termsOfUse},
        {&pages, "privacy_policy", &links.privacyPolicy},
        {&pages, "store", &links.storePage},
    };
    // The first value of a wrong type ends the merge with the rows before it already written;
    // load() drops the whole object in that case.
    for (const Field& field : fields)
        if (auto taken = take(*field.object, field.key, *field.into, origin); !taken)
            return Error{taken.error()};
    if (auto devices = ads.find("test_devices"); devices != ads.end()) {
        if (!devices->is_array()) return Error{origin + ": \"test_devices\" must be a list of texts"};
        // The list is replaced whole, not joined: [a, b] from one file and [c] from the next leave
        // [c].
        adUnits.testDevices.clear();
        for (const auto& device : *devices) {
            if (!device.is_string()) return Error{origin + ": \"test_devices\" must be a list of texts"};
            adUnits.testDevices.push_back(device.get<std::string>());
        }
    }
    return true;
}

Result<InstallationSettings> InstallationSettings::load(const CommandLine& options,
                                                        const std::filesystem::path& builtIn,
                                                        const Environment& environment) {
    InstallationSettings settings;
    // The built-in file may be missing in a stripped install; a file asked for may not.
    if (auto text = readWholeFile(builtIn)) {
        if (auto merged = settings.merge(text.value(), builtIn.string()); !merged)
            return Error{merged.error()};
    }
    if (options.configFile) {
        auto text = readWholeFile(*options.configFile);
        if (!text) return Error{"--config: cannot read " + *options.configFile};
        if (auto merged = settings.merge(text.value(), *options.configFile); !merged)
            return Error{merged.error()};
    }
    // With server a in the built-in file, b in the --config file and c in AMORELLE_SERVER, c
    // stands unless serverUrl is set below.
    const std::pair<const char*, std::string*> variables[] = {
        {"AMORELLE_SERVER", &settings.server},
        {"AMORELLE_PIN", &settings.pinnedKey},
        {"AMORELLE_CONTENT", &settings.content},
        {"AMORELLE_FEEDBACK_EMAIL", &settings.links.feedbackEmail}};
    for (const auto& [name, into] : variables)
        if (auto value = environment(name)) *into = *value;
    if (options.serverUrl) settings.server = *options.serverUrl;
    if (options.pinnedKey) settings.pinnedKey = *options.pinnedKey;
    if (options.content) settings.content = *options.content;
    return settings;
}

std::optional<std::string> InstallationSettings::processEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

} // namespace amorelle
