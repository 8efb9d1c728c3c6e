/*
 * Checks the node tree through its public calls: child order, parenting, coordinates, and what
 * entering or leaving the running scene does to actions, timers and touch listeners. Where time or
 * touch matters, nodes hang under the layer from runLayer() and the fixture's driver moves the
 * engine on, so callbacks run inside its own frame and touch handling.
 */
#include "EngineTest.hpp"

using namespace eng;

namespace {

std::vector<int> childTags(const Node& n) {
    std::vector<int> tags;
    for (const auto& c : n.getChildren()) {
        tags.push_back(c->getTag());
    }
    return tags;
}

} // namespace

using SceneGraph = EngineTest;

TEST_F(SceneGraph, ChildrenSortByZThenOrderOfAddingAndFindByTag) {
    auto parent = Node::create();
    parent->addChild(Node::create(), 5, 1);
    parent->addChild(Node::create(), -1, 2);
    parent->addChild(Node::create(), 5, 3);
    parent->addChild(Node::create(), 0, 4);
    parent->addChild(Node::create(), 5, 3); // a duplicate tag: lookups find the first
    // Tags 1, 3 and 3 share z 5 and keep the order they were added in, after 2 at z -1 and 4 at z
    // 0.
    EXPECT_EQ(childTags(*parent), (std::vector<int>{2, 4, 1, 3, 3}));
    EXPECT_EQ(parent->getChildByTag(3), parent->getChildren()[3].get());
    EXPECT_EQ(parent->getChildByTag(99), nullptr);

    // Re-ordering a child puts it last among its new z-order.
    parent->getChildByTag(1)->setLocalZOrder(0);
    // The list looks unchanged, yet tag 1 now shares z 0 with tag 4 and stands after it; keeping
    // its older place in the order of adding would give 2, 1, 4, 3, 3.
    EXPECT_EQ(childTags(*parent), (std::vector<int>{2, 4, 1, 3, 3}));
    parent->getChildByTag(4)->setLocalZOrder(7);
    EXPECT_EQ(childTags(*parent), (std::vector<int>{2, 1, 3, 3, 4}));
}

// A second addChild does not move the child: the first parent keeps it and the refusal is logged.
TEST_F(SceneGraph, AChildWithAParentIsRefused) {
    auto a = Node::create();
    auto b = Node::create();
    auto child = Node::create();
    a->addChild(child);
    b->addChild(child);
    EXPECT_EQ(child->getParent(), a.get());
    EXPECT_EQ(b->getChildrenCount(), 0u);
    EXPECT_FALSE(logLines.empty());
}

TEST_F(SceneGraph, CoordinatesFollowAnchorScaleAndClockwiseRotation) {
    Layer& layer = runLayer();
    auto box = Node::create();
    box->setContentSize({100, 50});
    box->setAnchorPoint({0.5f, 0.5f});
    box->setPosition(200, 100);
    layer.addChild(box);
    auto inner = Node::create();
    inner->setPosition(10, 20); // from box's bottom-left corner
    box->addChild(inner);

    // The anchor puts the box's middle at (200, 100), so its bottom-left corner is at (150, 75);
    // adding inner's (10, 20) gives (160, 95).
    EXPECT_EQ(inner->convertToWorldSpace({0, 0}), Vec2(160, 95));
    EXPECT_EQ(box->convertToNodeSpace({150, 75}), Vec2(0, 0));

    box->setScale(2.0f);
    // Scaling works about the anchor: the corner is now 2 * 50 left of and 2 * 25 below (200,
    // 100).
    EXPECT_EQ(box->convertToWorldSpace({0, 0}), Vec2(100, 50));
    box->setScale(1.0f);
    box->setRotation(90); // clockwise: the box's +x now points down the screen
    // This point lies 50 to the right of the anchor, which the turn makes 50 below it: (200, 50).
    const Vec2 right = box->convertToWorldSpace({100, 25});
    EXPECT_NEAR(right.x, 200, 1e-3);
    EXPECT_NEAR(right.y, 50, 1e-3);
    const Vec2 back = box->convertToNodeSpace(right);
    EXPECT_NEAR(back.x, 100, 1e-3);
    EXPECT_NEAR(back.y, 25, 1e-3);
}

