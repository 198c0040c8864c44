#pragma once

#include <string>
#include <vector>

namespace amorelle {

class Text;

// A line appearing letter by letter in its label. The whole line is laid out first and the letters
// come in along those lines, with the lines still to come kept empty, so a word never jumps to the
// next line as it is typed and the block keeps its height.
class TextReveal {
public:
    // Shows the label's laid-out text from its first letter; at 0 letters a second, whole at once.
    void begin(Text& label, int lettersPerSecond);
    // Game time passing.
    void advance(float seconds);
    // The whole line at once.
    void complete();

    bool running() const { return label_ != nullptr && shown_ < total_; }
    int shownLetters() const { return static_cast<int>(shown_); }
    int totalLetters() const { return total_; }

private:
    void apply();

    Text* label_ = nullptr;
    std::string whole_;
    std::vector<std::string> lines_;
    int total_ = 0;
    float shown_ = 0;
    float lettersPerSecond_ = 0;
    int applied_ = -1;
};

} // namespace amorelle
