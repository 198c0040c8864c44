#pragma once

#include "server/wire/Result.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace amorelle::gameserver {

// The prices of paid content as the built catalogue states them: the heroine's clothes, hair and
// accessories of each novel, and the paid choices of its graphs. The server charges these and
// never the price the game sends.
class PriceBook {
public:
    // Reads catalog.json and every JSON file it lists that belongs to a novel (an asset whose key
    // or label is the novel's name or starts with it and "_").
    static Result<PriceBook> load(const std::filesystem::path& contentDir);

    // A book built by hand (tests) counts as loaded.
    void set(int64_t novel, std::string_view kindKey, std::string_view item, int64_t price);

    bool empty() const { return prices_.empty(); }
    // The price of an item, 0 for a free one; nothing when the catalogue has no such item.
    std::optional<int64_t> price(int64_t novel, std::string_view kindKey, std::string_view item) const;
    size_t size() const { return prices_.size(); }

private:
    std::map<std::tuple<int64_t, std::string, std::string>, int64_t, std::less<>> prices_;
};

} // namespace amorelle::gameserver
