// Lifecycle order, references, destruction and activation of scene objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Points at the running fixture's log. It is null outside a test body's lifetime, and note() then
// records nothing.
std::vector<std::string>* g_log = nullptr;

// Writes one "id:hook" entry for each hook the world calls on it, so a test can compare a whole
// call sequence as a list of strings.
struct Probe : Component {
    std::string id;
    // Runs inside update(), after the "update" entry is written, so whatever it triggers shows up
    // later in the log.
    std::function<void(Probe&)> onUpdate;
    explicit Probe(std::string i = "p") : id(std::move(i)) {}
    void note(const char* what) { if (g_log) g_log->push_back(id + ":" + what); }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override {
        note("update");
        if (onUpdate) onUpdate(*this);
    }
    void fixedUpdate() override { note("fixed"); }
    void lateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
};

// Overrides a single hook. The phase mask worked out from this type must therefore hold the update
// bit and no other.
struct OnlyUpdate : Component {
    int updates = 0;
    void update() override { ++updates; }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_log = &log; }
    // Runs before the fixture's members are destroyed, so hooks called while the world is torn
    // down find a null pointer and leave the log alone.
    void TearDown() override { g_log = nullptr; }
    std::vector<std::string> log;
    // Declared after log and so destroyed before it. Keep this order: components in the world may
    // still reach the log through g_log.
    World world;
};

TEST_F(LifecycleTest, CallsArriveInOrderAcrossTheFirstFrames) {
    auto* o = world.createObject("a");
    o->addComponent<Probe>("a");
    // Attaching calls awake and enable at once, without a step. Only start waits for the frame.
    EXPECT_EQ(log, (std::vector<std::string>{"a:awake", "a:enable"}));
    // Emptying the log between steps lets each comparison name exactly the calls of one step.
    log.clear();
    world.step(1.f / 60);  // no fixed step is due yet at 1/60 s
    EXPECT_EQ(log, (std::vector<std::string>{"a:start", "a:update", "a:late"}));
    log.clear();
    world.step(1.f / 60);  // 2/60 s passes 0.02 s: one fixed step, before the update
    EXPECT_EQ(log, (std::vector<std::string>{"a:fixed", "a:update", "a:late"}));
    log.clear();
    world.destroy(o);
    // Destruction is immediate too: disable comes before destroy, and no step is needed to see
    // either.
    EXPECT_EQ(log, (std::vector<std::string>{"a:disable", "a:destroy"}));
}

TEST_F(LifecycleTest, ObjectMadeMidFrameStartsBeforeItsFirstUpdate) {
    auto* spawner = world.createObject("spawner")->addComponent<Probe>("s");
    bool made = false;
    // The callback holds made by reference and stays on the component, so the world must not be
    // stepped once this function has returned.
    spawner->onUpdate = [&](Probe& self) {
        // update() comes every frame. Without this guard the second step would create another b.
        if (made) return;
        made = true;
        self.world().createObject("b")->addComponent<Probe>("b");
    };
    world.step(1.f / 60);
    // b is awake and enabled at once; its start comes before lateUpdate of this frame, and it
    // joins the updates from the next frame.
    EXPECT_EQ(log, (std::vector<std::string>{"s:awake", "s:enable", "s:start", "s:update", "b:awake", "b:enable",
                                             "b:start", "s:late", "b:late"}));
    log.clear();
    world.step(1.f / 60);
    // Elapsed time is now 2/60 s, past the 0.02 s fixed step, so a fixed call opens the frame.
    EXPECT_EQ(log[0], "s:fixed");
    EXPECT_NE(std::find(log.begin(), log.end(), "b:update"), log.end());
}

