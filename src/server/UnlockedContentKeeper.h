#pragma once

#include "server/ContentType.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace amorelle {

// What the player has unlocked in the novel last prepared, kind by kind, so that a paid item is
// charged once only.
class UnlockedContentKeeper {
public:
    std::vector<std::string> clothes;
    std::vector<std::string> access;
    std::vector<std::string> dials;
    std::vector<std::string> hairs;

    // Refills the lists from the server's answer; no answer (or an empty one) leaves them empty.
    void InitWithJsonString(const std::optional<std::string>& json);
    // The parts between commas, untrimmed: "12, 15" holds "12" and " 15".
    static std::vector<std::string> listFromString(std::string_view text);

    bool isNeedPayFor(std::string_view idishnik, ContentType contentType) const;
    // Appends without a duplicate check.
    void unlockContent(std::string idishnik, ContentType contentType);

private:
    std::vector<std::string>* listFor(ContentType contentType);
    const std::vector<std::string>* listFor(ContentType contentType) const;
};

} // namespace amorelle
