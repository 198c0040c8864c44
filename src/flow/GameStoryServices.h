#pragma once

#include "platform/Component.h"
#include "story/StoryServices.h"

namespace amorelle {

class MyGameManager;

// The story's view of the game: the game manager's scenes and overlays, the resource manager's loaded
// episode, its progress record, the run's sound and the account's crystals, each behind the small interface
// the story declares. It lives on the game manager's own object, so the services stay valid for as long as
// the manager.
class GameStoryServices : public Component {
public:
    explicit GameStoryServices(MyGameManager& manager);
    ~GameStoryServices() override;

    // The services on the manager's object, put there the first time they are asked for.
    static StoryServices of(MyGameManager& manager);

    StoryServices services();

private:
    class Host;
    class Content;
    class Wallet;
    class Progress;
    std::unique_ptr<Host> host_;
    std::unique_ptr<Content> content_;
    std::unique_ptr<Wallet> wallet_;
    std::unique_ptr<Progress> progress_;
};

} // namespace amorelle
