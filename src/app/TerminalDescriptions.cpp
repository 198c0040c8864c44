#include "app/TerminalDescriptions.h"

#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/SpriteRenderer.h"
#include "platform/TerminalView.h"
#include "platform/Text.h"
#include "story/AudioManager.h"
#include "story/DialogVariantsUI.h"
#include "story/NovelSceneController.h"
#include "story/TextDisplay.h"

#include <string>
#include <vector>

namespace amorelle {
namespace {

constexpr float invisibleAlpha = 0.05f;

template <typename T> T* onCanvasOf(const GameObject& object) {
    for (const GameObject* at = object.parent(); at; at = at->parent())
        if (at->getComponent<Canvas>()) return at->getComponent<T>();
    return nullptr;
}

std::optional<std::string> bubble(const GameObject& object) {
    const TextDisplay* display = onCanvasOf<TextDisplay>(object);
    if (!display || display->textview != &object) return std::nullopt;
    if (!display->text || display->text->text().empty() || display->text->drawnColor().a < invisibleAlpha)
        return std::string();
    const std::string kind = display->nextBubleType == BubleType::Think ? "thought" : "speech";
    const bool named = display->personaName && !display->personaName->text().empty() &&
                       (!display->namePlate || display->namePlate->activeInHierarchy());
    return (named ? display->personaName->text() + " " : std::string()) + "(" + kind +
           "): " + display->text->text();
}

std::optional<std::string> paidOption(const GameObject& object) {
    // The list holding the button, however deep its scroll view puts it.
    const DialogVariantsUI* variants = nullptr;
    for (const GameObject* up = object.parent(); up && !variants; up = up->parent())
        variants = up->getComponent<DialogVariantsUI>();
    if (!variants || variants->buttons.empty() || variants->buttons.back() != &object ||
        variants->texts.size() < 2)
        return std::nullopt;
    const Text* option = variants->texts[variants->texts.size() - 2];
    const Text* price = variants->texts.back();
    return option->text() + " — " + price->text() + " crystals";
}

NovelSceneController* storyController(Engine& engine) {
    for (Scene* scene : engine.scenes().scenesInOrder())
        for (const auto& root : scene->roots())
            if (auto* controller = root->getComponentInChildren<NovelSceneController>()) return controller;
    return nullptr;
}

std::vector<std::string> stage(Engine& engine) {
    std::vector<std::string> lines;
    if (const NovelSceneController* story = storyController(engine);
        story && story->bgSprite && story->bgSprite->sprite)
        lines.push_back("background: " + story->bgSprite->sprite->name());
    if (const AudioManager* audio = AudioManager::instance;
        audio && audio->episodeSource && audio->episodeSource->clip && audio->episodeSource->isPlaying())
        lines.push_back("music: " + audio->episodeSource->clip->name());
    return lines;
}

} // namespace

void describeGameForTerminal(TerminalView& view) {
    view.addDescriber(bubble);
    view.addDescriber(paidOption);
    view.addStageLines(stage);
}

} // namespace amorelle
