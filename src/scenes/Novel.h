#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "server/wire/Result.h"
#include "story/StoryServices.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace amorelle {

class ContentCatalog;
class DialogVariantsUI;
class Engine;
class GameObject;
class Image;
class NovelSceneController;
class Scene;
class SceneSystem;
class TextDisplay;

// The story's Skip or Auto pill, which can say whether its mode is on (for the terminal player).
class ReadingModeChip : public Component {
public:
    std::function<bool()> isOn;
};

// What the preview plays: novel n<novel>, episode ep<episode>, from a node (below 0: the start node),
// with story parameters set before the start as if earlier episodes had set them.
struct PreviewTarget {
    int novel = 1;
    int episode = 1;
    int node = -1;
    std::map<std::string, int32_t> parameters;
    // A player's data folder whose record of the novel gives the parameters (and the look) that
    // parameters does not name.
    std::optional<std::filesystem::path> savedData;
    // The crystals the preview's paid options are paid from: plenty unless a writer asks otherwise.
    int32_t crystals = 1000;
};

// The objects that live through the whole run and that the story needs: the game manager with the
// full-screen fade, the audio manager and the alert. Made once, before the first story scene.
GameObject& createStoryServices(Engine& engine, ContentCatalog& catalog);

// What the story needs of the run's game manager; none of it before the manager is made.
StoryServices gameStoryServices();
// The story scene's objects around a controller already on the scene's root "Story": background,
// both presenters, bubble, name plate, reaction label, choice list, top bar and the tap area, all
// handed the services.
void buildStoryStage(Scene& scene, NovelSceneController& controller, const StoryServices& services);
// Where the speech bubble rests, its middle in canvas pixels below the canvas's top: the story's over the
// figures' heads.
inline constexpr float storyBubbleRest = 292;
// The speech bubble of the story, with its pictures, under the given canvas; the editor asks its
// questions in the same bubble, resting lower, under the heroine's face.
void buildSpeechBubble(GameObject& canvas, TextDisplay& display, float restFromTop = storyBubbleRest);
// The player's crystals on a gold chip, kept up to date from the wallet when one is given (the story's)
// or else from the account; its background picture. With a tap action the chip is a button (the top
// bars' way to the bonus screen).
Image& buildCrystalChip(GameObject& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 offset = {},
                        std::function<void()> onTap = {}, StoryWallet* wallet = nullptr);
// Where the choice list sits: its veil covers the screen up to `height` (a share of it from the
// bottom), the first answer hangs from `top` (a share of the veil), and a paid answer follows the free ones.
struct ChoiceListShape {
    float height = 0.56f;
    float top = 0.84f;
    int freeAnswers = 4;
};
// The choice list of the story, hidden, under the given canvas and wired to the bubble's display; the
// editor asks its questions with the same list.
DialogVariantsUI& buildChoiceList(GameObject& canvas, TextDisplay& display, const ChoiceListShape& shape);
void buildNovelScene(Scene& scene);
void registerNovelScene(SceneSystem& scenes);
// The preview's story pays from the wallet, which lives through the run.
void registerPreviewScene(SceneSystem& scenes, PreviewTarget target, StoryWallet& wallet);

// The preview command: reads the novel's number from its name ("n3" or "3"), opens the content catalogue,
// makes the run's services (with the alert, and a wallet of the target's crystals in place of the
// account's), downloads and loads the episode and only then opens the preview scene.
// The catalogue must outlive the engine's last frame. An episode that cannot be had, or a node it does
// not have, ends the run: failed hears one line saying which, before the engine is asked to quit.
Result<std::unique_ptr<ContentCatalog>> openPreview(Engine& engine, const std::string& novel,
                                                    PreviewTarget target, const std::string& content,
                                                    std::function<void(const std::string&)> failed);

} // namespace amorelle
