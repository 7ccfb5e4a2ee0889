// Escape and Enter on the screens: the newest popup closes first, Enter confirms it (never a pick
// the player does not have), and with nothing open Escape asks before quitting.
#include "engine/input/Input.h"
#include "engine/input/Keys.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameTypes.h"
#include "game/screens/AlertPopCtr.h"
#include "game/screens/HomeKeys.h"
#include "game/screens/SkinPopCtr.h"
#include "game/screens/UiKit.h"
#include "loading_screens_fixture.h"

namespace {

// Tests call build() first, then put popups on the world and press keys through key(). HomeKeys
// sits on the canvas object, so a key fed to the input service reaches the popups the way it does
// in play, and the tests judge the outcome by activeSelf(), the stored skin and quitting().
struct PopupKeysTest : ScreensWorld {
    engine::Canvas* canvas = nullptr;
    // A skins table goes in before the canvas and HomeKeys are made, together with a name list
    // that holds the single name "A". An empty string applies no table and leaves the
    // configuration as make() set it.
    void build(const std::string& skins = "") {
        make();
        if (!skins.empty()) GameUtil::Instance().ApplyConfiguration(skins, std::vector<uint8_t>{'A', '\n'});
        canvas = uikit::ScreenCanvas(*world, "Canvas", 0);
        canvas->object().addComponent<HomeKeys>();
        frames(1);
    }
    // The press lasts one frame, so the world sees the key go down and come up again. Without the
    // long wait afterwards a popup still animating shut could be read as open by the checks that
    // follow.
    void key(int code) {
        auto& in = world->service<engine::Input>();
        in.feedKey(code, true);
        frames(1);
        in.feedKey(code, false);
        frames(40);  // any closing is over
    }
    std::vector<AlertPopCtr*> open(const char* path) const {
        // rfind with position 0 matches at the start of the name alone, so "QuitPopup" also finds
        // an object whose name carries a suffix.
        std::vector<AlertPopCtr*> out;
        for (AlertPopCtr* a : world->findObjectsOfType<AlertPopCtr>())
            if (a->object().name().rfind(path, 0) == 0) out.push_back(a);
        return out;
    }
};

TEST_F(PopupKeysTest, EscapeClosesTheNewestPopupThenAsksBeforeQuittingAndEnterQuits) {
    build();
    AlertPopCtr* first = AlertPopCtr::CreateAlert("first");
    frames(30);
    AlertPopCtr* second = AlertPopCtr::CreateAlert("second");
    frames(30);
    ASSERT_TRUE(first && second);

    key(engine::keys::Escape);
    EXPECT_FALSE(second->object().activeSelf());
    EXPECT_TRUE(first->object().activeSelf());
    key(engine::keys::Escape);
    EXPECT_FALSE(first->object().activeSelf());
    // The Escape that closed the last popup must not raise the question as well: one press does
    // one thing.
    EXPECT_TRUE(open("QuitPopup").empty());

    key(engine::keys::Escape);  // nothing open: the question
    ASSERT_EQ(open("QuitPopup").size(), 1u);
    EXPECT_EQ(open("QuitPopup")[0]->text->text(), "Quit the game?");
    key(engine::keys::Escape);  // closes the question, and stays
    EXPECT_TRUE(open("QuitPopup").empty());
    EXPECT_FALSE(world->quitting());

    key(engine::keys::Back);  // the phone's back button asks the same
    ASSERT_EQ(open("QuitPopup").size(), 1u);
    key(engine::keys::Return);
    EXPECT_TRUE(world->quitting());
}

TEST_F(PopupKeysTest, EnterConfirmsOnlyAHeroThePlayerHasAndEscapeKeepsTheStoredChoice) {
    // 40 medals meet the second hero's threshold exactly and miss the third's 100. OnClickPlatform
    // counts from 0, so index 2 is the locked "3" and index 1 is the available "2".
    settings.setInt(GameConsts::KEY_MEDAL, 40);
    settings.setString(GameConsts::KEY_HERO_SKIN_NO, "1");
    build(R"({"heroSkins": [{"unlockMedal": 0, "heroNO": "1"}, {"unlockMedal": 40, "heroNO": "2"},
                            {"unlockMedal": 100, "heroNO": "3"}]})");
    auto* pop = world->instantiate("UI/SkinPopup", &canvas->transform())->getComponent<SkinPopCtr>();
    frames(45);
    pop->OnClickPlatform(2);  // locked
    key(engine::keys::Return);
    EXPECT_TRUE(pop->object().activeSelf());
    EXPECT_EQ(settings.getString(GameConsts::KEY_HERO_SKIN_NO), "1");

    pop->OnClickPlatform(1);  // had
    key(engine::keys::Escape);
    EXPECT_FALSE(pop->object().activeSelf());
    EXPECT_EQ(settings.getString(GameConsts::KEY_HERO_SKIN_NO), "1") << "Escape leaves without storing";
    EXPECT_TRUE(open("QuitPopup").empty());

    // The first popup is closed for good, so a new one is made and the same hero picked again. The
    // stored "1" turning into "2" then comes from Enter alone.
    pop = world->instantiate("UI/SkinPopup", &canvas->transform())->getComponent<SkinPopCtr>();
    frames(45);
    pop->OnClickPlatform(1);
    key(engine::keys::Return);
    EXPECT_FALSE(pop->object().activeSelf());
    EXPECT_EQ(settings.getString(GameConsts::KEY_HERO_SKIN_NO), "2");
}

}  // namespace
