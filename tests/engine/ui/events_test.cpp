// Hit testing (order and what is skipped), press/release/click, the event system switch, toggles
// and the input field's editing session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Keys.h"

#include "engine/input/Input.h"
#include "engine/ui/InputField.h"
#include "engine/input/TextEditing.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "ui_fixture.h"

namespace {

using engine::Vec2;
using ui_test::Place;

// The squares are siblings under root(), so their creation order is their drawing order. The tests
// reorder them or add to them, and read the result by name.
class HitTest : public ui_test::UiWorld {
protected:
    // Three overlapping squares around the screen's centre, back to front.
    void SetUp() override {
        // The base set-up comes first because the squares are built in its world, under its
        // root().
        UiWorld::SetUp();
        back = ui_test::MakeGraphic(world, "back", root(), {.size = {300, 300}});
        middle = ui_test::MakeGraphic(world, "middle", root(), {.size = {200, 200}});
        front = ui_test::MakeGraphic(world, "front", root(), {.size = {100, 100}});
    }
    // Flattens the hits to names in the order raycastAll gives them, so one comparison checks both
    // the order and which elements were left out.
    std::vector<std::string> NamesAt(Vec2 p) {
        std::vector<engine::RaycastResult> hits;
        events->raycastAll(p, hits);
        std::vector<std::string> names;
        for (auto& h : hits) names.push_back(h.object->name());
        return names;
    }
    // The middle of a 768 x 1136 screen. Around it the squares reach 50, 100 and 150 units to each
    // side.
    const Vec2 centre{384, 568};
    engine::RawImage *back = nullptr, *middle = nullptr, *front = nullptr;
};

TEST_F(HitTest, AllElementsAtAPointComeTopmostFirst) {
    EXPECT_EQ(NamesAt(centre), (std::vector<std::string>{"front", "middle", "back"}));
    // 75 to the right is past the front square's half width of 50 but inside the middle one's 100
    // and the back one's 150.
    EXPECT_EQ(NamesAt(centre + Vec2{75, 0}), (std::vector<std::string>{"middle", "back"}));
    // The back square starts at x 234, so (5, 5) lies outside all three. The empty result also
    // shows that the canvas itself is not reported as a hit.
    EXPECT_EQ(NamesAt({5, 5}), std::vector<std::string>{});
    // Drawing order is sibling order: moving the front square first puts it at the back.
    front->transform().setAsFirstSibling();
    EXPECT_EQ(NamesAt(centre), (std::vector<std::string>{"middle", "back", "front"}));
    // A child is drawn over its parent.
    ui_test::MakeGraphic(world, "child", &back->transform(), {.size = {10, 10}});
    // The siblings now run front, back, middle. The child is drawn over its parent but still
    // belongs to the back square's place in the order, so the middle square covers it.
    EXPECT_EQ(TopAt(centre), "middle");
    // With the order middle, front, back, the back square is drawn last and its child after it, so
    // the child is on top.
    middle->transform().setAsFirstSibling();
    EXPECT_EQ(TopAt(centre), "child");
}

// Each way of taking an element out of hit testing, tried on the front square alone.
TEST_F(HitTest, HiddenUntouchableAndGroupBlockedElementsAreSkipped) {
    // One way of changing the scene and its reversal. All cases share one world, so undo must put
    // back everything apply changed or the next case starts from a different scene.
    struct Case {
        const char* what;
        std::function<void()> apply, undo;
        bool skipped;
    };
    // Captured by reference and shared by the group cases. Each of their apply steps stores a new
    // component here before the matching undo destroys it.
    engine::CanvasGroup* group = nullptr;
    Case cases[] = {
        {"object hidden", [&] { front->object().setActive(false); }, [&] { front->object().setActive(true); }, true},
        {"graphic switched off", [&] { front->setEnabled(false); }, [&] { front->setEnabled(true); }, true},
        {"does not receive touches", [&] { front->setRaycastTarget(false); }, [&] { front->setRaycastTarget(true); }, true},
        {"under a group that lets touches through",
         [&] { group = front->object().addComponent<engine::CanvasGroup>(); group->setBlocksRaycasts(false); },
         [&] { world.destroy(group); }, true},
        {"parent group that lets touches through; the child ignores parents",
         [&] {
             // The group takes the front square itself out of hit testing. The 50 x 50 kid covers
             // the centre and has a group of its own that ignores parents, so it can still be hit;
             // that is why the check below accepts "kid" as well as "front".
             group = front->object().addComponent<engine::CanvasGroup>();
             group->setBlocksRaycasts(false);
             auto* kid = ui_test::MakeGraphic(world, "kid", &front->transform(), {.size = {50, 50}});
             kid->object().addComponent<engine::CanvasGroup>()->setIgnoreParentGroups(true);
         },
         [&] { world.destroy(group); world.destroy(front->transform().find("kid") ? &front->transform().find("kid")->object() : nullptr); },
         false},
        {"fully transparent", [&] { front->setAlpha(0); }, [&] { front->setAlpha(1); }, false},
        {"under a group that is transparent and not interactable",
         [&] { group = front->object().addComponent<engine::CanvasGroup>(); group->setAlpha(0); group->setInteractable(false); },
         [&] { world.destroy(group); }, false},
        {"its canvas takes no touches", [&] { canvas->setReceivesTouches(false); }, [&] { canvas->setReceivesTouches(true); }, true},
        {"its canvas switched off", [&] { canvas->setEnabled(false); }, [&] { canvas->setEnabled(true); }, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Checks that the previous undo really restored the scene. It is an ASSERT because later
        // cases would mean nothing on a scene that is already changed.
        ASSERT_EQ(TopAt(centre), "front");
        c.apply();
        std::string top = TopAt(centre);
        // A skipped case only has to stop "front" from being on top. What takes its place differs:
        // hiding the square uncovers the middle one, while switching the canvas off removes all
        // three together.
        if (c.skipped)
            EXPECT_NE(top, "front");
        else
            EXPECT_TRUE(top == "front" || top == "kid") << top;
        c.undo();
    }
}

TEST_F(HitTest, CanvasesStackBySortingOrderAndOverlaysOverCameraCanvases) {
    engine::Canvas* upper = ui_test::MakeCanvas(world, "Upper", 5);
    ui_test::MakeGraphic(world, "upperSquare", &upper->transform(), {.size = {20, 20}});
    engine::Canvas* lower = ui_test::MakeCanvas(world, "Lower", -5);
    ui_test::MakeGraphic(world, "lowerSquare", &lower->transform(), {.size = {20, 20}});
    // The fixture's own canvas sorts between 5 and -5, so its three squares come between the two
    // new ones. Within that canvas sibling order still decides.
    EXPECT_EQ(NamesAt(centre), (std::vector<std::string>{"upperSquare", "front", "middle", "back", "lowerSquare"}));

    // A camera canvas is under every overlay canvas, whatever its sorting order.
    upper->setRenderMode(engine::Canvas::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(TopAt(centre), "front");
    // Last in the list means below even the overlay canvas with order -5, although this canvas
    // still has order 5.
    EXPECT_EQ(NamesAt(centre).back(), "upperSquare");

    // One canvas's own elements.
    std::vector<engine::RaycastResult> hits;
    // Only the given canvas is searched, so the squares covering lowerSquare on the other canvases
    // do not appear.
    events->raycastCanvas(*lower, centre, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].object->name(), "lowerSquare");
    // hits still holds lowerSquare from the call above. The empty result shows that the call
    // replaces the old contents and does not append to them.
    events->raycastCanvas(*lower, {5, 5}, hits);
    EXPECT_TRUE(hits.empty());
}

// A button with a label child: presses on the label reach the button.
class Clicks : public ui_test::UiWorld {
protected:
    void SetUp() override {
        UiWorld::SetUp();
        auto* img = ui_test::MakeGraphic<engine::UiImage>(world, "button", root(), {.position = {0, 0}, .size = {200, 80}});
        button = img->object().addComponent<engine::Button>();
        button->onClick.subscribe([this] { ++clicks; });
        label = ui_test::MakeGraphic(world, "label", &img->transform(), {.size = {100, 40}});
        // The listener sits on the same object as the button and logs the raw events that object
        // receives, so the tests can tell a release that arrived from a click that was counted.
        listener = img->object().addComponent<engine::PointerListener>();
        listener->onDown.subscribe([this](engine::PointerEventData&) { log += "down "; });
        listener->onUp.subscribe([this](engine::PointerEventData&) { log += "up "; });
        listener->onClick.subscribe([this](engine::PointerEventData&) { log += "click "; });
    }
    // The button spans x 284 to 484 and its label x 334 to 434. So on hits the label, onEdge at
    // 474 hits the button beside the label, and off at 534 misses both.
    const Vec2 on{384, 568}, onEdge{384 + 90, 568}, off{384 + 150, 568};
    engine::Button* button = nullptr;
    engine::RawImage* label = nullptr;
    engine::PointerListener* listener = nullptr;
    int clicks = 0;
    std::string log;
};

TEST_F(Clicks, AClickIsAPressAndAReleaseOnTheSameElement) {
    Click(on);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(log, "down up click ");
    log.clear();

    events->pointerDown(-1, on);
    EXPECT_TRUE(button->pressed());
    events->pointerUp(-1, off);
    EXPECT_EQ(clicks, 1) << "released elsewhere: no click";
    EXPECT_EQ(log, "down up ") << "the release still reaches the pressed element";
    EXPECT_FALSE(button->pressed());
    log.clear();

    // The press lands on nothing, so no element owns this pointer. The release is not delivered by
    // position, and the log stays empty although the button is under it.
    events->pointerDown(-1, off);
    events->pointerUp(-1, on);
    EXPECT_EQ(clicks, 1) << "pressed elsewhere, released on it: no click";
    EXPECT_EQ(log, "");

    // The topmost elements at press and release differ, label and then button, but both lead to
    // the same handling object. That is what makes it a click.
    events->pointerDown(-1, on);  // on the label, which has no handler of its own
    events->pointerUp(-1, onEdge);  // on the button beside the label
    EXPECT_EQ(clicks, 2);

    // Fingers are told apart: finger 1's release on the button is no click of finger 0's press.
    events->pointerDown(0, on);
    // Finger 1 presses nothing and lifts over the button while finger 0 still holds it. Finger 0's
    // press must survive this, so its own release counts as the third click.
    events->pointerDown(1, off);
    events->pointerUp(1, on);
    EXPECT_EQ(clicks, 2);
    events->pointerUp(0, on);
    EXPECT_EQ(clicks, 3);

    events->pointerDown(0, on);
    events->pointerCancel(0, on);
    EXPECT_EQ(clicks, 3) << "a cancelled touch clicks nothing";
}

TEST_F(Clicks, NothingIsToldWhileTheButtonIsOffOrTheEventSystemIsOff) {
    button->setInteractable(false);
    Click(on);
    EXPECT_EQ(clicks, 0);
    // Only the target graphic takes the state's tint, so the label stays white. SetUp names no
    // target graphic; the button has one without being told.
    EXPECT_EQ(label->tint(), engine::Color::white());
    EXPECT_EQ(button->targetGraphic()->tint(), button->tints.disabled);
    button->setInteractable(true);

    auto* group = button->object().addComponent<engine::CanvasGroup>();
    group->setInteractable(false);
    Click(on);
    EXPECT_EQ(clicks, 0) << "a group that is not interactable switches its buttons off";
    group->setInteractable(true);
    Click(on);
    EXPECT_EQ(clicks, 1);

    // The click just counted also wrote to the log. It is emptied so that the check below sees
    // only what arrives while the event system is off.
    log.clear();
    ASSERT_EQ(engine::EventSystem::current(world), events);
    events->setEnabled(false);
    EXPECT_EQ(engine::EventSystem::current(world), nullptr);
    Click(on);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(log, "");

    // Switched off between press and release: the press is forgotten.
    events->setEnabled(true);
    events->pointerDown(-1, on);
    events->setEnabled(false);
    events->setEnabled(true);
    events->pointerUp(-1, on);
    EXPECT_EQ(clicks, 1);
}

// The same flows fed as the window feeds them, through the Input service and the frame.
TEST_F(Clicks, TheMouseAndTouchesOfTheInputServiceArriveAsPressesAndClicks) {
    auto& in = world.service<engine::Input>();
    // Fed input is acted on when the world steps, so each check of the button or of hovering needs
    // a frame after the feed.
    auto frame = [&] { world.step(1.f / 60); };
    in.feedPointerDown(on);
    frame();
    EXPECT_TRUE(button->pressed());
    EXPECT_TRUE(events->isPointerOverElement());
    in.feedPointerUp(on);
    frame();
    EXPECT_EQ(clicks, 1);

    // No button is held here: hovering follows the mouse's position alone, not a press.
    in.feedPointerMove(off);
    frame();
    EXPECT_FALSE(events->isPointerOverElement()) << "the mouse is over nothing";

    in.feedTouchDown(3, on);
    frame();
    EXPECT_TRUE(events->isPointerOverElement(3));
    EXPECT_FALSE(events->isPointerOverElement(7)) << "a finger that is not down is over nothing";
    // A finger's hover follows its moves while it is down, and its release is judged at the place
    // where it lifts. The count therefore stays at 1.
    in.feedTouchMove(3, off);
    frame();
    EXPECT_FALSE(events->isPointerOverElement(3));
    in.feedTouchUp(3, off);
    frame();
    EXPECT_EQ(clicks, 1) << "dragged off before release";

    in.feedTouchDown(4, on);
    frame();
    in.feedTouchUp(4, on);
    frame();
    EXPECT_EQ(clicks, 2);

    events->setEnabled(false);
    in.feedPointerDown(on);
    frame();
    in.feedPointerUp(on);
    frame();
    EXPECT_EQ(clicks, 2) << "nothing while the event system is off";
}

TEST_F(Clicks, AClickHandlerMayDestroyTheButton) {
    // This runs after the counting subscriber from SetUp, in the middle of the button's own click.
    // From then on button, label and listener point to destroyed objects, so the test reads only
    // the counter and the hit test.
    button->onClick.subscribe([this] { world.destroy(&button->object()); });
    Click(on);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(TopAt(on), "");
}

class Toggles : public ui_test::UiWorld {
protected:
    void SetUp() override {
        UiWorld::SetUp();
        auto* bg = ui_test::MakeGraphic<engine::UiImage>(world, "toggle", root(), {.size = {80, 80}});
        mark = ui_test::MakeGraphic<engine::UiImage>(world, "mark", &bg->transform(), {.size = {40, 40}});
        toggle = bg->object().addComponent<engine::Toggle>();
        // Ties the mark to the state: the toggle enables it when on and disables it when off.
        toggle->setGraphic(mark);
        toggle->onValueChanged.subscribe([this](bool on) { heard.push_back(on); });
    }
    engine::Toggle* toggle = nullptr;
    engine::UiImage* mark = nullptr;
    std::vector<bool> heard;
};

TEST_F(Toggles, ListenersHearOnlyRealChanges) {
    toggle->setIsOnWithoutNotify(true);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(mark->enabled()) << "the mark shows the state even when nobody is told";
    EXPECT_TRUE(heard.empty());

    toggle->setIsOn(true);
    EXPECT_TRUE(heard.empty()) << "setting the state it already has is no change";

    // The silent change above left the toggle on, so the first click turns it off and the second
    // turns it on again.
    Click({384, 568});  // on the mark, a child: the toggle takes it
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_FALSE(mark->enabled());
    // The box reaches 40 from the centre and the mark only 20, so 30 to the right hits the box
    // beside the mark.
    Click({384 + 30, 568});
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));

