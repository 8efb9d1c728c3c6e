/*
 * Tests how the director sizes the view, swaps scenes and redraws while stopped. Most scene tests
 * build screens with makeScreen, whose layers, buttons and key listeners write to one shared
 * journal, so a single comparison checks both what happened and in which order. A replacement is
 * only requested by replaceScene; the tests then step the driver to let it take effect. The last
 * test reads pixels back from the renderer instead.
 */
#include "EngineTest.hpp"

#include <SDL.h>

using namespace eng;

class DirectorTest : public EngineTest {
protected:
    std::vector<std::string> journal; // outlives the scenes (torn down first)
};

// The design height stays 540 and the width is 540 * w / h: 2160x1080 gives 1080, and 1024x768
// gives 720. A layer created afterwards takes that visible size as its content size.
TEST_F(DirectorTest, VisibleSizeKeepsTheHeightAndFollowsTheAspect) {
    struct Case {
        int w;
        int h;
        float visibleWidth;
    };
    for (const Case c : {Case{1920, 1080, 960}, Case{960, 540, 960}, Case{2160, 1080, 1080},
                         Case{1024, 768, 720}, Case{800, 600, 720}}) {
        useView(c.w, c.h);
        const Size vis = Director::instance().getVisibleSize();
        EXPECT_FLOAT_EQ(vis.width, c.visibleWidth) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(vis.height, 540.0f);
        EXPECT_EQ(Director::instance().getVisibleOrigin(), Vec2(0, 0));
        EXPECT_EQ(Layer::create()->getContentSize(), vis);
    }
}

namespace {

// A scene with a button (tag 1) over its centre and a key listener, recording what happens.
class RecordingLayer : public Layer {
public:
    // Not owned, and must be set before the scene enters, because onEnter and onExit write through
    // it unchecked.
    std::vector<std::string>* journal = nullptr;
    std::string name;
    void onEnter() override {
        Layer::onEnter();
        journal->push_back(name + " enter");
    }
    void onExit() override {
        Layer::onExit();
        journal->push_back(name + " exit");
    }
};

// Returns null if the layer cannot be created. The listeners copy the name, since the parameter is
// gone by the time they run, but hold the journal by reference, so the caller's vector has to
// outlive the scene.
RefPtr<Scene> makeScreen(const std::string& name, std::vector<std::string>& journal) {
    auto scene = Scene::create();
    auto layer = eng::create<RecordingLayer>();
    if (!layer) {
        return nullptr;
    }
    layer->journal = &journal;
    layer->name = name;
    auto button = Button::create("quad.png");
    button->setScale(50);
    button->setPosition(480, 270);
    button->addTouchEventListener([&journal, name](Ref*, TouchEventType t) {
        if (t == TouchEventType::Ended) {
            journal.push_back(name + " tap");
        }
    });
    layer->addChild(button, 0, 1);
    auto keys = KeyListener::create();
    keys->onKeyReleased = [&journal, name](int, Event&) { journal.push_back(name + " key"); };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys,
                                                                                     layer.get());
    scene->addChild(layer);
    return scene;
}

} // namespace

// Both scenes are entered while the page turns: the new one enters at the start, and the old one
// exits only at the end and stays the running scene until then.
TEST_F(DirectorTest, PageTurnEntersAtStartExitsAtEndAndBlocksInputMeanwhile) {
    Director& d = Director::instance();
    d.runWithScene(makeScreen("home", journal));
    Scene* home = d.getRunningScene();
    auto next = makeScreen("groups", journal);
    d.replaceScene(TransitionPageTurn::create(0.8f, next, false));
    EXPECT_EQ(d.getRunningScene(), home); // deferred to the end of the frame
    driver.step();
    EXPECT_TRUE(d.isInTransition());
    // No "home exit" yet: the old scene is still needed for the turn.
    EXPECT_EQ(journal, (std::vector<std::string>{"home enter", "groups enter"}));
    EXPECT_EQ(traceLines, (std::vector<std::string>{
                              "scene replaced transition=pageturn duration=0.80 backward=0"}));

    driver.advance(0.3f);
    driver.tap({480, 270});
    driver.keyBack();
    // Still the two enter lines, so neither the tap nor the key reached either screen, although
    // both have a button at that point.
    EXPECT_EQ(journal.size(), 2u);
    EXPECT_EQ(d.getRunningScene(), home);

    // Together with the 0.3 s above this makes up the 0.8 s of the transition.
    driver.advance(0.5f);
    EXPECT_FALSE(d.isInTransition());
    EXPECT_EQ(d.getRunningScene(), next.get());
    EXPECT_EQ(journal.back(), "home exit");
    driver.tap({480, 270});
    driver.keyBack();
    EXPECT_EQ(journal, (std::vector<std::string>{"home enter", "groups enter", "home exit",
                                                 "groups tap", "groups key"}));
}

