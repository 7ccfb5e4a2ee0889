// Pointer sequences from scripts frame by frame, touches in single- and multi-touch mode, keys,
// feeding from game code, and bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

using namespace engine;

namespace {

// Runs pointer scripts and hand-fed events through the Input service and compares compact text
// snapshots frame by frame. Feeding queues events, run() steps the world and takes one snapshot
// after each step, and touches() lists the fingers of the latest frame. The tests cover the rules
// for events that collide: a press and its release fed together are spread over frames, one finger
// or the mouse holds the pointer at a time, and bad input is refused with a message. The service
// comes from world, so world has to be declared before it.
struct Frames : ::testing::Test {
    World world;
    Input& in = world.service<Input>();

    // "DHU" flags of button 0 and the pointer position, e.g. "DH- 10,20".
    std::string state() const {
        std::string s;
        s += in.getMouseButtonDown() ? "D" : "-";
        s += in.getMouseButton() ? "H" : "-";
        s += in.getMouseButtonUp() ? "U" : "-";
        Vec2 p = in.mousePosition();
        // The casts cut off fractions, so the cases use whole coordinates.
        return s + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
    }
    // Steps first and records afterwards, so the first entry describes the state after the first
    // frame that was run.
    std::vector<std::string> run(int frames) {
        std::vector<std::string> seen;
        for (int i = 0; i < frames; ++i) {
            world.step(1.f / 60);
            seen.push_back(state());
        }
        return seen;
    }
    std::string touches() const {
        // Indexed by the numeric value of TouchPhase, so the names must keep the order of that
        // enum.
        static const char* phase[] = {"began", "moved", "still", "ended", "canceled"};
        std::string s;
        for (int i = 0; i < in.touchCount(); ++i) {
            Touch t = in.getTouch(i);
            // Gives "id:phase(dx) " per finger, with just the horizontal part of the movement and
            // a space after each entry, the last one included.
            s += std::to_string(t.fingerId) + ":" + phase[int(t.phase)] + "(" + std::to_string(int(t.deltaPosition.x)) + ") ";
        }
        return s;
    }
};

// One script and the snapshots expected from it. The name becomes part of the test's name, so it
// must be unique and made of letters, digits and underscores.
struct ScriptCase {
    const char* name;
    const char* script;
    std::vector<std::string> frames;  // state() after each of the first frames
};

// Frames already derives from ::testing::Test, so the parameter interface is added alone;
// TestWithParam would bring in a second Test base.
class Scripts : public Frames, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(Scripts, GivePressHoldReleaseFrameByFrame) {
    const ScriptCase& c = GetParam();
    PointerScript s;
    std::string error;
    ASSERT_TRUE(PointerScript::parse(c.script, s, error)) << error;
    in.setScript(s);
    // The length of the expected list decides how many frames run. It must reach past the script's
    // last event, or scriptFinished() below would still be false.
    EXPECT_EQ(run(static_cast<int>(c.frames.size())), c.frames);
    EXPECT_TRUE(in.scriptFinished());
}

// An entry reads frame, action, for touches a finger id, then x and y; a semicolon or a line break
// ends it and # starts a comment. In the double click, four events of frame 1 spread over frames 1
// to 4, one change of the button in each. In the finger case, finger 3 lifts at 110,100 in frame 4
// and the move of finger 4 in frame 5 leaves the pointer there.
INSTANTIATE_TEST_SUITE_P(
    Pointer, Scripts,
    ::testing::Values(
        ScriptCase{"hold_and_drag", "1 down 10 10; 2 move 20 10; 3 move 30 10; 4 up 30 10",
                   {"DH- 10,10", "-H- 20,10", "-H- 30,10", "--U 30,10", "--- 30,10"}},
        ScriptCase{"press_and_release_in_one_frame", "2 down 5 5; 2 up 6 6",
                   {"--- 0,0", "DH- 5,5", "--U 6,6", "--- 6,6"}},
        // A click, then a second click, all fed in one frame: nothing is lost, order is kept.
        ScriptCase{"double_click_in_one_frame", "1 down 1 1; 1 up 2 2; 1 down 3 3; 1 up 4 4",
                   {"DH- 1,1", "--U 2,2", "DH- 3,3", "--U 4,4", "--- 4,4"}},
        // What follows a deferred release waits with it, then applies in the same frame.
        ScriptCase{"move_after_a_deferred_release", "1 down 0 0; 1 up 5 5; 1 move 9 9",
                   {"DH- 0,0", "--U 9,9", "--- 9,9"}},
        ScriptCase{"hover_moves_without_a_press", "1 move 7 8; 3 move 9 9", {"--- 7,8", "--- 7,8", "--- 9,9"}},
        ScriptCase{"release_without_press_is_ignored", "1 up 4 4; 2 down 1 1", {"--- 0,0", "DH- 1,1"}},
        ScriptCase{"the_first_finger_drives_the_pointer",
                   "1 touchdown 3 100 100; 2 touchmove 3 110 100; 3 touchdown 4 500 500; 3 touchmove 4 600 600; "
                   "4 touchup 3 110 100; 5 touchmove 4 700 700",
                   {"DH- 100,100", "-H- 110,100", "-H- 110,100", "--U 110,100", "--- 110,100"}},
        ScriptCase{"tap_in_one_frame", "1 touchdown 0 50 60; 1 touchup 0 50 60", {"DH- 50,60", "--U 50,60", "--- 50,60"}},
        ScriptCase{"comments_and_lines", "# a drag\n1 down 1 1   # press\n\n2 up 2 2\n", {"DH- 1,1", "--U 2,2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Frames, DragHelperMovesEveryFrameAndScriptsCountFromInstallation) {
    run(5);  // the script is installed mid-run; its frame 1 is the next one
    // Three frames for 30 pixels give 10 a frame: the press at 0 in frame 1, moves to 10 and 20,
    // and the release at 30 in frame 4.
    in.setScript(PointerScript{}.drag(1, {0, 0}, {30, 0}, 3));
    EXPECT_EQ(run(5), (std::vector<std::string>{"DH- 0,0", "-H- 10,0", "-H- 20,0", "--U 30,0", "--- 30,0"}));
}

TEST_F(Frames, SingleTouchModeIgnoresASecondFingerUntilItLifts) {
    in.setMultiTouchEnabled(false);
    in.feedTouchDown(1, {100, 100});
    run(1);
    in.feedTouchDown(2, {500, 500});
    run(1);
    // The ignored finger is missing from the touch list too, not just from the pointer.
    EXPECT_EQ(touches(), "1:still(0) ");
    in.feedTouchUp(1, {100, 100});
    // Finger 2 moves in the very frame in which finger 1 lifts, and still gains nothing from it.
    in.feedTouchMove(2, {550, 500});
    run(1);
    EXPECT_EQ(state(), "--U 100,100");
    EXPECT_EQ(touches(), "1:ended(0) ");
    in.feedTouchMove(2, {600, 500});
    run(1);
    EXPECT_EQ(state(), "--- 100,100") << "the ignored finger does not take over";
    // Finger 2 is still down here, yet it stays uncounted until it has lifted and a new touch
    // begins.
    EXPECT_EQ(in.touchCount(), 0);
    in.feedTouchUp(2, {600, 500});
    in.feedTouchDown(3, {10, 10});  // a fresh finger, with none down, steers again
    run(1);
    EXPECT_EQ(state(), "DH- 10,10");
}

TEST_F(Frames, MultiTouchListsEveryFingerWithPhasesAndDeltas) {
    in.feedTouchDown(1, {100, 100});
    in.feedTouchDown(2, {200, 200});
    run(1);
    EXPECT_EQ(touches(), "1:began(0) 2:began(0) ");
    in.feedTouchMove(2, {230, 200});
    in.feedTouchMove(2, {250, 200});
    run(1);
    // Two moves in one frame add up: 200 to 230 to 250 is reported as a single move of 50.
    EXPECT_EQ(touches(), "1:still(0) 2:moved(50) ");
    EXPECT_EQ(state(), "-H- 100,100") << "the second finger does not steer";
    in.feedTouchCancel(1, {100, 100});
    run(1);
    EXPECT_EQ(touches(), "1:canceled(0) 2:still(0) ");
    // For the pointer, a cancelled touch counts as a release at its last position.
    EXPECT_EQ(state(), "--U 100,100");
    in.feedTouchMove(2, {260, 200});
    run(1);
    // The cancelled finger has left the list after one frame. Finger 2 measures from where it was
    // last seen, 260 - 250 = 10, and does not inherit the pointer.
    EXPECT_EQ(touches(), "2:moved(10) ");
    EXPECT_EQ(state(), "--- 100,100");
}

TEST_F(Frames, MouseAndFingerDoNotFightOverThePointer) {
    in.feedTouchDown(1, {10, 10});
    // Fed after the touch, as the order decides who owns the pointer until its own release.
    in.feedPointerDown({90, 90});  // ignored: the finger holds the pointer
    in.feedPointerMove({80, 80});
    run(1);
    EXPECT_EQ(state(), "DH- 10,10");
    in.feedPointerUp({80, 80});  // not the owner: no release
    run(1);
    EXPECT_EQ(state(), "-H- 10,10");
    in.feedTouchUp(1, {12, 12});
    run(1);
    EXPECT_EQ(state(), "--U 12,12");
    // Other mouse buttons have their own edges.
    in.feedPointerDown({1, 1}, 1);
    in.feedPointerUp({1, 1}, 1);
    run(1);
    // Press and release were fed together, so button 1 follows the same rule as button 0: pressed
    // in this frame, released in the next.
    EXPECT_TRUE(in.getMouseButtonDown(1));
    EXPECT_FALSE(in.getMouseButtonDown(0));
    run(1);
    EXPECT_TRUE(in.getMouseButtonUp(1));
    EXPECT_FALSE(in.getMouseButton(1));
}

TEST_F(Frames, KeysAndTextKeepOneChangeAFrame) {
    in.feedKey(32, true);
    in.feedKey(32, false);
    in.feedText("ab");
    in.feedText("ç");
    run(1);
    EXPECT_TRUE(in.getKeyDown(32));
    // The release was fed in the same frame but waits for the next one, so a short key tap is
    // still seen as held once.
    EXPECT_TRUE(in.getKey(32));
    // Texts fed in one frame are joined in the order of feeding.
    EXPECT_EQ(in.inputString(), "abç");
    run(1);
    EXPECT_TRUE(in.getKeyUp(32));
    EXPECT_FALSE(in.getKey(32));
    EXPECT_EQ(in.inputString(), "");
    // A release shows an edge only if the key was down, so this one changes nothing.
    in.feedKey(32, false);  // a release never pressed
    run(1);
    EXPECT_FALSE(in.getKeyUp(32));
}

TEST_F(Frames, GameCodeFeedingDuringAFrameShowsNextFrame) {
    struct Bot : Component {
        Input* in = nullptr;
        int updates = 0;
        void update() override {
            // By the time update() runs, the frame's input is already settled, so what is read
            // stays the same for the whole frame and the press appears in frame 2.
            if (++updates == 1) in->feedPointerDown({42, 24});
        }
    };
    Object* o = world.createObject("bot");
    o->addComponent<Bot>()->in = &in;
    EXPECT_EQ(run(3), (std::vector<std::string>{"--- 0,0", "DH- 42,24", "-H- 42,24"}));
}

TEST_F(Frames, BadInputIsLoggedWithASafeDefault) {
    LogCapture log;
    Touch none = in.getTouch(3);
    EXPECT_EQ(none.fingerId, -1);
    EXPECT_EQ(none.phase, TouchPhase::Canceled);
    in.getTouch(-1);
    // Two bad indexes, 3 and -1, leave a single message, so a game asking every frame does not
    // flood the log.
    EXPECT_EQ(log.count("getTouch"), 1);
    in.feedPointerDown({1, 1}, 7);
    EXPECT_TRUE(log.contains("mouse button 7"));
    EXPECT_FALSE(in.getMouseButton(7));
    in.setScreenSize({0, 100});
    in.setScreenSize({NAN, 100});
    // Both sizes were refused, one for its zero and one for NaN, and the default of 720 by 1280
    // still holds.
    EXPECT_EQ(in.screenSize(), (Vec2{720, 1280}));
    in.setScreenSize({1080, 1920});
    EXPECT_EQ(in.screenSize(), (Vec2{1080, 1920}));
    // The logging parse keeps the good entries around a bad one.
    PointerScript s = PointerScript::parse("1 down 1 1; 2 hop 3 3; 3 touchdown x 1 1; 4 up 1 1");
    // Entry 2 has an unknown action and entry 3 a finger id that is no number. Entries 1 and 4 are
    // kept and two skips are logged.
    EXPECT_EQ(s.events().size(), 2u);
    EXPECT_EQ(log.count("skipped"), 2);
    std::string error;
    PointerScript t;
    // This form returns false and quotes the bad entry instead of logging it, but still hands back
    // the good ones. The word nan is refused although common number parsers accept it.
    EXPECT_FALSE(PointerScript::parse("1 down 1 1; 2 down nan 1", t, error));
    EXPECT_NE(error.find("2 down nan 1"), std::string::npos);
    EXPECT_EQ(t.events().size(), 1u);
}

}  // namespace