    events->pointerDown(-1, {384, 568});
    events->pointerUp(-1, {10, 10});
    EXPECT_EQ(heard.size(), 2u) << "a press released elsewhere changes nothing";

    toggle->setInteractable(false);
    Click({384, 568});
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_TRUE(toggle->isOn());
}

class Fields : public ui_test::UiWorld {
protected:
    void SetUp() override {
        UiWorld::SetUp();
        auto* bg = ui_test::MakeGraphic<engine::UiImage>(world, "field", root(), {.size = {400, 60}});
        text = ui_test::MakeGraphic<engine::Text>(world, "text", &bg->transform(), {.size = {380, 50}});
        // The placeholder stays a raycast target. It lies over the field while the field is empty,
        // and a press on it still reaches the field, its parent.
        text->setRaycastTarget(false);
        placeholder = ui_test::MakeGraphic<engine::Text>(world, "placeholder", &bg->transform(), {.size = {380, 50}});
        placeholder->setText("Your name");
        field = bg->object().addComponent<engine::InputField>();
        field->setTextComponent(text);
        field->setPlaceholder(placeholder);
        // Gets one entry for each editing session that ends, so its size counts the sessions.
        field->onEndEdit.subscribe([this](const std::string& t) { ended.push_back(t); });
        ui_test::MakeGraphic(world, "elsewhere", root(), {.position = {0, 300}, .size = {100, 100}});
    }
    const Vec2 onField{384, 568}, onElsewhere{384, 868}, onNothing{10, 10};
    engine::InputField* field = nullptr;
    engine::Text* text = nullptr;
    engine::Text* placeholder = nullptr;
    std::vector<std::string> ended;
};

