/*
 * Turns the argument words into a CommandLine, or into one line saying what is wrong. parse()
 * walks the words once from left to right, and small lambdas fetch a flag's value, store it and
 * guard the choice of display. Each flag leaves its outcome in a shared step result, and the first
 * failure ends the parse. Rules that join two flags are checked after the walk, except that the
 * flags refining a preview must come after --preview itself.
 */
#include "app/CommandLine.h"

#include "story/ActionParameter.h"

#include <charconv>
#include <filesystem>

namespace amorelle {
namespace {

// Accepts the text only if all of it is one decimal number that fits an int. "12" gives 12, while
// "12x", "+5", an empty text and a number too large give nothing. "-3" does parse, so callers that
// need a lower limit check it themselves.
std::optional<int> parseCount(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

// Written by hand beside the chain of flags in parse(): a new or changed flag has to be entered in
// both.
std::string CommandLine::usage() {
    return "usage: amorelle [--headless | --tty] [--data-dir DIR] [--config FILE] [--server URL] [--pin HEX]\n"
           "                [--content URL|DIR] [--scene NAME]\n"
           "                [--preview NOVEL EPISODE [--node ID] [--param NAME=VALUE]... [--from-save DIR]\n"
           "                 [--crystals N] [--watch]]\n"
           "                [--screenshot FILE --frames N] [--lang ru|en]\n"
           "\n"
           "  --headless          run without window or sound, on the virtual clock\n"
           "  --tty               play in this terminal\n"
           "  --data-dir DIR      keep records, settings, cache and log in DIR\n"
           "  --config FILE       installation settings instead of the built-in ones\n"
           "  --server URL        the game server's base address\n"
           "  --pin HEX           the pinned public key of the server's certificate\n"
           "  --content URL|DIR   where the content catalogue comes from\n"
           "  --scene NAME        open this scene first\n"
           "  --preview N E       play episode E of novel N (n1 2) straight away; --node ID starts at a node\n"
           "                      with the stage the way there leaves; --param NAME=VALUE (repeatable)\n"
           "                      sets a story parameter before the start; --from-save DIR takes the\n"
           "                      others from a player's data folder; --crystals N is the balance paid\n"
           "                      options are paid from (1000 unless given); --watch plays it again from\n"
           "                      the node on screen whenever the content folder is built again\n"
           "  --screenshot FILE   write the last frame as a PNG (with --frames)\n"
           "  --frames N          run N frames and exit\n"
           "  --lang ru|en        the interface language\n";
}

// Expects the words without the program's name. When a flag that stores a plain value is repeated,
// the last one counts.
Result<CommandLine> CommandLine::parse(const std::vector<std::string>& arguments) {
    CommandLine options;
    // Kept apart from options.display, whose starting value Window does not tell whether a flag
    // has spoken. A second display flag is refused even when it repeats the first.
    bool displayChosen = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        // Takes the next word and moves i onto it, so the loop's own step then goes to the next
        // flag. A following word that starts with "--" counts as a missing value. One with a
        // single dash is taken, so "--crystals -5" gets as far as its range check and is refused
        // there with the fitting message.
        auto value = [&](const char* what) -> Result<std::string> {
            if (i + 1 >= arguments.size() || arguments[i + 1].starts_with("--"))
                return Error{flag + " needs " + what};
            return arguments[++i];
        };
        // On a missing value the target is left as it was and the error is handed on for step.
        auto store = [&](std::optional<std::string>& into, const char* what) -> Result<void> {
            auto text = value(what);
            if (!text) return Error{text.error()};
            into = *text;
            return {};
        };
        auto chooseDisplay = [&](Display display) -> Result<void> {
            if (displayChosen) return Error{"--headless and --tty exclude each other"};
            displayChosen = true;
            options.display = display;
            return {};
        };

        // Starts as a success, so branches that cannot fail need not touch it.
        Result<void> step;
        if (flag == "--help" || flag == "-h") {
            options.help = true;
        } else if (flag == "--headless") {
            step = chooseDisplay(Display::Headless);
        } else if (flag == "--tty") {
            step = chooseDisplay(Display::Terminal);
        } else if (flag == "--data-dir") {
            step = store(options.dataDir, "a folder");
        } else if (flag == "--config") {
            step = store(options.configFile, "a file");
        } else if (flag == "--server") {
            step = store(options.serverUrl, "an address");
        } else if (flag == "--pin") {
            step = store(options.pinnedKey, "the key in hexadecimal");
        } else if (flag == "--content") {
            step = store(options.content, "an address or a folder");
        } else if (flag == "--scene") {
            step = store(options.scene, "a scene name");
        } else if (flag == "--screenshot") {
            step = store(options.screenshot, "a file");
        } else if (flag == "--lang") {
            step = store(options.language, "ru or en");
            // The word is already stored when it is checked. That does no harm, as a failed step
            // returns the error and the half-filled options are dropped.
            if (step && options.language != "ru" && options.language != "en")
                step = Error{"--lang takes ru or en, not " + *options.language};
        } else if (flag == "--frames") {
            auto text = value("a number of frames");
            // The number is parsed only when there is a text. The missing value is reported first
            // below, because the later messages read the text.
            const std::optional<int> frames = text ? parseCount(*text) : std::nullopt;
            if (!text)
                step = Error{text.error()};
            else if (!frames || *frames < 1)
                step = Error{"--frames takes a positive number, not " + *text};
            else
                options.frames = frames;
        } else if (flag == "--preview") {
            // Two words are needed, so they are read by index and not through value(). For
            // "--preview n1 2" at i = 0 there must be three words; the novel is word 1 and the
            // episode word 2. Moving i by 2 and the loop's own step then land on word 3.
            if (i + 2 >= arguments.size()) return Error{"--preview needs a novel and an episode number"};
            const std::optional<int> episode = parseCount(arguments[i + 2]);
            if (!episode || *episode < 1)
                return Error{"--preview takes an episode number from 1, not " + arguments[i + 2]};
            // A fresh Preview replaces an earlier one together with its node, parameters and other
            // refinements.
            options.preview = Preview{};
            options.preview->novel = arguments[i + 1];
            options.preview->episode = *episode;
            i += 2;
        } else if (flag == "--node") {
            auto text = value("a node id");
            const std::optional<int> node = text ? parseCount(*text) : std::nullopt;
            if (!text)
                step = Error{text.error()};
            else if (!options.preview)
                step = Error{"--node goes with --preview"};
            else if (!node)
                step = Error{"--node takes a node id, not " + *text};
            else
                options.preview->node = node;
        } else if (flag == "--watch") {
            if (!options.preview)
                step = Error{"--watch goes with --preview"};
            else
                options.preview->watch = true;
        } else if (flag == "--crystals") {
            auto text = value("a number of crystals");
            // Zero is a valid balance, unlike a frame count or an episode number, which start from
            // 1.
            const std::optional<int> crystals = text ? parseCount(*text) : std::nullopt;
            if (!text)
                step = Error{text.error()};
            else if (!options.preview)
                step = Error{"--crystals goes with --preview"};
            else if (!crystals || *crystals < 0)
                step = Error{"--crystals takes a number from 0, not " + *text};
            else
                options.preview->crystals = *crystals;
        } else if (flag == "--from-save") {
            auto text = value("a player's data folder");
            if (!text)
                step = Error{text.error()};
            else if (!options.preview)
                step = Error{"--from-save goes with --preview"};
            else
                options.preview->fromSave = *text;
        } else if (flag == "--param") {
            auto text = value("NAME=VALUE");
            // The split is at the first '='. "trust=3" gives position 5, the name "trust" and the
            // value text "3". Without an '=' there is no number, and "=3" has position 0 and so no
            // name; both are refused. Once a number is there, the position is known to be a real
            // one, and the name can be cut out by it. A name given twice keeps its last value.
            const size_t equals = text ? text->find('=') : std::string::npos;
            const std::optional<int32_t> number =
                equals != std::string::npos ? parseActionInteger(std::string_view(*text).substr(equals + 1))
                                            : std::nullopt;
            if (!text)
                step = Error{text.error()};
            else if (!options.preview)
                step = Error{"--param goes with --preview"};
            else if (equals == 0 || !number)
                step = Error{"--param takes NAME=VALUE with a whole number, not " + *text};
            else
                options.preview->parameters[text->substr(0, equals)] = *number;
        } else {
            return Error{"unknown argument " + flag + " (see --help)"};
        }
        // The one place where a branch's failure leaves the loop, so the first wrong flag is the
        // one reported.
        if (!step) return Error{step.error()};
    }
    // Checked after the loop because --content may stand before or after --watch. An address is
    // refused along with a missing folder, since only a folder on disc can be watched. run()
    // relies on this when it reads the content option for the watch without testing it.
    if (options.preview && options.preview->watch &&
        (!options.content || !std::filesystem::is_directory(*options.content)))
        return Error{"--watch needs --content DIR, the folder the content is built into"};
    // Also checked last, so --frames may follow --screenshot. With --frames 10 the picture is
    // taken after the tenth frame has run.
    if (options.screenshot && !options.frames)
        return Error{"--screenshot needs --frames N to know which frame to write"};
    return options;
}

} // namespace amorelle
