#pragma once

namespace amorelle {

class TerminalView;

// What the terminal player says about the game's own objects beyond their texts: the story bubble as
// speaker, kind and line, the paid option with its price, and the stage (background and music).
void describeGameForTerminal(TerminalView& view);

} // namespace amorelle
