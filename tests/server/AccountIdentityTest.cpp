/*
 * Checks which account identifier a device holds after a user record arrives. Each case puts an
 * identifier in the settings or leaves it out, applies one record, and compares the result first
 * in memory and then in a freshly opened settings store.
 */
#include "server/AccountIdentity.h"

#include "platform/SettingsStore.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace amorelle {
namespace {

// Which identifier the device keeps after a user record: the one it had, or the record's.
struct AdoptionCase {
    const char* name;
    // No value means the key is absent, which is a different case from an empty string.
    std::optional<std::string> stored;
    std::string recordUid;
    int n;
    bool restoring;
    bool replacing;
    std::optional<std::string> kept;
};

class AccountIdentityAdoption : public ::testing::TestWithParam<AdoptionCase> {
protected:
    // Every case gets a data folder of its own, so an identifier stored by one isn't found by the
    // next.
    testing::TempDataDir dataDir;
};

TEST_P(AccountIdentityAdoption, KeepsTheRightIdentifierOnTheDevice) {
    const AdoptionCase& c = GetParam();
    if (c.stored) {
        SettingsStore::shared().setString("u_id", *c.stored);
        SettingsStore::shared().save();
    }
    AccountIdentity identity;
    UserClass user;
    user.u_id = c.recordUid;
    user.n = c.n;
    identity.applyUser(user, c.restoring, c.replacing);

    EXPECT_EQ(identity.getServerUID(), c.kept);
    // Dropping the installed store makes shared() open a new one, so the checks below see what was
    // written out and not what was still in memory.
    SettingsStore::installed.reset();
    if (c.kept)
        EXPECT_EQ(SettingsStore::shared().getString("u_id"), *c.kept) << "stored for the next run";
    else
        EXPECT_FALSE(SettingsStore::shared().hasKey("u_id"));
    // Holds in every case, also where the old identifier stays.
    EXPECT_TRUE(identity.userDataUpdated());
}

// A stored "-1" or empty string counts as having no identifier, so the record's 80 is taken. A
// real one such as 57 stays unless the account is replaced or a restoring log-in brings another
// account.
INSTANTIATE_TEST_SUITE_P(
    Records, AccountIdentityAdoption,
    ::testing::Values(AdoptionCase{"NewPlayer", std::nullopt, "80", 0, false, false, "80"},
                      AdoptionCase{"AnonymousStored", "-1", "80", 0, false, false, "80"},
                      AdoptionCase{"EmptyStored", "", "80", 0, false, false, "80"},
                      AdoptionCase{"KnownPlayer", "57", "80", 0, false, false, "57"},
                      AdoptionCase{"SocialLogInRestoresAnotherAccount", "57", "80", 3, true, false, "80"},
                      AdoptionCase{"SocialLogInBindsThisAccount", "57", "80", 0, true, false, "57"},
                      AdoptionCase{"ALogInRecordNeverRestores", "57", "80", 3, false, false, "57"},
                      AdoptionCase{"ReplacingALostAccount", "57", "80", 0, false, true, "80"},
                      AdoptionCase{"AnEmptyIdentifierIsNeverAdopted", std::nullopt, "", 0, false, false,
                                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace amorelle
