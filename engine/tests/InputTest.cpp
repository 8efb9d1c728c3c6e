/*
 * Sends touches and keys through the event dispatcher into a running scene and checks which
 * listeners are called, in what order and for which node. A test puts a layer on screen, hangs
 * listeners on its nodes, sends input through the fixture's driver, then compares what the
 * callbacks wrote into local variables. Most callbacks hold those locals by reference, so the
 * locals must outlive the last input sent. The order of an offer follows the scene graph, so a
 * node's z and the order of adding are part of each expectation.
 */
#include "EngineTest.hpp"

using namespace eng;

namespace {

// A node covering a rectangle of the layer, with content size for hit tests.
RefPtr<Node> area(Layer& layer, Rect r, int z, int tag) {
    auto n = Node::create();
    n->setPosition(r.origin);
    n->setContentSize(r.size);
    layer.addChild(n, z, tag);
    return n;
}

// Works in the node's own space, so the rectangle to test starts at zero wherever the node stands:
// on a pen placed at (300, 100) a touch at (340, 140) becomes (40, 40), inside its 80 by 80. The
// node comes from the event, which lets one callback serve several nodes.
bool hits(Touch& t, Event& e) {
    Node* n = e.getCurrentTarget();
    const Vec2 p = n->convertToNodeSpace(t.getLocation());
    return Rect{{0, 0}, n->getContentSize()}.containsPoint(p);
}

EventDispatcher& dispatcher() {
    return Director::instance().getEventDispatcher();
}

} // namespace

using Input = EngineTest;

TEST_F(Input, NewTouchIsOfferedTopmostFirstAndSwallowingStopsTheOffer) {
    Layer& layer = runLayer();
    std::vector<int> asked;
    std::vector<int> ended;
    // Matches no tag, so all four listeners refuse the first tap; though they are set to swallow,
    // a refused touch goes on to the next.
    int claimer = -1;
    bool swallow = true;
    // Added out of z order on purpose: z decides, then order of adding.
    for (const auto& zTag : {std::pair{2, 20}, {0, 0}, {1, 10}, {1, 11}}) {
        const int tag = zTag.second; // a plain variable: clang 14 cannot capture a binding
        auto n = area(layer, {0, 0, 100, 100}, zTag.first, tag);
        auto l = TouchListener::create();
        // The tag is copied because it dies with the loop pass; claimer is held by reference, so
        // changing it later changes the answer without registering again.
        l->onTouchBegan = [&, tag](Touch&, Event&) {
            asked.push_back(tag);
            return tag == claimer;
        };
        l->onTouchEnded = [&, tag](Touch&, Event&) { ended.push_back(tag); };
        l->setSwallowTouches(swallow);
        dispatcher().addEventListenerWithSceneGraphPriority(l, n.get());
    }
    driver.tap({50, 50});
    EXPECT_EQ(asked, (std::vector<int>{20, 11, 10, 0}));
    EXPECT_TRUE(ended.empty());

    asked.clear();
    // 20 is asked first and refuses, so it hears no end; 11 claims and swallows, so 10 and 0 are
    // not even asked.
    claimer = 11;
    driver.tap({50, 50});
    EXPECT_EQ(asked, (std::vector<int>{20, 11}));
    EXPECT_EQ(ended, (std::vector<int>{11}));
}

// Swallowing is left at its default here, and the test relies on that default being off. Both
// nodes cover the tapped point and z equals the tag, so 2 hears the end before 1.
TEST_F(Input, AClaimThatDoesNotSwallowLetsListenersBeneathClaimToo) {
    Layer& layer = runLayer();
    std::vector<int> ended;
    for (int tag : {1, 2}) {
        auto n = area(layer, {0, 0, 100, 100}, tag, tag);
        auto l = TouchListener::create();
        l->onTouchBegan = [](Touch&, Event&) { return true; };
        l->onTouchEnded = [&, tag](Touch&, Event&) { ended.push_back(tag); };
        dispatcher().addEventListenerWithSceneGraphPriority(l, n.get());
    }
    driver.tap({5, 5});
    EXPECT_EQ(ended, (std::vector<int>{2, 1}));
}

