/*
 * Checks that a file's name alone decides whether it is served, with which content type and for
 * how long it may be cached, by running a table of names through one parameterised test.
 */
#include "WebFiles.h"

#include <gtest/gtest.h>

namespace amorelle::gameserver {
namespace {

struct WebFileCase {
    const char* name;
    const char* contentType; // nullptr: not served
    // Not looked at when contentType is null, since there is then no rule to hold a cache header.
    bool cachedForEver;
};

class WebFiles : public ::testing::TestWithParam<WebFileCase> {};

TEST_P(WebFiles, AreTypedAndCachedByName) {
    const WebFileCase c = GetParam();
    const auto rule = webFileRule(c.name);
    if (!c.contentType) {
        EXPECT_FALSE(rule) << c.name;
        return;
    }
    ASSERT_TRUE(rule) << c.name;
    EXPECT_EQ(rule->contentType, c.contentType);
    // For hashed names only the word immutable is looked for, so the rest of the header may vary;
    // other served names must have exactly no-store.
    EXPECT_EQ(rule->cacheControl.find("immutable") != std::string::npos, c.cachedForEver)
        << rule->cacheControl;
    if (!c.cachedForEver) {
        EXPECT_EQ(rule->cacheControl, "no-store");
    }
}

// The hash must be 16 lower-case hex digits: 0123456789abcdef passes, while the same digits in
// capitals, or only 15 of them, are refused.
INSTANTIATE_TEST_SUITE_P(
    Names, WebFiles,
    ::testing::Values(WebFileCase{"index.html", "text/html; charset=utf-8", false},
                      WebFileCase{"amorelle.0123456789abcdef.wasm", "application/wasm", true},
                      WebFileCase{"amorelle.0123456789abcdef.js", "text/javascript", true},
                      WebFileCase{"amorelle.0123456789abcdef.worker.js", "text/javascript", true},
                      WebFileCase{"amorelle.0123456789abcdef.data", "application/octet-stream", true},
                      // Unhashed, or hashed wrongly, the file could change under a cache: not served.
                      WebFileCase{"amorelle.wasm", nullptr, false},
                      WebFileCase{"amorelle.0123456789ABCDEF.wasm", nullptr, false},
                      WebFileCase{"amorelle.0123456789abcde.wasm", nullptr, false},
                      // Only the page's own kinds of file, and nothing that leaves the folder.
                      WebFileCase{"amorelle.0123456789abcdef.html", nullptr, false},
                      WebFileCase{"..", nullptr, false}, WebFileCase{".0123456789abcdef.js", nullptr, false},
                      WebFileCase{"../x.0123456789abcdef.js", nullptr, false},
                      WebFileCase{"", nullptr, false}));

} // namespace
} // namespace amorelle::gameserver