TEST_F(LifecycleTest, ReferenceReadsGoneRightAfterImmediateDestroy) {
    auto* o = world.createObject("x");
    auto* p = o->addComponent<Probe>();
    Ref<Object> ro(o);
    Ref<Probe> rp(p);
    // A reference to a derived component converts to one of its base type and still tracks the
    // same component, as the checks below show for both equality and loss.
    Ref<Component> rc(rp);
    EXPECT_TRUE(ro);
    EXPECT_TRUE(rc == rp);
    world.destroy(o);
    EXPECT_TRUE(ro.gone());
    EXPECT_TRUE(rp.gone());
    EXPECT_TRUE(rc.gone());
    // Much like NaN, a gone reference is unequal even to itself. Code that looks for a stored
    // reference by comparison will not find it once its target is destroyed.
    EXPECT_FALSE(ro == ro) << "a gone reference equals nothing but null";
    EXPECT_TRUE(ro == nullptr);
    // Lets a frame end, so that the destroyed object's storage can be given up before the next
    // object is made.
    world.step(1.f / 60);
    // The slot may be reused; the old reference must not come back to life.
    auto* again = world.createObject("y");
    EXPECT_TRUE(ro.gone());
    EXPECT_FALSE(Ref<Object>(again) == ro);
}

TEST_F(LifecycleTest, DestroyTakesChildrenAndDelayedDestroyWaits) {
    auto* parent = world.createObject("parent");
    auto* child = world.createObject("child", &parent->transform());
    auto* grandchild = world.createObject("grandchild", &child->transform());
    Ref<Object> rc(child), rg(grandchild);
    // A path is looked up relative to the transform it is called on, one child name per segment,
    // so "parent" itself is not part of it.
    EXPECT_EQ(parent->transform().find("child/grandchild"), &grandchild->transform());
    world.destroy(parent);
    // No step has run since destroy(), so the whole subtree must read as gone straight away, not
    // at the end of the frame.
    EXPECT_TRUE(rc.gone());
    EXPECT_TRUE(rg.gone());

    auto* later = world.createObject("later");
    Ref<Object> rl(later);
    world.destroy(later, 0.5f);
    // 29 steps make 29/60 s, about 0.483 s, which is short of the 0.5 s delay. The next step
    // reaches 30/60 s and the object goes.
    for (int i = 0; i < 29; ++i) world.step(1.f / 60);
    EXPECT_TRUE(rl);
    world.step(1.f / 60);
    EXPECT_TRUE(rl.gone());
}

TEST_F(LifecycleTest, DestroyingOneselfDuringUpdateIsSafe) {
    auto* p = world.createObject("self")->addComponent<Probe>("self");
    // The component's own update() is still on the stack when its object is destroyed, so the
    // memory has to outlive this call even though the reference is already gone.
    p->onUpdate = [](Probe& me) { me.world().destroy(&me.object()); };
    Ref<Probe> r(p);
    world.step(1.f / 60);
    EXPECT_TRUE(r.gone());
    world.step(1.f / 60);  // freed at the frame's end; no further calls
    EXPECT_EQ(std::count(log.begin(), log.end(), "self:update"), 1);
}

TEST_F(LifecycleTest, DeactivationDisablesTheSubtreeAndReactivationDoesNotStartAgain) {
    auto* parent = world.createObject("parent");
    auto* child = world.createObject("child", &parent->transform());
    child->addComponent<Probe>("c");
    // Uses up the single start call, so that a start logged later could come only from the
    // reactivation.
    world.step(1.f / 60);
    log.clear();
    parent->setActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // Switching off the parent reaches the child's component inside setActive() itself, before any
    // step.
    EXPECT_EQ(log, (std::vector<std::string>{"c:disable"}));
    world.step(1.f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"c:disable"})) << "no updates while inactive";
    log.clear();
    parent->setActive(true);
    // A wrongly repeated start would be issued by a step, so one has to run before the count of
    // zero below means anything.
    world.step(1.f / 60);
    EXPECT_EQ(log.front(), "c:enable");
    EXPECT_EQ(std::count(log.begin(), log.end(), "c:start"), 0);
}