TEST_F(Input, PerNodeCopiesOfOneListenerReportTheirOwnNodeAndOnlyTheClaimerHearsTheRest) {
    Layer& layer = runLayer();
    std::vector<Node*> began;
    std::vector<Node*> moved;
    std::vector<Node*> endedAt;
    // The callbacks and the swallow flag must be set before the loop clones this listener, since
    // the clones are given none of their own.
    auto proto = TouchListener::create();
    proto->setSwallowTouches(true);
    proto->onTouchBegan = [&](Touch& t, Event& e) {
        began.push_back(e.getCurrentTarget());
        return hits(t, e);
    };
    proto->onTouchMoved = [&](Touch&, Event& e) { moved.push_back(e.getCurrentTarget()); };
    proto->onTouchEnded = [&](Touch&, Event& e) { endedAt.push_back(e.getCurrentTarget()); };
    std::vector<RefPtr<Node>> pens;
    for (int i = 0; i < 3; ++i) {
        // The pens start at x 100, 300 and 500 and are 80 wide, so they do not overlap. All have z
        // 100, which leaves the order of adding to decide.
        pens.push_back(area(layer, {100.0f + 200.0f * static_cast<float>(i), 100, 80, 80}, 100, i));
        dispatcher().addEventListenerWithSceneGraphPriority(i == 0 ? proto : proto->clone(),
                                                            pens.back().get());
    }
    // The prototype is registered already: registering it again is refused.
    dispatcher().addEventListenerWithSceneGraphPriority(proto, pens[1].get());
    EXPECT_FALSE(logLines.empty());

    // Goes down in pen 1, then passes over pen 0 and ends over pen 2. The moves and the end must
    // still go to pen 1: the claim made at the start counts, not the node under the finger.
    const Vec2 path[] = {{340, 140}, {140, 140}, {540, 140}};
    driver.drag(path);
    // Offered topmost first (the last pen added) until pen 1 claims it.
    EXPECT_EQ(began, (std::vector<Node*>{pens[2].get(), pens[1].get()}));
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(moved.empty());
    for (Node* n : moved) {
        EXPECT_EQ(n, pens[1].get());
    }
    EXPECT_EQ(endedAt, (std::vector<Node*>{pens[1].get()}));
}

// The child itself is never hidden, only its parent, and the other node has no parent at all. Both
// listeners claim any touch, so a count of 1 after the parent is shown means the child heard and
// the detached node still did not.
TEST_F(Input, HiddenOrDetachedNodesHearNothing) {
    Layer& layer = runLayer();
    int asked = 0;
    auto hiddenParent = area(layer, {0, 0, 100, 100}, 0, 1);
    auto child = Node::create();
    hiddenParent->addChild(child);
    hiddenParent->setVisible(false);
    auto detached = Node::create();
    for (Node* n : {child.get(), detached.get()}) {
        auto l = TouchListener::create();
        l->onTouchBegan = [&](Touch&, Event&) { return ++asked, true; };
        dispatcher().addEventListenerWithSceneGraphPriority(l, n);
    }
    driver.tap({5, 5});
    EXPECT_EQ(asked, 0);
    hiddenParent->setVisible(true);
    driver.tap({5, 5});
    EXPECT_EQ(asked, 1);
}

