// The match scene's interface: the display over the match and the templates of its rows and of
// the result popup.
#pragma once

namespace engine {
class World;
}

class GameUICtr;

// Registers "UI/GameLeaderItem", "UI/ResultPopup", "UI/GameResultLeaderItem", "UI/FailItem" and the
// three headlines, and builds the display's canvas (with an event system when the scene has none).
GameUICtr* BuildGameUI(engine::World& world);
