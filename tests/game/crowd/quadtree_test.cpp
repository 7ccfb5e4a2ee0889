// The quad tree: its structure, where objects land, searches, moves and clearing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "game/crowd/BaseGameObj.h"
#include "game/crowd/QuardTree.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

using engine::Rect;
using engine::Vec3;

namespace {

// Checks how a rectangle is split into nested quarters, which leaf an object is filed under, and
// what a rectangle search returns. World positions are centred on the origin while node rectangles
// start at (0, 0), so lookups shift by half the tree's size: 18 each way for a 36 x 36 tree. The
// tree is one shared instance that outlives each test, so every test starts by calling Init, which
// rebuilds it and releases the objects it held. Objects belong to the fixture's world and carry a
// pointer to their leaf, which must agree with that leaf's list.
struct QuardTreeTest : ::testing::Test {
    engine::World world;
    QuardTree& tree = QuardTree::GetInstance();

    BaseGameObj* Make(float x, float y, std::string name = "obj") {
        engine::Object* o = world.createObject(std::move(name));
        o->transform().setPosition({x, y, 0});
        return o->addComponent<BaseGameObj>();
    }
    // Returns a copy, because the tree reuses one result list and the next search would change it
    // under the caller.
    std::vector<BaseGameObj*> Found(Rect r) { return tree.Search(r); }
};

// "4-1-1": the quarter taken at each level from the root down to `node`.
std::string PathOf(const GridNode* node) {
    // Climbs through the parent links and puts each quarter's number in front, so the root's
    // choice ends up first. The root itself gives an empty string.
    std::string path;
    for (; node && node->parentNode; node = node->parentNode) {
        const GridNode* p = node->parentNode;
        const int q = node == p->node1.get() ? 1 : node == p->node2.get() ? 2 : node == p->node3.get() ? 3 : 4;
        path = std::to_string(q) + (path.empty() ? "" : "-") + path;
    }
    return path;
}

// Walks depth first and checks the parent links on the way. The return type has to be void because
// a fatal assertion returns from the function it stands in; here it ends just this call, not the
// test.
void CollectLeaves(const GridNode& n, int depth, std::vector<std::pair<const GridNode*, int>>& out) {
    if (n.IsLeaf()) {
        out.push_back({&n, depth});
        return;
    }
    for (const GridNode* c : {n.node1.get(), n.node2.get(), n.node3.get(), n.node4.get()}) {
        ASSERT_NE(c, nullptr) << "an inner node has all four quarters";
        EXPECT_EQ(c->parentNode, &n);
        CollectLeaves(*c, depth + 1, out);
    }
}

TEST_F(QuardTreeTest, InitBuildsEveryLevelDownToEqualLeaves) {
    struct Case {
        int level;
        float w, h;
        size_t leaves;
        int depth;
        float leafW, leafH;
    };
    // The depth is the level plus one, with negative levels treated as 0, and each step down
    // multiplies the leaves by four. Level 2 gives depth 3, so 4 x 4 x 4 = 64 leaves, each 36 / 8
    // = 4.5 wide.
    const Case cases[] = {
        {0, 36, 36, 4, 1, 18, 18},
        {2, 36, 36, 64, 3, 4.5f, 4.5f},
        {1, 8, 4, 16, 2, 2, 1},
        {-3, 10, 10, 4, 1, 5, 5},  // the root is always split
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        tree.Init(c.level, c.w, c.h);
        EXPECT_EQ(QuardTree::width, c.w);
        EXPECT_EQ(QuardTree::height, c.h);
        EXPECT_EQ(tree.rootNode()->rect, (Rect{0, 0, c.w, c.h}));
        EXPECT_EQ(tree.rootNode()->parentNode, nullptr);
        std::vector<std::pair<const GridNode*, int>> leaves;
        CollectLeaves(*tree.rootNode(), 0, leaves);
        ASSERT_EQ(leaves.size(), c.leaves);
        // Equal leaves whose areas add up to the whole area show that no part of the rectangle was
        // lost in splitting.
        float area = 0;
        for (auto [leaf, depth] : leaves) {
            EXPECT_EQ(depth, c.depth);
            EXPECT_EQ(leaf->rect.width, c.leafW);
            EXPECT_EQ(leaf->rect.height, c.leafH);
            EXPECT_FALSE(leaf->baseGameObjs.has_value()) << "lists are made on first insertion only";
            area += leaf->rect.width * leaf->rect.height;
        }
        EXPECT_FLOAT_EQ(area, c.w * c.h);
    }
}

TEST_F(QuardTreeTest, QuartersAreLowerLeftLowerRightUpperLeftUpperRight) {
    tree.Init(0, 36, 36);
    const GridNode& r = *tree.rootNode();
    EXPECT_EQ(r.node1->rect, (Rect{0, 0, 18, 18}));
    EXPECT_EQ(r.node2->rect, (Rect{18, 0, 18, 18}));
    EXPECT_EQ(r.node3->rect, (Rect{0, 18, 18, 18}));
    EXPECT_EQ(r.node4->rect, (Rect{18, 18, 18, 18}));
}

TEST_F(QuardTreeTest, ObjectsLandInTheLeafHoldingTheirShiftedPosition) {
    struct Case {
        int level;
        float x, y;
        const char* leaf;  // "" when outside the tree
    };
    // To trace "2-3-2": tree (22.5, 13.4) has x past 18 and y below it, so quarter 2, which spans
    // 18 to 36 by 0 to 18. Its middle is (27, 9), giving quarter 3. The middle of that one is
    // (22.5, 13.5), so x on the edge goes right and y stays low: quarter 2.
    const Case cases[] = {
        {0, 0, 0, "4"},  // tree (18, 18): lower edges inside, upper edges outside
        {0, -0.01f, 0, "3"},
        {0, 0, -0.01f, "2"},
        {0, -0.01f, -0.01f, "1"},
        {0, -18, -18, "1"},  // the tree's own lower corner is inside
        {0, 17.99f, 17.99f, "4"},
        {0, 18, 0, ""},  // tree x = 36 is the upper edge
        {0, 0, 18, ""},
        {0, -18.01f, 0, ""},
        {0, 50, -50, ""},
        {2, 0, 0, "4-1-1"},
        {2, -18, 17.9f, "3-3-3"},
        {2, 4.5f, -4.6f, "2-3-2"},  // tree (22.5, 13.4): x on a lower edge, y just under one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
        tree.Init(c.level, 36, 36);
        BaseGameObj* o = Make(c.x, c.y);
        tree.AddObj(o);
        // An object outside the area gets no leaf, and even a search larger than the tree must not
        // report it.
        if (*c.leaf == '\0') {
            EXPECT_EQ(o->gridNode, nullptr);
            EXPECT_TRUE(Found({-100, -100, 200, 200}).empty());
        } else {
            ASSERT_NE(o->gridNode, nullptr);
            EXPECT_EQ(PathOf(o->gridNode), c.leaf);
            ASSERT_TRUE(o->gridNode->baseGameObjs.has_value());
            // The object must be the single entry in its leaf, so nothing from the previous case
            // has lingered.
            EXPECT_EQ(*o->gridNode->baseGameObjs, std::vector<BaseGameObj*>{o});
            EXPECT_TRUE(o->gridNode->CheckRectIntersect(*o));
        }
        world.destroy(&o->object());
    }
}

TEST_F(QuardTreeTest, SearchTakesWholeLeavesOverlappingAndSkipsLeavesItOnlyTouches) {
    tree.Init(0, 36, 36);
    BaseGameObj* a = Make(-9, -9);  // node1
    BaseGameObj* b = Make(9, -9);   // node2
    BaseGameObj* c = Make(-9, 9);   // node3
    BaseGameObj* d = Make(9, 9);    // node4
    BaseGameObj* d2 = Make(17, 17); // node4, added after d
    // The insertion order is deliberately not the quarter order. Results must still come back leaf
    // by leaf from node1 to node4, with insertion order kept inside a leaf, so d stands before d2.
    for (BaseGameObj* o : {d, a, c, b, d2}) tree.AddObj(o);
    using L = std::vector<BaseGameObj*>;
    struct Case {
        const char* what;
        Rect query;  // world
        L expected;
    };
    // Queries shift by 18 like positions do. The unit square at the origin becomes 18 to 19 both
    // ways and merely touches the first three leaves at (18, 18), so node4 alone answers. The
    // zero-width line sits at tree x = 18, where neither side overlaps it strictly, so it finds
    // nothing.
    const Case cases[] = {
        {"exactly the lower-left leaf", {-18, -18, 18, 18}, L{a}},
        {"touches three leaves at the centre", {0, 0, 1, 1}, L{d, d2}},
        {"straddles the centre", {-1, -1, 2, 2}, L{a, b, c, d, d2}},
        {"a far corner of a leaf: the whole leaf, not its objects", {-17.9f, 17, 0.5f, 0.5f}, L{c}},
        {"touches the tree's right edge from outside", {18, -5, 4, 10}, L{}},
        {"touches the tree's bottom edge from outside", {-5, -20, 10, 2}, L{}},
        {"a zero-width line along the centre", {0, -10, 0, 20}, L{}},
        {"everything", {-100, -100, 200, 200}, L{a, b, c, d, d2}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        EXPECT_EQ(Found(cs.query), cs.expected);
    }
}

TEST_F(QuardTreeTest, SearchListIsTheTreesOwnAndIsOverwritten) {
    tree.Init(0, 36, 36);
    BaseGameObj* a = Make(-9, -9);
    BaseGameObj* b = Make(9, 9);
    tree.AddObj(a);
    tree.AddObj(b);
    std::vector<BaseGameObj*>& first = tree.Search({-18, -18, 18, 18});
    // This has to be checked before the second search, since both references name the same list
    // and its contents are about to be replaced.
    ASSERT_EQ(first, std::vector<BaseGameObj*>{a});
    std::vector<BaseGameObj*>& second = tree.Search({0, 0, 18, 18});
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first, std::vector<BaseGameObj*>{b});
}

// Against an independent answer: the leaf of a point is found by division, and a leaf is in the
// answer when its rectangle overlaps the shifted query.
TEST_F(QuardTreeTest, SearchMatchesBruteForceOverRandomObjectsAndQueries) {
    tree.Init(2, 36, 36);
    engine::Random& rnd = world.random("quadtree-test");
    // Level 2 splits three times, so a leaf's side is 36 / 8.
    const float leaf = 4.5f;
    std::vector<BaseGameObj*> objs;
    // Positions reach 2 units beyond the area on each side, so some objects are refused by the
    // tree. They stay in the list here and the expected answer skips them by the same bounds.
    for (int i = 0; i < 300; ++i) {
        BaseGameObj* o = Make(rnd.range(-20.f, 20.f), rnd.range(-20.f, 20.f));
        tree.AddObj(o);
        objs.push_back(o);
    }
    for (int q = 0; q < 200; ++q) {
        Rect r{rnd.range(-22.f, 20.f), rnd.range(-22.f, 20.f), rnd.range(0.f, 12.f), rnd.range(0.f, 12.f)};
        if (q % 10 == 0) {  // snap some queries to leaf edges to exercise the touching rule
            r.x = std::round(r.x / leaf) * leaf;
            r.y = std::round(r.y / leaf) * leaf;
            r.width = std::round(r.width / leaf) * leaf;
        }
        // Compared as a multiset, the order of leaves does not matter, but an object reported
        // twice would still fail.
        std::multiset<BaseGameObj*> expected;
        for (BaseGameObj* o : objs) {
            Vec3 p = o->Position();
            float tx = p.x + 18, ty = p.y + 18;
            if (tx < 0 || ty < 0 || tx >= 36 || ty >= 36) continue;
            // Rounding down to a multiple of 4.5 gives the leaf's lower corner. A tree x of 13.4
            // becomes floor(2.98) * 4.5 = 9, the leaf from 9 to 13.5.
            float lx = std::floor(tx / leaf) * leaf, ly = std::floor(ty / leaf) * leaf;
            float qx = r.x + 18, qy = r.y + 18;
            // The strict comparisons mean that a query merely sharing an edge with a leaf does not
            // take it, the rule the snapped queries aim at.
            if (lx + leaf > qx && qx + r.width > lx && ly + leaf > qy && qy + r.height > ly) expected.insert(o);
        }
        const std::vector<BaseGameObj*>& got = tree.Search(r);
        EXPECT_EQ(std::multiset<BaseGameObj*>(got.begin(), got.end()), expected) << "query " << q;
    }
}

// A leaf is chosen from the position at the time of adding or updating. Moving the transform alone
// changes nothing in the tree, so callers must follow a move with UpdateQuadTree.
TEST_F(QuardTreeTest, MovedObjectIsFoundOnlyThroughItsNewLeafAfterUpdate) {
    tree.Init(0, 36, 36);
    BaseGameObj* o = Make(-9, -9);
    tree.AddObj(o);
    GridNode* oldLeaf = o->gridNode;
    const Rect lowerLeft{-18, -18, 18, 18}, lowerRight{0, -18, 18, 18};

    // Tree x is 17, still below the dividing line at 18, so the same leaf must be kept.
    o->trans->setPosition({-1, -9, 0});  // still inside its leaf
    o->UpdateQuadTree();
    EXPECT_EQ(o->gridNode, oldLeaf);

    o->trans->setPosition({9, -9, 0});
    EXPECT_EQ(Found(lowerLeft), std::vector<BaseGameObj*>{o}) << "until the update it sits in its old leaf";
    o->UpdateQuadTree();
    EXPECT_EQ(PathOf(o->gridNode), "2");
    EXPECT_TRUE(Found(lowerLeft).empty());
    EXPECT_EQ(Found(lowerRight), std::vector<BaseGameObj*>{o});
    // The old leaf's pointer is still valid because moving objects leaves the nodes alone; its
    // list is emptied but still exists.
    EXPECT_TRUE(oldLeaf->baseGameObjs->empty());

    // Tree x is 48, past the upper edge at 36.
    o->trans->setPosition({30, 0, 0});  // out of the covered area: it leaves the tree
    o->UpdateQuadTree();
    EXPECT_EQ(o->gridNode, nullptr);
    EXPECT_TRUE(Found({-100, -100, 200, 200}).empty());
    o->trans->setPosition({9, 9, 0});
    o->UpdateQuadTree();  // not in the tree: nothing happens until it is added again
    EXPECT_EQ(o->gridNode, nullptr);
}

// Removal finds the leaf from where the object is now, not from its stored node. An object moved
// since its last update is therefore not found and stays listed until its position and its leaf
// agree again.
TEST_F(QuardTreeTest, RemoveFollowsTheCurrentPosition) {
    tree.Init(0, 36, 36);
    BaseGameObj* o = Make(-9, -9);
    BaseGameObj* other = Make(-8, -8);
    tree.AddObj(o);
    tree.AddObj(other);
    o->trans->setPosition({9, 9, 0});
    tree.RemoveObj(o);  // looks in the upper-right leaf, where o is not
    EXPECT_NE(o->gridNode, nullptr);
    EXPECT_EQ(Found({-18, -18, 18, 18}), (std::vector<BaseGameObj*>{o, other}));
    o->trans->setPosition({-9, -9, 0});
    // The object is back in its old leaf's area, so the lookup now reaches the list that holds it.
    // Its neighbour in the same leaf must stay.
    tree.RemoveObj(o);
    EXPECT_EQ(o->gridNode, nullptr);
    EXPECT_EQ(Found({-18, -18, 18, 18}), std::vector<BaseGameObj*>{other});
    tree.RemoveObj(o);  // twice is harmless
    EXPECT_EQ(Found({-18, -18, 18, 18}), std::vector<BaseGameObj*>{other});
}

TEST_F(QuardTreeTest, ResetEmptiesLeavesButKeepsStructureAndLists) {
    tree.Init(1, 36, 36);
    BaseGameObj* a = Make(-9, -9);
    BaseGameObj* b = Make(9, 9);
    tree.AddObj(a);
    tree.AddObj(b);
    // Kept across the reset so that the same node can be compared afterwards; rebuilding the tree
    // would make this pointer dangle.
    GridNode* leafA = a->gridNode;
    tree.Reset();
    EXPECT_EQ(a->gridNode, nullptr);
    EXPECT_EQ(b->gridNode, nullptr);
    EXPECT_TRUE(Found({-100, -100, 200, 200}).empty());
    // The list object itself must remain, now empty, which differs from a leaf that has not yet
    // held anything and has no list.
    ASSERT_TRUE(leafA->baseGameObjs.has_value());
    EXPECT_TRUE(leafA->baseGameObjs->empty());
    tree.AddObj(a);
    EXPECT_EQ(a->gridNode, leafA) << "the structure survives a reset";
}

// Adding an object that is already filed first takes it out of the leaf it is held in, even if it
// has moved since. Otherwise one object could be reported by two leaves.
TEST_F(QuardTreeTest, AnObjectLivesInOneLeafOnlyAndLeavesTheTreeWhenDestroyed) {
    tree.Init(0, 36, 36);
    BaseGameObj* a = Make(-9, -9);
    BaseGameObj* b = Make(-8, -8);
    tree.AddObj(a);
    tree.AddObj(b);
    tree.AddObj(a);  // added again: moved to the end of its leaf, not listed twice
    EXPECT_EQ(Found({-18, -18, 18, 18}), (std::vector<BaseGameObj*>{b, a}));
    a->trans->setPosition({9, 9, 0});
    tree.AddObj(a);  // added again after moving, without an update
    EXPECT_EQ(Found({-18, -18, 18, 18}), std::vector<BaseGameObj*>{b});
    EXPECT_EQ(Found({0, 0, 18, 18}), std::vector<BaseGameObj*>{a});

    // The lists hold plain pointers, so an entry left behind after this would point at a dead
    // object.
    world.destroy(&a->object());
    EXPECT_TRUE(Found({0, 0, 18, 18}).empty()) << "a destroyed object must not stay listed";
    EXPECT_EQ(Found({-100, -100, 200, 200}), std::vector<BaseGameObj*>{b});
}

TEST_F(QuardTreeTest, SecondInitLetsGoOfHeldObjects) {
    tree.Init(0, 36, 36);
    BaseGameObj* a = Make(-9, -9);
    tree.AddObj(a);
    // The first tree's nodes are gone after this, so an object still pointing at its old leaf
    // would be left with a dangling pointer.
    tree.Init(1, 20, 20);
    EXPECT_EQ(a->gridNode, nullptr);
    // With no leaf the update does nothing; it must not file the object in the new tree by itself.
    a->UpdateQuadTree();
    EXPECT_TRUE(Found({-100, -100, 200, 200}).empty());
    tree.AddObj(a);
    EXPECT_EQ(PathOf(a->gridNode), "1-1");  // tree (1, 1) of a 20 x 20 area
}

TEST_F(QuardTreeTest, TooDeepLevelIsCappedWithALogLine) {
    engine::LogCapture log;
    // Each further level means four times as many leaves, so an uncapped 40 would exhaust memory
    // long before finishing.
    tree.Init(40, 36, 36);
    EXPECT_TRUE(log.contains("QuardTree"));
    EXPECT_EQ(tree.maxLevel(), QuardTree::kLevelCap);
    tree.Init(0, 36, 36);  // leave a small tree for whoever runs next
}

TEST_F(QuardTreeTest, CheckRadiusIsAlwaysFalse) {
    tree.Init(0, 36, 36);
    const GridNode& root = *tree.rootNode();
    // The cases cover a circle inside the tree, one larger than it, a zero radius and a negative
    // one, on an inner node and on a leaf.
    const std::pair<Vec3, float> cases[] = {{{0, 0, 0}, 1}, {{0, 0, 0}, 1000}, {{-9, -9, 0}, 0}, {{100, 0, 0}, -1}};
    for (auto [c, r] : cases) {
        EXPECT_FALSE(root.CheckRadius(c, r));
        EXPECT_FALSE(root.node1->CheckRadius(c, r));
    }
}

TEST_F(QuardTreeTest, PointTestsShiftWorldPositionsButRectangleTestsDoNot) {
    tree.Init(0, 36, 36);
    // This quarter spans 18 to 36 both ways in tree coordinates. The overload taking a point adds
    // 18 to each part and ignores z, so world (0, 0) falls on its lower corner and world (18, 18)
    // on its excluded upper one. The rectangle overload expects a caller that has already shifted.
    const GridNode& n4 = *tree.rootNode()->node4;
    EXPECT_TRUE(n4.CheckRectIntersect(Vec3{0, 0, 5}));
    EXPECT_FALSE(n4.CheckRectIntersect(Vec3{18, 18, 0}));
    EXPECT_TRUE(n4.CheckRectIntersect(Rect{18, 18, 1, 1}));   // tree coordinates
    EXPECT_FALSE(n4.CheckRectIntersect(Rect{0, 0, 18, 18}));  // touches at the corner only
    EXPECT_TRUE(n4.CheckRectIntersect(Rect{0, 0, 18.01f, 18.01f}));
}

}  // namespace