// Every key listener of the scene hears a key, topmost first, unless one stops it there.
TEST_F(Input, EveryKeyListenerOfTheSceneHearsTheBackKeyUnlessOneStopsIt) {
    for (const bool stops : {false, true}) {
        // The callbacks refer to locals that die with each pass, so no listener of the first pass
        // may be left to hear the keys of the second.
        Director::instance().reset();
        Layer& layer = runLayer();
        std::vector<std::string> heard;
        auto dialog = Layer::create();
        layer.addChild(dialog, 110);
        auto screenKeys = KeyListener::create();
        screenKeys->onKeyReleased = [&](int code, Event&) {
            heard.push_back("screen " + std::to_string(code));
        };
        dispatcher().addEventListenerWithSceneGraphPriority(screenKeys, &layer);
        auto dialogKeys = KeyListener::create();
        dialogKeys->onKeyReleased = [&, stops](int code, Event& e) {
            heard.push_back("dialog " + std::to_string(code));
            if (stops) {
                e.stopPropagation();
            }
            e.getCurrentTarget()->removeFromParent(); // the dialog closes itself
        };
        dispatcher().addEventListenerWithSceneGraphPriority(dialogKeys, dialog.get());
        // Gives up the test's own reference, so that it does not keep the dialog alive when the
        // dialog removes itself in the middle of the dispatch.
        dialog = nullptr;

        driver.keyBack();
        const std::vector<std::string> first =
            stops ? std::vector<std::string>{"dialog 6"}
                  : std::vector<std::string>{"dialog 6", "screen 6"};
        EXPECT_EQ(heard, first);
        driver.keyBack(); // the dialog is gone: the screen hears the next one
        EXPECT_EQ(heard.back(), "screen 6");
        // With the stop: dialog, then screen. Without it: dialog and screen for the first key,
        // screen for the second.
        EXPECT_EQ(heard.size(), stops ? 2u : 3u);
    }
}

