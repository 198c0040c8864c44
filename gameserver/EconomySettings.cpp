/*
 * Keeps one table that ties each setting's name to a getter and a setter working on text, so
 * listing, loading and storing all go through the same entries. A load starts from the struct's
 * defaults and lays the rows of the settings table over them; a store tries the value on a scratch
 * copy before it writes the row. The cache hands out copies of the last loaded settings and reads
 * the database again once they are older than its refresh period.
 */
#include "EconomySettings.h"

#include "ServerLog.h"

#include <charconv>
#include <functional>

namespace amorelle::gameserver {
namespace {

// One setting as text. The setter returns false for text it refuses and then leaves the settings
// as they were.
struct Field {
    const char* name;
    std::function<std::string(const EconomySettings&)> get;
    std::function<bool(EconomySettings&, const std::string&)> set;
};

// Takes the whole text or nothing: from_chars stops at the first character that is no digit, so
// "40" gives 40, while "40 " and "4x" fail because the end is not reached. A minus sign is
// accepted, a plus sign or a leading space is not. On failure the output is not touched.
bool parseInteger(const std::string& text, int64_t& out) {
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return false;
    out = value;
    return true;
}

template <typename T> Field integer(const char* name, T EconomySettings::*member) {
    return {name, [member](const EconomySettings& s) { return std::to_string(s.*member); },
            [member](EconomySettings& s, const std::string& text) {
                int64_t value;
                if (!parseInteger(text, value)) return false;
                s.*member = static_cast<T>(value);
                return true;
            }};
}

template <typename T> Field configInteger(const char* name, T ProtoConfig::*member) {
    return {name, [member](const EconomySettings& s) { return std::to_string(s.config.*member); },
            [member](EconomySettings& s, const std::string& text) {
                int64_t value;
                if (!parseInteger(text, value)) return false;
                s.config.*member = static_cast<T>(value);
                return true;
            }};
}

// Text settings take any value, the empty one included, so setting one by a known name cannot
// fail.
Field text(const char* name, std::string EconomySettings::*member) {
    return {name, [member](const EconomySettings& s) { return s.*member; },
            [member](EconomySettings& s, const std::string& value) {
                s.*member = value;
                return true;
            }};
}

Field configText(const char* name, std::string ProtoConfig::*member) {
    return {name, [member](const EconomySettings& s) { return s.config.*member; },
            [member](EconomySettings& s, const std::string& value) {
                s.config.*member = value;
                return true;
            }};
}

const std::vector<Field>& fields() {
    // Built on the first call and shared from then on. The names are also the keys of the stored
    // rows: after a rename here, a row under the old name is skipped with a warning and the
    // setting goes back to its default.
    static const std::vector<Field> all = {
        integer("start.crystals", &EconomySettings::startCrystals),
        integer("start.keys", &EconomySettings::startKeys),
        integer("referral.crystals", &EconomySettings::referralCrystals),
        integer("referrer.crystals", &EconomySettings::referrerCrystals),
        integer("ad.max_crystals", &EconomySettings::adMaxCrystals),
        text("ad.unit.crystals", &EconomySettings::adUnitCrystals),
        text("ad.unit.keys", &EconomySettings::adUnitKeys),
        text("ad.unit.episode_ended", &EconomySettings::adUnitEpisodeEnded),
        integer("house_ad.crystals", &EconomySettings::houseAdCrystals),
        integer("house_ad.seconds", &EconomySettings::houseAdSeconds),
        integer("report.max_bytes", &EconomySettings::reportMaxBytes),
        integer("limit.accounts_per_address_hour", &EconomySettings::accountsPerAddressHour),
        integer("limit.reports_per_day", &EconomySettings::reportsPerDay),
        integer("limit.report_bytes_per_day", &EconomySettings::reportBytesPerDay),
        integer("limit.referrals_per_day", &EconomySettings::referralsPerDay),
        integer("limit.referrals_total", &EconomySettings::referralsTotal),
        integer("limit.paying_per_second", &EconomySettings::payingPerSecond),
        text("proxy.trusted", &EconomySettings::trustedProxies),
        configText("config.v", &ProtoConfig::v),
        {"config.ka", [](const EconomySettings& s) { return std::string(s.config.ka ? "1" : "0"); },
         [](EconomySettings& s, const std::string& value) {
             // Only the two texts the getter writes are accepted; "true" or "01" is refused.
             if (value != "0" && value != "1") return false;
             s.config.ka = value == "1";
             return true;
         }},
        configInteger("config.k", &ProtoConfig::k),
        configText("config.l", &ProtoConfig::l),
        configText("config.r", &ProtoConfig::r),
        configInteger("config.adk", &ProtoConfig::adk),
        configInteger("config.adc", &ProtoConfig::adc),
    };
    return all;
}

} // namespace

std::map<std::string, std::string> EconomySettings::asTexts() const {
    std::map<std::string, std::string> texts;
    for (const Field& field : fields()) texts[field.name] = field.get(*this);
    return texts;
}

Result<void> EconomySettings::setFromText(const std::string& name, const std::string& value) {
    for (const Field& field : fields()) {
        if (name != field.name) continue;
        if (!field.set(*this, value)) return Error{"setting " + name + " takes a whole number or 0/1"};
        return {};
    }
    return Error{"no setting named " + name};
}

// A setting without a row keeps its default, so the table needs to hold only what was changed. One
// bad row is logged and does not stop the rest from loading.
Result<EconomySettings> loadEconomySettings(SqlSession& sql) {
    EconomySettings settings;
    for (const SqlRow& row : sql.query("SELECT name, value FROM settings")) {
        // A value written by an older server that no longer parses keeps its default.
        if (auto set = settings.setFromText(row.text(0), row.text(1)); !set)
            Log::warning("setting ignored: " + set.error());
    }
    return settings;
}

Result<void> storeEconomySetting(Database& database, const std::string& name, const std::string& value) {
    // Tried on a throwaway copy, so an unknown name or bad number is refused before a transaction
    // starts. The row then gets the text as it was given.
    EconomySettings check;
    if (auto valid = check.setFromText(name, value); !valid) return valid;
    return database.transact([&](SqlSession& sql) {
        sql.execute("INSERT INTO settings (name, value) VALUES (?, ?) "
                    "ON CONFLICT (name) DO UPDATE SET value = excluded.value",
                    {name, value});
        return Commit::Yes;
    });
}

EconomySettings EconomySettingsCache::current() {
    // Taken before the read, so the age of the loaded settings counts from before the query and
    // never makes them look fresher than they are.
    auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(mutex_);
        if (cached_ && now - loadedAt_ < refresh_) return *cached_;
    }
    // Read without the lock held: on SQLite the read waits for the storage's writer, which may be
    // running a request that waits for this lock. Two threads refreshing at once both read.
    std::optional<EconomySettings> loaded;
    auto outcome = database_.read([&](SqlSession& sql) {
        auto settings = loadEconomySettings(sql);
        if (settings) loaded = std::move(settings.value());
    });
    std::lock_guard lock(mutex_);
    // A failed read leaves the earlier settings in use, without an error here, and does not move
    // their load time, so an expired copy is tried again on the next call. The defaults stand in
    // only when nothing was ever loaded.
    if (loaded) {
        cached_ = std::move(loaded);
        loadedAt_ = now;
    } else if (!cached_) {
        Log::error("cannot read the settings: " + outcome.error());
        cached_ = EconomySettings{};
    }
    // The copy is made while the lock is still held, so another thread's refresh cannot change it
    // halfway.
    return *cached_;
}

} // namespace amorelle::gameserver