TEST_F(LifecycleTest, TemplatesDeferAwakeUntilBuiltAndCopiesAreIndependent) {
    struct Tuned : Component {
        int value = 0;
        // Keeps what value was when awake() ran. The -1 would remain if awake() were never called.
        int seenAtAwake = -1;
        void awake() override { seenAtAwake = value; }
    };
    world.registerTemplate("Game/Thing", [](World& w) {
        auto* o = w.createObject("Thing");
        // On a plain object awake() runs inside addComponent() and would see 0. Seeing 7 proves
        // that instantiate() holds it back until the builder has set its data.
        o->addComponent<Tuned>()->value = 7;  // scene data set after attaching
        w.createObject("Child", &o->transform());
        return o;
    });
    auto* a = world.instantiate("Game/Thing");
    auto* b = world.instantiate("Game/Thing");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name(), "Thing(Clone)");
    EXPECT_EQ(a->getComponent<Tuned>()->seenAtAwake, 7);
    // Changes both a component field and a child's name in the first copy. The second must keep 7
    // and "Child", which shows that no state is shared between them.
    a->getComponent<Tuned>()->value = 1;
    a->transform().find("Child")->object().setName("Renamed");
    EXPECT_EQ(b->getComponent<Tuned>()->value, 7);
    EXPECT_NE(b->transform().find("Child"), nullptr);
    LogCapture logs;
    // An unknown template gives null and a log line naming the key, so callers have to check the
    // result.
    EXPECT_EQ(world.instantiate("Game/Missing"), nullptr);
    EXPECT_TRUE(logs.contains("Game/Missing"));
}

TEST(WorldPhases, ComponentsWithoutHooksAreNotCalled) {
    World world;
    auto* o = world.createObject("o");
    auto* u = o->addComponent<OnlyUpdate>();
    for (int i = 0; i < 3; ++i) world.step(1.f / 60);
    EXPECT_EQ(u->updates, 3);
    // Checked at compile time: the hooks inherited unchanged from Component add nothing to the
    // mask.
    static_assert(componentPhasesOf<OnlyUpdate>() == kPhaseUpdate);
}

// The update order is the order components were switched on; what leaves (switched off,
// destroyed) drops out without reordering the rest, and what comes back joins at the end. The
// same holds for the world's object list, whichever place the gaps are at.
TEST(WorldPhases, LeavingAndReturningKeepTheOrderOfTheRest) {
    World world;
    std::string order;
    // Appends its letter to one shared string, so a frame's update order can be read as a word.
    struct Tracer : Component {
        std::string* out = nullptr;
        char id = '?';
        void update() override { *out += id; }
    };
    std::vector<Object*> objects;
    for (char id : std::string("abcdefgh")) {
        Object* o = world.createObject(std::string(1, id));
        auto* t = o->addComponent<Tracer>();
        t->out = &order;
        t->id = id;
        objects.push_back(o);
    }
    // Runs one frame and returns only that frame's letters, since the string is cleared first.
    auto frame = [&] {
        order.clear();
        world.step(1.f / 60);
        return order;
    };
    // Lists objects in the world's own order, whether or not they are active. Switching one off
    // removes it from frame() but not from here.
    auto names = [&] {
        std::string n;
        for (Object* o : world.allObjects()) n += o->name();
        return n;
    };
    EXPECT_EQ(frame(), "abcdefgh");
    objects[6]->setActive(false);  // the gap furthest back first, then one before it
    objects[1]->setActive(false);
    EXPECT_EQ(frame(), "acdefh");
    // b returns behind h, giving acdefhb. d goes off and on before a step runs, so it does not
    // move to the end.
    objects[1]->setActive(true);
    objects[3]->setActive(false);
    objects[3]->setActive(true);   // off and on within one frame keeps its place
    EXPECT_EQ(frame(), "acdefhb");
    // Repeated without changes: tidying up the gaps after the previous frame must not shift
    // anything.
    EXPECT_EQ(frame(), "acdefhb");
    world.destroy(objects[7]);
    world.destroy(objects[2]);
    // Disables the component alone. With h and c destroyed and e disabled, acdefhb becomes adfb,
    // while e stays in the object list.
    objects[4]->getComponent<Tracer>()->setEnabled(false);
    EXPECT_EQ(frame(), "adfb");
    EXPECT_EQ(names(), "abdefg");
    // g rejoins first and e second, so they follow b in that order. Destroying a then leaves
    // dfbge.
    objects[6]->setActive(true);
    objects[4]->getComponent<Tracer>()->setEnabled(true);
    world.destroy(objects[0]);
    EXPECT_EQ(frame(), "dfbge");
    EXPECT_EQ(names(), "bdefg");
    // Lookup by name must still reach the right object after entries ahead of it have left the
    // list.
    EXPECT_EQ(world.find("g"), objects[6]);
}

