/*
 * Checks how CommandLine::parse turns a list of arguments into options or into an error text. One
 * long valid run shows that many options can stand together and land in their own fields. A table
 * of bad argument lists then shows that each one is refused with its exact message. Both tests ask
 * ok() first and then read either the options or the error.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

// The list starts with the first real argument, without the program name that argv would carry.
// --preview takes two values, and --node, --param, --from-save and --crystals fill fields of that
// same preview, so they are accepted here because --preview is present.
TEST(CommandLine, ReadsEveryOptionOfAScriptedRun) {
    auto options = CommandLine::parse({"--headless",
                                       "--data-dir",
                                       "/tmp/d",
                                       "--server",
                                       "https://127.0.0.1:8443",
                                       "--pin",
                                       "30820122",
                                       "--content",
                                       "build/content",
                                       "--preview",
                                       "n1",
                                       "2",
                                       "--node",
                                       "15",
                                       "--param",
                                       "trust=3",
                                       "--param",
                                       "met=-1",
                                       "--from-save",
                                       "/tmp/p",
                                       "--crystals",
                                       "15",
                                       "--screenshot",
                                       "shot.png",
                                       "--frames",
                                       "90",
                                       "--lang",
                                       "en"});
    // On a refusal the test ends here and prints the reason, so the lines below never read options
    // that were not made.
    ASSERT_TRUE(options.ok()) << options.error();
    EXPECT_EQ(options->display, CommandLine::Display::Headless);
    EXPECT_EQ(options->dataDir, "/tmp/d");
    EXPECT_EQ(options->preview->novel, "n1");
    EXPECT_EQ(options->preview->episode, 2);
    EXPECT_EQ(options->preview->node, 15);
    // Repeated --param arguments gather in one map instead of the last replacing the first. A
    // negative value is allowed here, while --crystals refuses one.
    EXPECT_EQ(options->preview->parameters, (std::map<std::string, int32_t>{{"trust", 3}, {"met", -1}}));
    EXPECT_EQ(options->preview->fromSave, "/tmp/p");
    EXPECT_EQ(options->preview->crystals, 15);
    EXPECT_EQ(options->frames, 90);
    EXPECT_EQ(options->language, "en");
}

struct BadCase {
    std::vector<std::string> arguments;
    const char* message;
};
class BadCommandLine : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, IsRefusedWithOneClearLine) {
    auto options = CommandLine::parse(GetParam().arguments);
    ASSERT_FALSE(options.ok());
    // The whole text is compared, so rewording a message in the parser means changing its row in
    // the table as well.
    EXPECT_EQ(options.error(), GetParam().message);
}

// Messages that echo input end with the argument as typed, so "-3" and "ten" share one wording for
// --frames. The two --watch rows test separate rules: alone it lacks --preview, and with --preview
// it still needs --content to be a folder, not a web address. The --param rows cover a missing
// "=", an empty name and a value that is not a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    ::testing::Values(
        BadCase{{"--fly"}, "unknown argument --fly (see --help)"},
        BadCase{{"--data-dir"}, "--data-dir needs a folder"},
        BadCase{{"--frames", "-3"}, "--frames takes a positive number, not -3"},
        BadCase{{"--frames", "ten"}, "--frames takes a positive number, not ten"},
        BadCase{{"--headless", "--tty"}, "--headless and --tty exclude each other"},
        BadCase{{"--screenshot", "a.png"}, "--screenshot needs --frames N to know which frame to write"},
        BadCase{{"--preview", "n1"}, "--preview needs a novel and an episode number"},
        BadCase{{"--preview", "n1", "0"}, "--preview takes an episode number from 1, not 0"},
        BadCase{{"--node", "3"}, "--node goes with --preview"},
        BadCase{{"--param", "a=1"}, "--param goes with --preview"},
        BadCase{{"--from-save", "/tmp/p"}, "--from-save goes with --preview"},
        BadCase{{"--watch"}, "--watch goes with --preview"},
        BadCase{{"--preview", "n1", "1", "--content", "https://example.org/content/", "--watch"},
                "--watch needs --content DIR, the folder the content is built into"},
        BadCase{{"--preview", "n1", "1", "--param", "trust"},
                "--param takes NAME=VALUE with a whole number, not trust"},
        BadCase{{"--preview", "n1", "1", "--param", "=3"},
                "--param takes NAME=VALUE with a whole number, not =3"},
        BadCase{{"--preview", "n1", "1", "--param", "trust=high"},
                "--param takes NAME=VALUE with a whole number, not trust=high"},
        BadCase{{"--crystals", "5"}, "--crystals goes with --preview"},
        BadCase{{"--preview", "n1", "1", "--crystals", "-5"}, "--crystals takes a number from 0, not -5"},
        BadCase{{"--preview", "n1", "1", "--crystals", "many"}, "--crystals takes a number from 0, not many"},
        BadCase{{"--lang", "de"}, "--lang takes ru or en, not de"}));

} // namespace
} // namespace amorelle
