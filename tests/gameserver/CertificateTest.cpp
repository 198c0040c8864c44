/*
 * Checks that making a certificate in an empty directory yields a pinned key of fixed shape, that
 * a second run keeps that key, and that junk or missing files give an error.
 */
#include "Certificate.h"
#include "Files.h"

#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <regex>
#include <sys/stat.h>

namespace amorelle::gameserver {
namespace {

TEST(Certificate, InitMakesAKeyPinnedAs540UpperCaseHexDigitsAndKeepsIt) {
    testing::TempDir dir;
    CertificateFiles files = certificateFilesIn(dir.path());
    ASSERT_TRUE(ensureCertificate(files).ok());
    auto key = pinnedKeyOf(files.certificate);
    ASSERT_TRUE(key.ok()) << key.error();
    // The header 3082010A says that 0x010A = 266 bytes follow its own 4, so the key is 270 bytes,
    // or 540 digits.
    EXPECT_TRUE(std::regex_match(*key, std::regex("^[0-9A-F]{540}$")));
    // A DER SEQUENCE of a 2048-bit modulus and the exponent 65537.
    EXPECT_EQ(key->substr(0, 8), "3082010A");
    EXPECT_EQ(key->substr(key->size() - 10), "0203010001");

    struct stat info {};
    ASSERT_EQ(stat(files.privateKey.c_str(), &info), 0);
    // 077 masks the group and other bits: 0600 gives 0, while 0640 would give 040.
    EXPECT_EQ(info.st_mode & 077, 0u) << "the private key is readable by its owner only";

    ASSERT_TRUE(ensureCertificate(files).ok());
    EXPECT_EQ(*pinnedKeyOf(files.certificate), *key) << "a second init keeps the pinned key";
}

TEST(Certificate, AFileWithoutACertificateIsAnError) {
    testing::TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir.path() / "junk.pem", "junk").ok());
    EXPECT_FALSE(pinnedKeyOf(dir.path() / "junk.pem").ok());
    EXPECT_FALSE(pinnedKeyOf(dir.path() / "missing.pem").ok());
}

} // namespace
} // namespace amorelle::gameserver