// Name keys stand in for names in hot loops: equal exactly when the names are, across renames.
TEST(ObjectNames, KeysAreEqualExactlyWhenTheNamesAre) {
    World world;
    Object* a = world.createObject("Hero1");
    Object* b = world.createObject("Hero2");
    Object* c = world.createObject("Hero1");
    EXPECT_EQ(a->nameKey(), c->nameKey());
    EXPECT_NE(a->nameKey(), b->nameKey());
    c->setName("Hero2");
    EXPECT_EQ(c->nameKey(), b->nameKey());
    EXPECT_NE(c->nameKey(), a->nameKey());
    // The explicit length of 7 takes in the NUL and the x. Without it the string would end at
    // "Hero1" and the key would equal a's.
    b->setName(std::string("Hero1\0x", 7));  // a name is every byte of it
    EXPECT_NE(b->nameKey(), a->nameKey());
    EXPECT_NE(b->nameKey(), c->nameKey());
}

TEST(TransformTest, WorldAndLocalFollowTheParent) {
    World world;
    auto* parent = world.createObject("p");
    auto* child = world.createObject("c", &parent->transform());
    parent->transform().setLocalPosition({10, 0, 1});
    parent->transform().setLocalScale({-2, 2, 1});
    child->transform().setLocalPosition({1, 1, 0});
    // World position is parent position plus scale times local: x is 10 + (-2)(1) = 8, y is 0 +
    // 2·1 = 2, z is 1 + 1·0 = 1.
    Vec3 p = child->transform().position();
    EXPECT_FLOAT_EQ(p.x, 8);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_FLOAT_EQ(p.z, 1);
    child->transform().setPosition({0, 0, 0});
    // Setting a world position solves back for the local one through the negative scale: (0 - 10)
    // / -2 = 5.
    EXPECT_FLOAT_EQ(child->transform().localPosition().x, 5);
    uint32_t before = child->transform().changeCount();
    parent->transform().setLocalPosition({0, 0, 0});
    EXPECT_GT(child->transform().changeCount(), before) << "a parent's move counts as the child's";
    // Re-parenting keeps the world position.
    auto* other = world.createObject("o");
    other->transform().setLocalPosition({3, 3, 0});
    // Taken after the parent's move, so x is -2·5 = -10. Under the new, unscaled parent at x = 3,
    // the local x has to become -13 to keep it.
    Vec3 w = child->transform().position();
    child->transform().setParent(&other->transform());
    EXPECT_NEAR(child->transform().position().x, w.x, 1e-5);
    EXPECT_NEAR(child->transform().position().y, w.y, 1e-5);
    // Re-parenting must update both ends: the new parent lists the child and the old one no longer
    // counts it.
    EXPECT_EQ(other->transform().child(0), &child->transform());
    EXPECT_EQ(parent->transform().childCount(), 0);
}

TEST(TransformTest, SiblingOrderCanBeChanged) {
    World world;
    auto* root = world.createObject("root");
    for (const char* n : {"a", "b", "c"}) world.createObject(n, &root->transform());
    root->transform().find("c")->setAsFirstSibling();
    std::string order;
    for (auto* c : root->transform().children()) order += c->object().name();
    // Only c moves. a and b keep their order relative to each other.
    EXPECT_EQ(order, "cab");
}

}  // namespace
