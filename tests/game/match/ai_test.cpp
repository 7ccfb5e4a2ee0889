// Computer steering on the real scene: its timers, rests, look-around, chases and hole avoidance.
#include <cmath>

#include "MatchFixture.h"
#include "engine/physics/Physics2D.h"

namespace {

// Drives computer heroes on the real match scene by setting their state, heading, timers and crowd
// sizes by hand, then running their steering and reading back the same fields. Most tests make one
// call of MoveAutoAI, so a result comes from that one decision and not from a run of frames. Two
// timers that count upwards decide what happens: a negative _changeDirTime makes a new heading
// due, a negative _checkAimTime a look-around, and small positive values keep either from
// happening. Tests that loop over cases rebuild the scene with TearDown and SetUp, so no crowd,
// position or timer carries over.
struct Ai : MatchFixture {
    // A step adds one frame to both timers even when it has just reset them, so a fresh timer
    // reads dt() afterwards and not 0.
    float dt() const { return world->deltaTime(); }
    // Play has begun but no computer hero has taken a step of its own yet.
    void play(int aiCount, int holes = 0) {
        start({.aiCount = aiCount, .showHoleCount = holes});
        untilPlay();
    }
    // Brings a crowd to exactly n from either side, since the starting size may be above or below
    // what a case wants.
    static void setCount(Hero* h, int n) {
        if (h->SoldierCount() < n) h->CreateSoldier(n - h->SoldierCount(), "");
        while (h->SoldierCount() > n) {
            // The pointer is taken before the removal because the soldier still has to play its
            // death after it has left the crowd.
            Soldier* s = h->_soldiers.back().get();
            h->RemoveSoldier(s);
            s->PlayBeKilledAnim();
        }
    }
    // Due for a look-around only: the heading timer is mid-period.
    static void lookAroundNext(Hero* h) {
        h->_aiState = AIState::Free;
        // Straight up at half length: the tests put the other party on the x axis, so a flight or
        // chase shows as x near -1 or 1, and a kept heading is easy to tell from both.
        h->_aiMoveDir = {0, 0.5f, 0};
        h->_changeDirTime = 0.5f;
        h->_checkAimTime = -1;
    }
    static void place(Hero* h, float x, float y) { h->trans->setPosition({x, y, 0.01f * y}); }
};

TEST_F(Ai, NothingRunsBeforePlayAndTheFirstFrameOfPlayPicksAHeading) {
    start({.aiCount = 2, .showHoleCount = 0});
    frames(1);
    // Taken before the wait for play, so a hero that moved during the countdown would be caught.
    std::vector<engine::Vec3> before;
    for (int k = 0; k < 2; ++k) before.push_back(ai(k)->trans->position());
    untilPlay();  // PlayGame ran at the end of this frame's updates
    for (int k = 0; k < 2; ++k) {
        Hero* h = ai(k);
        EXPECT_EQ(h->_changeDirTime, -1.f) << k;
        EXPECT_EQ(h->_checkAimTime, -1.f) << k;
        EXPECT_EQ(h->_aiMoveDir, (engine::Vec3{})) << k;
        EXPECT_EQ(h->trans->position(), before[static_cast<size_t>(k)]) << k << ": stands until play";
    }
    // Both timers stand at -1, so the first step of play owes a heading change and a look-around
    // together.
    frames(1);
    for (int k = 0; k < 2; ++k) {
        Hero* h = ai(k);
        EXPECT_GE(h->_changeDirTime, 0.f) << k << ": the heading changed at once";
        // A rest skips the look-around and so leaves its timer alone, which is why only the other
        // states are checked.
        if (h->_aiState != AIState::Rest) {
            EXPECT_FLOAT_EQ(h->_checkAimTime, dt()) << k << ": and it looked around";
        }
    }
}

TEST_F(Ai, RestsOnlyWithoutAZoneAndInsideOneHeadingsNeverLeadOutward) {
    struct Case {
        float circle;
        bool rests;
    };
    // A radius of -1 means no zone; 20 is a zone that holds the hero, about 7.07 from the centre
    // at (5, 5).
    const Case cases[] = {{-1, true}, {20, false}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        play(1);
        GameSceneMgr::Circle = c.circle;
        Hero* h = ai(0);
        int rests = 0, turnedHome = 0;
        for (int i = 0; i < 400; ++i) {
            // Put back on every pass, or its own steps would add up and change the direction that
            // counts as outward.
            place(h, 5, 5);
            h->_aiState = AIState::Free;
            h->_aiMoveDir = {1, 0, 0};
            h->_changeDirTime = -1;
            h->_checkAimTime = 0.1f;
            h->MoveAutoAI();
            engine::Vec3 d = h->_aiMoveDir;
            EXPECT_EQ(d.z, 0.f);
            if (h->_aiState == AIState::Rest) {
                ++rests;
                EXPECT_FLOAT_EQ(d.x, 0.01f) << "a rest keeps the heading at a hundredth";
                EXPECT_FLOAT_EQ(h->_changeDirTime, 1.f + dt()) << "and lasts half a period";
                continue;
            }
            EXPECT_EQ(h->_aiState, AIState::Free);
            EXPECT_LE(d.magnitude(), 1.0001f);
            if (c.circle > 0) {
                // The dot product with the position (5, 5): a heading of (0.5, -0.2) would give
                // 1.5 and fail, since it gains distance from the centre.
                EXPECT_LE(d.x * 5 + d.y * 5, 0.f) << "never away from the centre inside a zone";
                // A wandering heading is usually shorter than one, so full length marks a heading
                // that was turned towards the centre.
                if (std::fabs(d.magnitude() - 1) < 1e-3f) ++turnedHome;
            }
        }
        if (c.rests) {
            // One in seven of 400 changes is about 57, and the wide bounds leave room for chance.
            EXPECT_GT(rests, 20) << "about one heading change in seven rests";
            EXPECT_LT(rests, 110);
        } else {
            EXPECT_EQ(rests, 0);
            EXPECT_GT(turnedHome, 100) << "outward headings turn to the centre, at full speed";
        }
    }
}

TEST_F(Ai, TheLookAroundFleesOrChasesByCrowdSize) {
    struct Case {
        const char* what;
        int mine, theirs;
        bool otherIsAi;
        bool otherMoving;
        bool sameHalfPlane;
        AIState want;
    };
    const Case cases[] = {
        {"a bigger player: escape", 3, 10, false, false, true, AIState::Escape},
        {"a smaller player: chase", 10, 3, false, true, false, AIState::Chase},
        {"an equal player standing, same way: chase", 10, 10, false, false, true, AIState::Chase},
        {"an equal player moving: nothing", 10, 10, false, true, true, AIState::Free},
        {"an equal player standing, other way: nothing", 10, 10, false, false, false, AIState::Free},
        {"a smaller computer hero: escape all the same", 10, 3, true, false, true, AIState::Escape},
        {"a bigger computer hero: escape", 3, 10, true, false, true, AIState::Escape},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        play(2);
        Hero* self = ai(0);
        Hero* other = c.otherIsAi ? ai(1) : me();
        Hero* bystander = c.otherIsAi ? me() : ai(1);
        setCount(self, c.mine);
        setCount(other, c.theirs);
        place(self, 0, 0);
        place(other, 4, 0);
        // About 21 units off, so that only the other hero is in reach.
        place(bystander, -15, 15);
        // With this heading, (0.5, 1) gives a dot product of 0.7, the same half-plane, and (-1,
        // -0.5) gives -1.1, the opposite one.
        self->_dir = {1, 0.2f, 0};
        other->_dir = c.sameHalfPlane ? engine::Vec3{0.5f, 1, 0} : engine::Vec3{-1, -0.5f, 0};
        other->_isMoving = c.otherMoving;
        lookAroundNext(self);
        self->MoveAutoAI();
        EXPECT_EQ(self->_aiState, c.want) << c.what;
        EXPECT_FLOAT_EQ(self->_checkAimTime, dt()) << c.what;
        switch (c.want) {
            case AIState::Escape:
                EXPECT_NEAR(self->_aiMoveDir.x, -1, 1e-4) << c.what;
                // Fleeing and chasing restart the heading timer too, so the new heading is not
                // replaced straight away.
                EXPECT_FLOAT_EQ(self->_changeDirTime, dt()) << c.what;
                break;
            case AIState::Chase:
                EXPECT_NEAR(self->_aiMoveDir.x, 1, 1e-4) << c.what;
                EXPECT_EQ(self->_chaseHero.get(), other) << c.what;
                EXPECT_FLOAT_EQ(self->_changeDirTime, dt()) << c.what;
                break;
            default:
                EXPECT_EQ(self->_aiMoveDir, (engine::Vec3{0, 0.5f, 0})) << c.what << ": heading kept";
                EXPECT_FLOAT_EQ(self->_changeDirTime, 0.5f + dt()) << c.what;
        }
    }
}

TEST_F(Ai, AChaseHoldsItsHeadingAndEndsBeyondTenUnitsOrAfterThreeSeconds) {
    struct Case {
        float distance, chasedFor;
        bool goesOn;
    };
    // Each limit is tried just inside and just outside while the other value stays well within its
    // own limit.
    const Case cases[] = {{9.9f, 0.1f, true}, {10.1f, 0.1f, false}, {4, 2.99f, true}, {4, 3.01f, false}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        play(1);
        Hero* self = ai(0);
        setCount(self, 10);
        setCount(me(), 3);
        place(self, 0, 0);
        place(me(), 4, 0);
        lookAroundNext(self);
        self->MoveAutoAI();
        ASSERT_EQ(self->_aiState, AIState::Chase);
        // The step that began the chase also moved the hero, so it goes back to the origin to make
        // the distance exact.
        place(self, 0, 0);
        place(me(), 0, c.distance);  // the player has run off sideways
        // The heading timer restarts with the chase, so it also serves as the chase's clock.
        self->_changeDirTime = c.chasedFor;
        // While the chase goes on, a due look-around is skipped; once it ends, one would find the
        // same smaller player and chase again, so none is due then.
        self->_checkAimTime = c.goesOn ? -1.f : 0.1f;
        self->MoveAutoAI();
        if (c.goesOn) {
            EXPECT_EQ(self->_aiState, AIState::Chase) << c.distance << " " << c.chasedFor;
            EXPECT_NEAR(self->_aiMoveDir.x, 1, 1e-4) << "the heading set when the chase began";
            EXPECT_FLOAT_EQ(self->_changeDirTime, c.chasedFor + dt());
            EXPECT_FLOAT_EQ(self->_checkAimTime, -1 + dt()) << "no look-around during a chase";
        } else {
            EXPECT_NE(self->_aiState, AIState::Chase) << c.distance << " " << c.chasedFor;
            // Only the 3.01 s case is past the heading period; the chase broken off by distance
            // has a timer of 0.1 and owes no new heading.
            if (c.chasedFor > self->changeDirTime) {
                EXPECT_LT(self->_changeDirTime, self->changeDirTime) << "a due heading change follows at once";
            }
        }
    }
}

TEST_F(Ai, TheHeadingsLengthIsTheSpeedFactor) {
    play(1);
    Hero* self = ai(0);
    place(self, 0, 0);
    self->_aiState = AIState::Free;
    // A 3-4-5 triangle scaled down: the length is 0.5, so the step from the origin must be half of
    // a full-speed one.
    self->_aiMoveDir = {0.3f, 0.4f, 0};
    self->_changeDirTime = 0.5f;
    self->_checkAimTime = 0.1f;
    self->MoveAutoAI();
    EXPECT_NEAR(self->trans->position().xy().magnitude(), 0.5f * self->moveSpeed * dt(), 1e-6) << "half speed";
}

TEST_F(Ai, ARestingHeroCrawlsLooksNowhereAndCountsAsStanding) {
    play(1);
    Hero* self = ai(0);
    setCount(self, 3);
    setCount(me(), 10);
    place(self, 0, 0);
    place(me(), 4, 0);  // a bigger crowd in reach, which a look-around would flee
    self->_aiState = AIState::Rest;
    self->_aiMoveDir = {0.01f, 0, 0};
    // Thirty frames bring this to 1.5, still short of the two-second period, so the rest cannot
    // end during the loop.
    self->_changeDirTime = 1;
    self->_checkAimTime = -1;
    // Its own step alone, so no fight between the crowds can take it out of play meanwhile.
    for (int i = 0; i < 30; ++i) self->_Update();
    EXPECT_EQ(self->_aiState, AIState::Rest);
    // The heading's hundredth applied to the walking speed; 30 frames cover 0.025 units.
    EXPECT_NEAR(self->trans->position().x, 30 * 0.05f / 60, 1e-5) << "0.05 units a second";
    EXPECT_FALSE(self->IsMoving());
}

TEST_F(Ai, ACardIsHeadedForUnlessTheWayLeadsIntoAHole) {
    struct Case {
        bool holeAhead;
        AIState want;
        float wantX;
    };
    // Starting from Escape tells the two outcomes apart: a clear way leaves the state alone, while
    // a hole ahead sets it to Free and turns the heading right round, from x = 1 to x = -1.
    const Case cases[] = {{false, AIState::Escape, 1}, {true, AIState::Free, -1}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        play(1, 1);
        Hero* self = ai(0);
        place(self, 0, 0);
        place(me(), -15, 15);
        // The open hole two seconds ahead on the way to the card (its left circle at (10.5, 0)), or far off.
        mgr()->Holes()[0]->transform().parent()->setPosition(c.holeAhead ? engine::Vec3{11, 0, 0}
                                                                         : engine::Vec3{-12, -15, 0});
        // This card is not in the manager's list, so the hero can find it only through its layer
        // and collider.
        engine::Object* card = world->createObject("card");
        card->setLayer(world->service<engine::Physics2D>().nameToLayer("pk"));
        card->addComponent<engine::CircleCollider2D>()->setRadius(0.5f);
        card->transform().setPosition({3, 0, 0});
        lookAroundNext(self);
        self->_aiState = AIState::Escape;  // going for a card leaves the state as it was
        self->MoveAutoAI();
        EXPECT_EQ(self->_aiState, c.want) << c.holeAhead;
        EXPECT_NEAR(self->_aiMoveDir.x, c.wantX, 1e-3) << c.holeAhead;
        EXPECT_NEAR(self->_aiMoveDir.y, 0, 1e-3) << c.holeAhead;
    }
}

}  // namespace