TEST_F(SceneGraph, EnterAndExit) {
    Layer& layer = runLayer();
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    // A parent alone is not enough: the child runs once its parent hangs under the running layer.
    EXPECT_FALSE(child->isRunning());
    layer.addChild(parent);
    EXPECT_TRUE(child->isRunning());
    parent->removeFromParent();
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(parent->getParent(), nullptr);
}

TEST_F(SceneGraph, NodeRemovingItselfOrItsParentInItsOwnCallbacks) {
    Layer& layer = runLayer();
    // A timer that removes its own node, an action call-back that removes the node's parent,
    // and a touch handler that removes its node: all while the engine is inside the callback.
    auto timerNode = Node::create();
    int timerCalls = 0;
    // The raw pointer is a copy because timerNode is cleared before the timer first runs. Interval
    // 0 fires on each frame, so only the removal keeps the count at 1 over the 0.5 s.
    timerNode->schedule(
        [&, raw = timerNode.get()](float) {
            ++timerCalls;
            raw->removeFromParent();
        },
        0.0f, "die");
    layer.addChild(timerNode);

    auto holder = Node::create();
    auto actor = Node::create();
    holder->addChild(actor);
    layer.addChild(holder);
    bool after = false;
    actor->runAction(Sequence::create(
        {MoveTo::create(0.1f, actor->getPosition()), // stands still for 0.1 s
         CallFunc::create([raw = actor.get()] { raw->getParent()->removeFromParent(); }),
         CallFunc::create([&] { after = true; })}));

    auto touchNode = Node::create();
    touchNode->setContentSize({960, 540});
    auto listener = TouchListener::create();
    listener->onTouchBegan = [](Touch&, Event& e) {
        e.getCurrentTarget()->removeFromParent();
        return true;
    };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(
        listener, touchNode.get());
    layer.addChild(touchNode);

    // With these references kept, the nodes would outlive their callbacks and destruction during a
    // callback would go untested.
    timerNode = nullptr; // only the tree holds them now
    holder = nullptr;
    actor = nullptr;
    touchNode = nullptr;
    listener = nullptr;

    driver.advance(0.5f);
    // The first tap removes the node from inside onTouchBegan; the second must find no listener
    // left.
    driver.tap({10, 10});
    driver.tap({10, 10});
    EXPECT_EQ(timerCalls, 1);
    EXPECT_FALSE(after); // removal with cleanup stopped the rest of the sequence
    EXPECT_EQ(layer.getChildrenCount(), 0u);
    EXPECT_EQ(Director::instance().getEventDispatcher().getListenerCount(), 0u);
}

TEST_F(SceneGraph, RemovalWithCleanupStopsActionsAndTimersWithoutCleanupKeepsThem) {
    Layer& layer = runLayer();
    auto kept = Node::create();
    auto cleaned = Node::create();
    int ticks = 0;
    for (Node* n : {kept.get(), cleaned.get()}) {
        n->runAction(MoveTo::create(1.0f, {100, 0}));
        n->schedule([&](float) { ++ticks; }, 0.0f, "t");
        layer.addChild(RefPtr<Node>(n));
    }
    kept->removeFromParent(false);
    cleaned->removeFromParent(true);
    EXPECT_EQ(cleaned->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(cleaned->isScheduled("t"));
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1u);
    driver.advance(0.2f); // off the scene, nothing advances
    EXPECT_EQ(ticks, 0);
    layer.addChild(kept); // back on: it resumes where it was
    driver.advance(1.0f);
    EXPECT_EQ(kept->getPosition(), Vec2(100, 0));
    // One tick for each frame of the second back on the layer; counting the 0.2 s spent off it
    // would give 72.
    EXPECT_EQ(ticks, 60);
}