TEST_F(Fields, EditingEndsOnceWithExactlyWhatWasTyped) {
    field->setText("old");
    EXPECT_TRUE(ended.empty()) << "setting the text is no edit";
    EXPECT_FALSE(placeholder->enabled());

    Click(onField);
    ASSERT_TRUE(field->isFocused());
    EXPECT_EQ(events->selected(), &field->object());
    field->backspace();
    field->backspace();
    field->backspace();
    field->backspace();  // past the start: nothing more to remove
    // Any language, spaces kept, markup not interpreted.
    const std::string typed = " Zoë 名前 <color=#FF0000>x</color> ";
    field->typeText(typed);
    EXPECT_EQ(field->text(), typed);
    EXPECT_EQ(text->text(), typed);
    // Text reads colour tags by default, so the field must have turned that off for its text
    // component. Otherwise the typed tags would colour the x instead of being shown.
    EXPECT_FALSE(text->richText());
    Click(onField);  // pressing the field again keeps editing
    EXPECT_TRUE(ended.empty());

    Click(onElsewhere);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, std::vector<std::string>{typed});

    // Removing characters works on code points, never leaving half a character.
    Click(onField);
    // Each of the two characters takes three bytes in UTF-8. Backspace must take the text from six
    // bytes to three, not to five. Setting the text during a session does not end it.
    field->setText("名前");
    field->backspace();
    EXPECT_EQ(field->text(), "名");
    field->submit();  // Return
    EXPECT_EQ(ended.back(), "名");
    EXPECT_EQ(ended.size(), 2u);

    // Emptied and left by a press on nothing at all: an empty name is still an edit.
    Click(onField);
    field->backspace();
    Click(onNothing);
    EXPECT_EQ(ended.size(), 3u);
    EXPECT_EQ(ended.back(), "");
    EXPECT_TRUE(placeholder->enabled());
}