// Without a transition the old scene exits before the new one enters, the reverse of a page turn.
// The trace writes durations with two decimals, and backward follows the last argument of the page
// turn.
TEST_F(DirectorTest, ReplaceWithoutTransitionAndTileTurnOffTrace) {
    Director& d = Director::instance();
    d.runWithScene(makeScreen("a", journal));
    d.replaceScene(makeScreen("b", journal));
    driver.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"a enter", "a exit", "b enter"}));
    d.replaceScene(TransitionTurnOffTiles::create(1.2f, makeScreen("c", journal)));
    driver.advance(1.2f);
    d.replaceScene(TransitionPageTurn::create(0.8f, makeScreen("d", journal), true));
    driver.step();
    EXPECT_EQ(traceLines, (std::vector<std::string>{
                              "scene replaced transition=none",
                              "scene replaced transition=turnofftiles duration=1.20",
                              "scene replaced transition=pageturn duration=0.80 backward=1"}));
}

// Replacing the scene at once would pull the button's own scene away while its callback is still
// running.
TEST_F(DirectorTest, AButtonThatReplacesTheSceneTakesEffectAfterItsCallback) {
    Director& d = Director::instance();
    d.runWithScene(makeScreen("a", journal));
    auto* button = d.getRunningScene()->getChildren()[0]->getChildByTag<Button>(1);
    Scene* during = nullptr;
    button->addTouchEventListener([&](Ref*, TouchEventType t) {
        if (t == TouchEventType::Ended) {
            d.replaceScene(makeScreen("b", journal));
            during = d.getRunningScene();
        }
    });
    // Used only for comparing addresses, as the scene may be gone after the tap. The new scene is
    // created while this one still runs, so the two cannot share an address.
    Scene* before = d.getRunningScene();
    ASSERT_TRUE(driver.tapTag(1));
    EXPECT_EQ(during, before);
    EXPECT_NE(d.getRunningScene(), before);
    EXPECT_EQ(journal.back(), "b enter");
}

// The observer's line comes before each "enter" and shows running=0, so a scene can still be
// changed there before it starts. For a transition it is handed the incoming scene once, at the
// start.
TEST_F(DirectorTest, TheEnterObserverSeesEverySceneJustBeforeItEnters) {
    Director& d = Director::instance();
    d.setSceneEnterObserver([this](Scene& scene) {
        journal.push_back("observed, running=" + std::to_string(scene.isRunning()));
    });
    d.runWithScene(makeScreen("a", journal));
    d.replaceScene(makeScreen("b", journal));
    driver.step();
    d.replaceScene(TransitionPageTurn::create(0.8f, makeScreen("c", journal), false));
    driver.step();
    // With the observer cleared, "d enter" has no observed line before it.
    d.setSceneEnterObserver(nullptr);
    // Requested while the turn from b to c has only just begun. Both scenes have entered by then,
    // so both must exit, b first, before d enters.
    d.replaceScene(makeScreen("d", journal));
    driver.advance(1.0f);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"observed, running=0", "a enter", "a exit",
                                        "observed, running=0", "b enter", "observed, running=0",
                                        "c enter", "b exit", "c exit", "d enter"}));
}

// Stopped (the window minimised or unfocused), nothing advances and nothing is drawn; but a
// window that lost its pixels, say under another window that moved away, gets the frozen
// frame drawn again.
TEST_F(DirectorTest, AStoppedDirectorRedrawsTheFrozenFrameOnlyWhenThePixelsWereLost) {
    Director& director = Director::instance();
    director.setDrawOnlyChanges(true);
    auto sprite = Sprite::create("quad.png");
    sprite->setScale(100);
    sprite->setPosition(480, 270);
    runLayer().addChild(sprite);
    director.tick(1.0f / 60);
    director.drawFrame();
    SDL_Renderer* renderer = director.getOpenGLView()->getRenderer();
    // Reads one pixel in the middle of the 960x540 view, which the sprite covers. The pitch of 4
    // is the size of that single ARGB pixel.
    const auto centre = [renderer] {
        Uint32 pixel = 0;
        const SDL_Rect at{480, 270, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(renderer, &at, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0);
        return pixel;
    };
    const Uint32 drawn = centre();
    // Plays the part of the lost pixels by painting the target opaque black, which reads back as
    // 0xFF000000.
    const auto lose = [renderer] {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    };

    director.stopAnimation();
    // Taken after the stop, so the last check shows that neither the tick nor the redraw counts as
    // a frame.
    const auto frames = director.getTotalFrames();
    lose();
    director.tick(1.0f / 60);
    director.drawFrame();
    EXPECT_EQ(centre(), 0xFF000000u); // not drawn while stopped
    // Asks for a single redraw: the next drawFrame restores the picture, and the one after the
    // second loss leaves the black alone.
    director.invalidateFrame();
    director.drawFrame();
    EXPECT_EQ(centre(), drawn);
    lose();
    director.drawFrame();
    EXPECT_EQ(centre(), 0xFF000000u); // once per loss
    EXPECT_EQ(director.getTotalFrames(), frames);
}
