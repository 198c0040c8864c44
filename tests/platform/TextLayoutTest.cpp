/*
 * Checks how text is broken into lines for a given width, using a real font so that measured
 * widths are the ones the layout works with. Each test calls TextLayout::wrap and inspects the
 * lines it returns: their widths, where they break and whether their text is complete. The fixture
 * opens the font once per test and offers words() to put wrapped lines back together.
 */
#include "platform/Font.h"
#include "platform/TextLayout.h"

#include <gtest/gtest.h>

#include <ostream>

namespace amorelle {
namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    std::shared_ptr<Font> font;
    // Opening the font can fail, and a fatal assertion needs a void function; in SetUp it also
    // keeps the test body from running with a null font.
    void SetUp() override {
        auto opened = Font::get(FontStyle::Regular, 34);
        ASSERT_TRUE(opened.ok()) << opened.error();
        font = opened.value();
    }
    // Wrapping drops the space at each break, so one space is put back between lines to compare
    // with the source text.
    std::string words(const TextLayout& layout) {
        std::string joined;
        for (const auto& line : layout.lines()) joined += (joined.empty() ? "" : " ") + line.text;
        return joined;
    }
};

struct WrapCase {
    const char* text;
    float width;
};

void PrintTo(const WrapCase& c, std::ostream* out) {
    *out << c.width << " wide";
}

class WrapsInsideWidth : public TextLayoutTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapsInsideWidth, EveryLineFitsAndNoWordIsLost) {
    const TextLayout layout = TextLayout::wrap(*font, GetParam().text, GetParam().width);
    ASSERT_GT(layout.lineCount(), 1);
    for (const auto& line : layout.lines()) {
        EXPECT_LE(line.width, GetParam().width) << line.text;
        EXPECT_EQ(line.width, font->width(line.text));
        EXPECT_FALSE(line.text.starts_with(' ') || line.text.ends_with(' ')) << line.text;
    }
    // Each break moves a whole word down: the next line's first word would not have fitted.
    for (int i = 0; i + 1 < layout.lineCount(); ++i) {
        const std::string& next = layout.lines()[i + 1].text;
        // If the next line is a single word, find() gives npos and substr() returns the whole
        // line.
        const std::string firstWord = next.substr(0, next.find(' '));
        EXPECT_GT(font->width(layout.lines()[i].text + " " + firstWord), GetParam().width);
    }
    EXPECT_EQ(words(layout), GetParam().text);
    EXPECT_FLOAT_EQ(layout.height(), static_cast<float>(layout.lineCount() * font->lineSkip()));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, WrapsInsideWidth,
    ::testing::Values(WrapCase{"The quick brown fox jumps over the lazy dog and runs into the woods", 400},
                      WrapCase{"Съешь же ещё этих мягких французских булок, да выпей же чаю", 400},
                      WrapCase{"Narrow column of short words here", 220}));

// Two line feeds in a row leave an empty line between them, so the text has three lines; an empty
// text has none, not one empty line.
TEST_F(TextLayoutTest, LineBreaksStartNewLinesAndEmptyTextHasNone) {
    EXPECT_EQ(TextLayout::wrap(*font, "", 500).lineCount(), 0);
    const TextLayout layout = TextLayout::wrap(*font, "one\n\ntwo", 500);
    ASSERT_EQ(layout.lineCount(), 3);
    EXPECT_EQ(layout.lines()[1].text, "");
    EXPECT_EQ(layout.lines()[2].text, "two");
}

TEST_F(TextLayoutTest, WordWiderThanTheLineBreaksBetweenCharactersWithoutSplittingThem) {
    const std::string word = "Достопримечательности";
    const TextLayout layout = TextLayout::wrap(*font, word, 150);
    ASSERT_GT(layout.lineCount(), 1);
    // Pieces are joined without spaces, unlike in words(), because a break inside a word drops
    // nothing.
    std::string joined;
    for (const auto& line : layout.lines()) {
        EXPECT_LE(line.width, 150);
        joined += line.text;
    }
    // Cut between characters only: the pieces put back together are the word.
    EXPECT_EQ(joined, word);
}

// A width of 0 stands for no limit, not for a box in which nothing fits.
TEST_F(TextLayoutTest, NoWidthNeverWraps) {
    EXPECT_EQ(TextLayout::wrap(*font, "a long line that would wrap in any box", 0).lineCount(), 1);
}

} // namespace
} // namespace amorelle