TEST_F(Fields, TypedTextAndKeysArriveThroughTheInputService) {
    auto& in = world.service<engine::Input>();
    auto frame = [&] { world.step(1.f / 60); };
    in.feedPointerDown(onField);
    frame();
    in.feedPointerUp(onField);
    // The release and both pieces of text wait for the same frame. The press one frame earlier has
    // already opened the session, and the pieces are joined in the order they were fed.
    in.feedText("Zoë");
    in.feedText("!");
    frame();
    EXPECT_EQ(field->text(), "Zoë!");
    in.feedKey(engine::keys::Backspace, true);
    frame();
    // Letting go of Backspace and pressing Return share a frame. Backspace has removed one
    // character, the "!", and Return ends the session with "Zoë".
    in.feedKey(engine::keys::Backspace, false);
    in.feedKey(engine::keys::Return, true);
    frame();
    EXPECT_EQ(ended, std::vector<std::string>{"Zoë"});
    in.feedText("more");
    frame();
    EXPECT_EQ(field->text(), "Zoë") << "editing has ended";
}

// A platform that edits in a field of its own (the browser page, for a phone's keyboard) learns
// where the focused field is and what it holds, and hands back the whole text after each change;
// the field takes it by its own rules and tells the platform what it kept.
TEST_F(Fields, APlatformsOwnFieldEditsTheWholeText) {
    auto& in = world.service<engine::Input>();
    auto& editing = world.service<engine::TextEditing>();
    auto frame = [&] { world.step(1.f / 60); };
    std::vector<std::string> changes;
    field->onValueChanged.subscribe([&](const std::string& t) { changes.push_back(t); });
    field->setCharacterLimit(5);
    field->setTextWithoutNotify("Ann");
    frame();
    EXPECT_EQ(editing.focused(), nullptr) << "nothing is being edited";
    editing.feedText("ignored");
    frame();
    EXPECT_EQ(field->text(), "Ann") << "a field without focus takes nothing";

    in.feedPointerDown(onField);
    frame();
    in.feedPointerUp(onField);
    frame();
    ASSERT_TRUE(field->isFocused());
    const engine::TextEditing::Field* shown = editing.focused();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, "Ann");
    EXPECT_EQ(shown->characterLimit, 5);
    EXPECT_TRUE(shown->screen.contains(onField));
    EXPECT_NEAR(shown->screen.width, 400, 1);
    EXPECT_NEAR(shown->screen.height, 60, 1);

    editing.feedText("Anne");  // autocorrect finished the word
    frame();
    EXPECT_EQ(field->text(), "Anne");
    EXPECT_EQ(text->text(), "Anne");
    editing.feedText("An\nne-Marie");  // a paste: its line break left out, cut at the limit
    frame();
    EXPECT_EQ(field->text(), "Anne-");
    EXPECT_EQ(editing.focused()->text, "Anne-") << "the platform learns what the field kept";
    editing.feedText("Anne-");
    frame();
    EXPECT_EQ(changes, (std::vector<std::string>{"Anne", "Anne-"}));
    EXPECT_TRUE(ended.empty());

    editing.feedEnd();  // the phone's keyboard closed
    frame();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, std::vector<std::string>{"Anne-"});
    EXPECT_EQ(editing.focused(), nullptr);
    editing.feedText("late");
    frame();
    EXPECT_EQ(field->text(), "Anne-") << "text after the end belongs to no session";

    // A press elsewhere ends it too, and the platform is no longer told of a field.
    Click(onField);
    frame();
    ASSERT_NE(editing.focused(), nullptr);
    Click(onElsewhere);
    EXPECT_EQ(editing.focused(), nullptr);
    EXPECT_EQ(ended.size(), 2u);
}

