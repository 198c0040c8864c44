#include "Accounts.h"
#include "endpoints/Endpoints.h"

namespace amorelle::gameserver::endpoint {
namespace {

// The game reports a failed log-in before it has an account, under this identifier.
constexpr std::string_view anonymousReporter = "-100";

} // namespace

Reply report(EndpointContext& context, const RequestBody& body) {
    EconomySettings settings = context.settings.current();
    auto uid = body.text("u_id", 64);
    if (!uid || (*uid != anonymousReporter && (!field::isServerUid(*uid) || *uid == "-1")))
        return Reply::refuse(status::badRequest);
    auto it = body.object().find("b_t");
    if (it == body.object().end() || !it->is_string()) return Reply::refuse(status::badRequest);
    // Report texts are free text: line breaks and tabs are kept, the size is bounded.
    const std::string& text = it->get_ref<const std::string&>();
    if (static_cast<int64_t>(text.size()) > settings.reportMaxBytes) return Reply::refuse(status::tooLarge);
    std::optional<int64_t> numbers[4];
    const char* keys[4] = {"n_n", "e", "d", "r"};
    for (int i = 0; i < 4; ++i) {
        auto value = body.text(keys[i], 16);
        if (value) numbers[i] = field::decimal(*value, -1, largestCounter);
        if (!numbers[i]) return Reply::refuse(status::badRequest);
    }
    int64_t now = context.clock.now();
    return inTransaction(context, [&](SqlSession& sql) {
        SqlValue account = nullptr;
        if (*uid != anonymousReporter) {
            auto id = accountIdByUid(sql, *uid);
            if (!id) return Reply::refuse(status::notFound);
            account = *id;
        }
        sql.execute("INSERT INTO reports (account_id, novel, episode, node, line, text, at) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?)",
                    {account, *numbers[0], *numbers[1], *numbers[2], *numbers[3], text, now});
        return Reply::text("ok");
    });
}

Reply config(EndpointContext& context, const RequestBody&) {
    return Reply::json(context.settings.current().config);
}

} // namespace amorelle::gameserver::endpoint