TEST_F(Input, ButtonReportsBeganMovedAndEndedInsideOrCancelledOutside) {
    Layer& layer = runLayer();
    auto button = Button::create("quad.png"); // 4x4, scaled up to 40x40
    // Centred on (100, 100), the button spans 80 to 120 both ways: (115, 90) is inside, (300, 300)
    // outside.
    button->setScale(10);
    button->setPosition(100, 100);
    layer.addChild(button, 1, 7);
    std::vector<int> events;
    Ref* sender = nullptr;
    button->addTouchEventListener([&](Ref* s, TouchEventType type) {
        sender = s;
        events.push_back(static_cast<int>(type));
    });
    // Beneath the button: only asked when the button does not take the touch.
    int beneath = 0;
    auto under = area(layer, {0, 0, 960, 540}, 0, 1);
    auto l = TouchListener::create();
    l->onTouchBegan = [&](Touch&, Event&) { return ++beneath, false; };
    dispatcher().addEventListenerWithSceneGraphPriority(l, under.get());

    driver.touchDown({110, 110});
    EXPECT_TRUE(button->isHighlighted());
    driver.touchMove({115, 90});
    driver.touchUp({115, 90});
    EXPECT_EQ(events, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(sender, button.get());
    EXPECT_EQ(static_cast<Button*>(sender)->getTag(), 7);

    events.clear();
    // The move out of the button is still reported, as 1, and takes the highlight off; letting go
    // out there gives 3 where a release inside gave 2.
    driver.touchDown({100, 100});
    driver.touchMove({300, 300});
    EXPECT_FALSE(button->isHighlighted());
    driver.touchUp({300, 300});
    EXPECT_EQ(events, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(beneath, 0);

    events.clear();
    driver.tap({200, 200}); // outside: the button is not involved
    // A disabled button lets the touch through: the tap outside and this one make the two that the
    // node beneath is asked about.
    button->setTouchEnabled(false);
    driver.tap({100, 100});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(beneath, 2);
}

// Callbacks may send input themselves: each dispatch walks its own list, and a touch that a
// callback ends is over for the listeners not yet called.
TEST_F(Input, CallbacksThatSendInputDoNotDisturbTheDispatchTheyRunIn) {
    Layer& layer = runLayer();
    std::vector<std::string> heard;
    for (int tag : {1, 2, 3}) {
        auto n = area(layer, {0, 0, 100, 100}, tag, tag);
        auto touch = TouchListener::create();
        touch->onTouchBegan = [&, tag](Touch&, Event&) {
            heard.push_back("began " + std::to_string(tag));
            if (tag == 3) {
                // The key is dispatched in full inside this callback, hence all three key lines
                // stand between "began 3" and "began 2".
                dispatcher().keyPressed(KeyCode::Back); // refills the key listeners' list
            }
            return true;
        };
        touch->onTouchMoved = [&, tag](Touch& t, Event&) {
            heard.push_back("moved " + std::to_string(tag));
            if (tag == 3) {
                // The cancel reaches all three claimers before this callback returns. The move it
                // interrupts then finds the touch over, so listeners 2 and 1 get no "moved" line.
                dispatcher().touchCancelled(t.getLocation());
            }
        };
        touch->onTouchCancelled = [&, tag](Touch&, Event&) {
            heard.push_back("cancelled " + std::to_string(tag));
        };
        dispatcher().addEventListenerWithSceneGraphPriority(touch, n.get());
        auto key = KeyListener::create();
        key->onKeyPressed = [&, tag](int, Event&) {
            heard.push_back("key " + std::to_string(tag));
        };
        dispatcher().addEventListenerWithSceneGraphPriority(key, n.get());
    }
    driver.touchDown({5, 5});
    driver.touchMove({6, 6});
    driver.touchUp({6, 6});
    EXPECT_EQ(heard,
              (std::vector<std::string>{"began 3", "key 3", "key 2", "key 1", "began 2", "began 1",
                                        "moved 3", "cancelled 3", "cancelled 2", "cancelled 1"}));
    EXPECT_FALSE(dispatcher().isTouchDown());
}

// An observer hears what reaches the scene, in order, before any listener does: not what a
// listener sends from its callback (that comes again with the outer input), not a move with
// no touch down, not what a transition keeps from the scenes.
TEST_F(Input, AnObserverHearsTheOuterInputThatReachesTheScene) {
    struct Recorder : InputObserver {
        std::vector<std::string> heard;
        void onInput(Kind kind, Vec2 p, int key) override {
            // Indexed by the value of Kind, so the names must keep the order of that enum. Touches
            // are logged with x cut to a whole number, keys with their code.
            const char* names[] = {"began", "moved", "ended", "cancelled", "pressed", "released"};
            heard.push_back(std::string(names[static_cast<int>(kind)]) + " " +
                            (kind >= Kind::KeyPressed ? std::to_string(key)
                                                      : std::to_string(static_cast<int>(p.x))));
        }
    } recorder;
    Layer& layer = runLayer();
    auto n = area(layer, {0, 0, 100, 100}, 0, 1);
    auto touch = TouchListener::create();
    touch->onTouchBegan = [&](Touch&, Event&) {
        recorder.heard.push_back("listener");
        dispatcher().keyPressed(KeyCode::Menu);
        return true;
    };
    // Ends the touch from inside the move, so neither this cancel nor the later release at 7 is
    // recorded. The tap at 8 sends no move, and its end does appear.
    touch->onTouchMoved = [&](Touch& t, Event&) { dispatcher().touchCancelled(t.getLocation()); };
    dispatcher().addEventListenerWithSceneGraphPriority(touch, n.get());
    dispatcher().setInputObserver(&recorder);

    driver.touchMove({1, 1});
    driver.touchDown({5, 5});
    driver.touchMove({6, 6});
    driver.touchUp({7, 7});
    driver.keyBack();
    driver.tap({8, 8});
    Director::instance().replaceScene(TransitionPageTurn::create(0.8f, Scene::create(), false));
    // One step leaves the 0.8 second transition still running, so the tap and key that follow are
    // kept from the scenes and from the record.
    driver.step();
    driver.tap({9, 9});
    driver.keyBack();
    // The observer is a local handed over by address; it has to be taken out before it goes out of
    // scope.
    dispatcher().setInputObserver(nullptr);
    EXPECT_EQ(recorder.heard,
              (std::vector<std::string>{"began 5", "listener", "moved 6", "pressed 6", "released 6",
                                        "began 8", "listener", "ended 8"}));
}
