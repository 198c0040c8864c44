/*
 * Stores players' problem reports within daily limits and serves the current configuration. A
 * report is checked in full before its transaction opens; inside, a lock is taken first, then the
 * past day's reports are counted, and the new one is inserted only if it fits. The configuration
 * answer comes from the settings alone.
 */
#include "Accounts.h"
#include "GameRules.h"
#include "endpoints/Endpoints.h"
#include "server/wire/WireEndpoints.h"

namespace amorelle::gameserver::endpoint {
namespace {

// The game reports a failed log-in before it has an account, under this identifier.
constexpr std::string_view anonymousReporter = "-100";

} // namespace

Reply report(EndpointContext& context, const RequestBody& body) {
    EconomySettings settings = context.settings.current();
    auto uid = body.text(wire::key::uid, 64);
    if (!uid || (*uid != anonymousReporter && !field::isAccountUid(*uid)))
        return Reply::refuse(status::badRequest);
    auto it = body.object().find(wire::key::bugText);
    if (it == body.object().end() || !it->is_string()) return Reply::refuse(status::badRequest);
    // Report texts are free text: line breaks and tabs are kept, the size is bounded.
    const std::string& text = it->get_ref<const std::string&>();
    if (static_cast<int64_t>(text.size()) > settings.reportMaxBytes) return Reply::refuse(status::tooLarge);
    std::optional<int64_t> numbers[4];
    const char* keys[4] = {wire::key::novelNumber, wire::key::reportEpisode, wire::key::reportNode,
                           wire::key::reportReplica};
    // A missing number and one out of range both leave the entry empty and refuse the report, so
    // the insert can dereference all four.
    for (int i = 0; i < 4; ++i) {
        auto value = body.text(keys[i], 16);
        if (value) numbers[i] = field::decimal(*value, -1, largestCounter);
        if (!numbers[i]) return Reply::refuse(status::badRequest);
    }
    int64_t now = context.clock.now();
    std::string address = clientAddress(body.client, settings.trustedProxies);
    return inTransaction(context, [&](SqlSession& sql) {
        // Stays null for a report without an account, which is what the count per address selects
        // on.
        SqlValue account = nullptr;
        std::vector<SqlRow> sent;
        // Both forms measure bytes, as text.size() does; a plain LENGTH would count characters,
        // and "é" in UTF-8 is one character but two bytes.
        std::string bytes =
            sql.dialect() == SqlDialect::Sqlite ? "LENGTH(CAST(text AS BLOB))" : "OCTET_LENGTH(text)";
        // A day's reports are counted per account, and those sent before there is one per address.
        if (*uid != anonymousReporter) {
            // The row lock makes reports of one account count one after another.
            auto locked = lockAccountByUid(sql, *uid);
            if (!locked) return Reply::refuse(status::notFound);
            account = locked->id;
            sent = sql.query("SELECT COUNT(*), COALESCE(SUM(" + bytes +
                                 "), 0) FROM reports "
                                 "WHERE account_id = ? AND at > ?",
                             {locked->id, now - rules::dayWindowSeconds});
        } else {
            // No account row exists to lock here, so the address serves as the key.
            lockCounted(sql, "reports " + address);
            sent = sql.query("SELECT COUNT(*), COALESCE(SUM(" + bytes +
                                 "), 0) FROM reports "
                                 "WHERE account_id IS NULL AND from_address = ? AND at > ?",
                             {address, now - rules::dayWindowSeconds});
        }
        // With 3 reports allowed, the fourth is refused. The byte limit includes the new text: at
        // a limit of 1000 with 900 kept, 100 more bytes pass and 101 do not.
        if (overLimit(sent.at(0).integer(0), settings.reportsPerDay) ||
            (settings.reportBytesPerDay > 0 &&
             sent.at(0).integer(1) + static_cast<int64_t>(text.size()) > settings.reportBytesPerDay))
            return Reply::refuse(status::tooMany);
        sql.execute("INSERT INTO reports (account_id, novel, episode, node, line, text, at, from_address) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {account, *numbers[0], *numbers[1], *numbers[2], *numbers[3], text, now, address});
        return Reply::text("ok");
    });
}

Reply config(EndpointContext& context, const RequestBody&) {
    return Reply::json(context.settings.current().config);
}

} // namespace amorelle::gameserver::endpoint
