/*
 * Sells catalogue items of a novel for crystals and lists what an account has unlocked. Both
 * unlocking endpoints turn their request into a set of checked items and hand it to one shared
 * routine, which looks up the prices, then records and charges the items in a single transaction.
 * The listing reads the same unlocks table in a read transaction and joins the items into one
 * comma-separated text per kind.
 */
#include "Accounts.h"
#include "endpoints/Endpoints.h"
#include "server/wire/WireEndpoints.h"
#include "server/wire/WireRecords.h"

#include <set>
#include <vector>

namespace amorelle::gameserver::endpoint {
namespace {

// Counted on the raw array, before duplicates merge: 33 entries are refused even when they all
// name one item.
constexpr size_t largestOrder = 32;

struct Item {
    std::string kind;
    std::string id;
    // Price is no part of an item, so an order naming one item twice, even at different prices,
    // holds it once in the set.
    bool operator<(const Item& other) const { return std::tie(kind, id) < std::tie(other.kind, other.id); }
};

// An item from the request, checked; the price it names is read only to be a number.
std::optional<Item> parseItem(const std::string* kind, const std::string* id, const std::string* price) {
    // A null pointer stands for a field that is absent or unusable, so the null tests must come
    // before the dereferences.
    if (!kind || !id || !price || !field::isContentKind(*kind) || !field::isItemId(*id)) return std::nullopt;
    if (!field::decimal(*price, -largestCounter, largestCounter)) return std::nullopt;
    return Item{*kind, *id};
}

// The pointer refers to the string inside the JSON object and is valid only as long as that object
// lives unchanged.
const std::string* stringField(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// Unlocks the items not yet unlocked and charges the catalogue's prices of those alone, all in
// one: when the balance does not cover the total, nothing is unlocked.
Reply unlockItems(EndpointContext& context, const std::string& uid, int64_t novel,
                  const std::set<Item>& items) {
    // Without a catalogue every item would look unknown; this answers unavailable instead of
    // notFound.
    if (context.prices.empty()) return Reply::refuse(status::unavailable);
    std::vector<std::pair<Item, int64_t>> priced;
    // Prices are found before the transaction opens, so one unknown item refuses the whole order
    // with no lock taken.
    for (const Item& item : items) {
        auto price = context.prices.price(novel, item.kind, item.id);
        if (!price) return Reply::refuse(status::notFound);
        priced.emplace_back(item, *price);
    }
    int64_t now = context.clock.now();
    return inTransaction(context, [&](SqlSession& sql) {
        auto account = lockAccountByUid(sql, uid);
        if (!account) return Reply::refuse(status::notFound);
        int64_t total = 0;
        std::string reason = "unlock n" + std::to_string(novel);
        for (const auto& [item, price] : priced) {
            int64_t added = sql.execute("INSERT INTO unlocks (account_id, novel, kind, item, price, at) "
                                        "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING",
                                        {account->id, novel, item.kind, item.id, price, now});
            // The insert reports 0 rows when the unlock already exists, which also keeps the item
            // out of the ledger reason.
            if (added == 0) continue; // unlocked before: never charged twice
            total += price;
            reason += " " + item.kind + ":" + item.id;
        }
        // With items at 10 and 20 of which the first was unlocked before, total is 20 and the
        // balance changes by -20. If that fails, the refusal makes inTransaction roll back the
        // inserts made above.
        if (!changeBalance(sql, *account, -total, 0, reason, now)) return Reply::refuse(status::conflict);
        return Reply::json(wire::CrystalsAnswer{account->crystals});
    });
}

} // namespace

Reply unlockedContent(EndpointContext& context, const RequestBody& body) {
    auto uid = body.text(wire::key::uid, 64);
    auto novel = body.text(wire::key::novelNumber, 16);
    if (!uid || !field::isServerUid(*uid) || !novel) return Reply::refuse(status::badRequest);
    auto novelId = field::decimal(*novel, 0, largestNovel);
    if (!novelId) return Reply::refuse(status::badRequest);
    return inReadTransaction(context, [&](SqlSession& sql) {
        auto account = accountIdByUid(sql, *uid);
        if (!account) return Reply::refuse(status::notFound);
        ProtoContent content;
        // Items of one order share the same time, so kind and item settle their sequence and the
        // answer stays stable.
        for (const SqlRow& row :
             sql.query("SELECT kind, item FROM unlocks WHERE account_id = ? AND novel = ? "
                       "ORDER BY at, kind, item",
                       {*account, *novelId})) {
            std::string kind = row.text(0);
            // Binds to the list the row belongs to; a kind that matches none of the three named
            // ones lands in h. Items 5 and 7 of one kind become "5,7".
            std::string& list = kind == contentKey::dialog    ? content.d
                                : kind == contentKey::clothes ? content.c
                                : kind == contentKey::access  ? content.a
                                                              : content.h;
            if (!list.empty()) list += ',';
            list += row.text(1);
        }
        return Reply::json(content);
    });
}

Reply unlockContent(EndpointContext& context, const RequestBody& body) {
    auto uid = body.text(wire::key::uid, 64);
    auto novel = body.text(wire::key::novelNumber, 16);
    auto kind = body.text(wire::key::contentKind, 4);
    auto price = body.text(wire::key::price, 20);
    auto id = body.text(wire::key::item, 64);
    if (!uid || !field::isServerUid(*uid) || !novel) return Reply::refuse(status::badRequest);
    auto novelId = field::decimal(*novel, 0, largestNovel);
    auto item = parseItem(kind ? &*kind : nullptr, id ? &*id : nullptr, price ? &*price : nullptr);
    if (!novelId || !item) return Reply::refuse(status::badRequest);
    return unlockItems(context, *uid, *novelId, {*item});
}

Reply unlockMultiContent(EndpointContext& context, const RequestBody& body) {
    auto uid = body.text(wire::key::uid, 64);
    auto novel = body.text(wire::key::novelNumber, 16);
    if (!uid || !field::isServerUid(*uid) || !novel) return Reply::refuse(status::badRequest);
    auto novelId = field::decimal(*novel, 0, largestNovel);
    auto list = body.object().find(wire::key::items);
    // The end test comes first because the iterator may not be dereferenced otherwise. An empty
    // array passes and gives an empty set.
    if (!novelId || list == body.object().end() || !list->is_array() || list->size() > largestOrder)
        return Reply::refuse(status::badRequest);
    std::set<Item> items;
    // One malformed entry refuses the whole order before the storage is touched.
    for (const auto& order : *list) {
        if (!order.is_object()) return Reply::refuse(status::badRequest);
        auto item = parseItem(stringField(order, wire::key::contentKind), stringField(order, wire::key::item),
                              stringField(order, wire::key::price));
        if (!item) return Reply::refuse(status::badRequest);
        items.insert(*item);
    }
    return unlockItems(context, *uid, *novelId, items);
}

} // namespace amorelle::gameserver::endpoint