TEST_F(Fields, LimitsAndTheEventSystemSwitch) {
    field->setCharacterLimit(3);
    Click(onField);
    // The tab and the newline are dropped and use up none of the limit: a, b and c fill the three
    // places, then d and e are refused. The newline does not end the session either.
    field->typeText("ab\tc\nde");  // control characters are no part of a one-line name
    EXPECT_EQ(field->text(), "abc");
    field->typeText("z");
    EXPECT_EQ(field->text(), "abc");

    // Ending the session this way still reports the text once, as a press elsewhere would.
    events->setEnabled(false);  // switching input off ends the session
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, std::vector<std::string>{"abc"});
    field->typeText("q");
    EXPECT_EQ(field->text(), "abc") << "nothing is typed into a field that is not being edited";
}

// Text set from elsewhere (a stored name) is held to the limit too, cut between characters.
TEST_F(Fields, SetTextIsCutToTheLimitOnACharacterBoundary) {
    struct Case {
        std::string given, kept;
    };
    const Case cases[] = {
        {"abcd", "abc"},
        {"ab", "ab"},
        {"名前です", "名前で"},
        {"a😀bc", "a😀b"},
        {"é\xFF\xFEz", "é\xFF\xFE"},  // a malformed byte counts as one character, as it is drawn
        {std::string(100000, 'W'), "WWW"},
    };
    field->setCharacterLimit(3);
    for (const Case& c : cases) {
        field->setText(c.given);
        EXPECT_EQ(field->text(), c.kept);
        EXPECT_EQ(text->text(), c.kept);
    }
    std::vector<std::string> changes;
    field->onValueChanged.subscribe([&](const std::string& t) { changes.push_back(t); });
    field->setText("WWWW");
    EXPECT_TRUE(changes.empty()) << "the same text once cut is no change";
}

}  // namespace
