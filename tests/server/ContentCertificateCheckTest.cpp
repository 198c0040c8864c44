/*
 * Checks when content downloads are tied to the game server's pinned key, and that the key then
 * decides whether a connection is accepted. The first part compares pairs of addresses without any
 * network. The second starts a real server with a content folder and fetches its index with the
 * right key, a wrong key and no key.
 */
#include "platform/FileIO.h"
#include "platform/HttpContentSource.h"
#include "server/PinnedKeyCertificateCheck.h"
#include "support/GameServerProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace amorelle {
namespace {

struct OriginCase {
    const char* content;
    const char* server;
    // Whether a certificate check is expected for this pair; a null check means the key isn't
    // applied.
    bool pinned;
};

class ContentOrigin : public ::testing::TestWithParam<OriginCase> {};

TEST_P(ContentOrigin, OnlyTheGameServersOwnHostIsTrustedByThePinnedKey) {
    const OriginCase& given = GetParam();
    EXPECT_EQ(contentCertificateCheck(given.content, given.server, "ABCD") != nullptr, given.pinned)
        << given.content << " from " << given.server;
}

// Scheme, host and port must agree and the path plays no part. Letter case in scheme and host is
// ignored, and a missing port means 443, so game.example equals game.example:443. In an address
// the part before @ is user information, so the host there is evil.example. With no server address
// there is nothing to match.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentOrigin,
    ::testing::Values(
        OriginCase{"https://game.example:8443/content/", "https://game.example:8443/Vesperine/", true},
        OriginCase{"HTTPS://Game.Example:8443/content", "https://game.example:8443/Vesperine/", true},
        OriginCase{"https://game.example/content/", "https://game.example:443/Vesperine/", true},
        OriginCase{"https://[::1]:8443/content/", "https://[::1]:8443/Vesperine/", true},
        // Another port or host is another server: a static host with a certificate of its own.
        OriginCase{"https://game.example:9443/content/", "https://game.example:8443/Vesperine/", false},
        OriginCase{"https://cdn.example/content/", "https://game.example/Vesperine/", false},
        OriginCase{"https://game.example.evil/content/", "https://game.example/Vesperine/", false},
        OriginCase{"https://game.example@evil.example/", "https://game.example/Vesperine/", false},
        // Plain HTTP carries no certificate; a folder is read from the disc.
        OriginCase{"http://game.example/content/", "http://game.example/Vesperine/", false},
        OriginCase{"/opt/amorelle/content", "https://game.example/Vesperine/", false},
        OriginCase{"https://game.example/content/", "", false}));

// The real server publishing a content folder under its own certificate.
class ContentOverHttps : public ::testing::Test {
protected:
    std::string address() const {
        const std::string base = server.baseAddress();
        return base.substr(0, base.find("/Vesperine/")) + "/content/";
    }

    // Must stay above server: members are initialised in the order they are declared, and the
    // server's options are made from this path.
    const std::filesystem::path content = std::filesystem::path(AMORELLE_FIXTURES_DIR) / "server/content";
    testing::GameServerProcess server{testing::GameServerProcess::Options::withContent(content)};
};

TEST_F(ContentOverHttps, ThePinnedKeyAloneDecides) {
    HttpContentSource pinned(address(),
                             contentCertificateCheck(address(), server.baseAddress(), server.pinnedKey()));
    const Result<std::string> index = pinned.fetchIndex();
    ASSERT_TRUE(index) << index.error();
    // The index has to arrive byte for byte as it lies in the folder.
    EXPECT_EQ(*index, readWholeFile(content / "catalog.json").value());

    std::string otherKey = server.pinnedKey();
    // The last character is swapped for one that is sure to differ: 0 becomes 1, anything else
    // becomes 0. The key keeps its length, so only its value is wrong.
    otherKey.back() = otherKey.back() == '0' ? '1' : '0';
    HttpContentSource wrongKey(address(), contentCertificateCheck(address(), server.baseAddress(), otherKey));
    const Result<std::string> refused = wrongKey.fetchIndex();
    ASSERT_FALSE(refused);
    // The exact text shows that the certificate was the reason; a server that can't be reached
    // would fail the fetch as well.
    EXPECT_EQ(refused.error(), "the server's certificate was refused");

    // Without the pin the self-signed certificate fails the usual checks.
    HttpContentSource unpinned(address());
    EXPECT_FALSE(unpinned.fetchIndex());
}

} // namespace
} // namespace amorelle
