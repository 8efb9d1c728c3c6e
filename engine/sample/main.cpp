// The engine's sample: a field, a sheep, a counter and a button that walks the sheep across.
#include "eng/Engine.hpp"

#include <string>

namespace {

// init() builds the scene once; afterwards the button callback calls walk(), which works on the
// sheep, the counter and the walk count kept in the members.
class SampleLayer : public eng::Layer {
public:
    static eng::RefPtr<SampleLayer> create() { return eng::create<SampleLayer>(); }

    bool init() override {
        if (!Layer::init()) {
            return false;
        }
        const eng::Size vis = eng::Director::instance().getVisibleSize();
        if (auto field = eng::Sprite::create("field.png")) {
            field->setPosition(vis.width / 2, vis.height / 2);
            // Stretches the picture by the visible size over 96 by 54; at 960 by 540 both factors
            // are 10.
            field->setScale(vis.width / 96.0f, vis.height / 54.0f);
            addChild(field, -1);
        }
        sheep_ = eng::Sprite::create("sheep.png");
        // walk() uses sheep_ without a check, so a missing sheep fails init(). A missing field or
        // counter is only left out.
        if (!sheep_) {
            return false;
        }
        sheep_->setPosition(vis.width * 0.25f, 300);
        sheep_->setScale(1.5f);
        addChild(sheep_, 1, 10);

        // Digit cells of 24 by 32, with '0' as the first character.
        counter_ = eng::AtlasLabel::create("0", "digits.png", 24, 32, '0');
        if (counter_) {
            counter_->setPosition(vis.width / 2, vis.height - 50);
            counter_->setScale(1.5f);
            addChild(counter_, 2, 20);
        }

        auto button = eng::Button::create("button.png", "button_pressed.png");
        button->setPosition(vis.width / 2, 90);
        button->addTouchEventListener([this](eng::Ref*, eng::TouchEventType type) {
            // Reacting to the end of the touch alone gives one walk per press.
            if (type == eng::TouchEventType::Ended) {
                walk();
            }
        });
        addChild(button, 2, 30);

        auto keys = eng::KeyListener::create();
        keys->onKeyReleased = [](int code, eng::Event&) {
            if (code == eng::KeyCode::Back) {
                eng::Director::instance().end();
            }
        };
        eng::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys,
                                                                                              this);
        return true;
    }

private:
    void walk() {
        const eng::Size vis = eng::Director::instance().getVisibleSize();
        ++walks_;
        if (counter_) {
            counter_->setString(std::to_string(walks_));
        }
        // Odd walks go right, even ones back left: 720 and 240 at a width of 960.
        const float x = walks_ % 2 == 1 ? vis.width * 0.75f : vis.width * 0.25f;
        // A press during a walk drops the running sequence, so two moves never pull at the sheep
        // together.
        sheep_->stopAllActions();
        sheep_->setFlippedX(walks_ % 2 == 0);
        // Moves for a second, then swells and shrinks. The last scale matches the 1.5 from init()
        // and so also repairs a swelling cut short.
        sheep_->runAction(eng::Sequence::create({eng::MoveTo::create(1.0f, {x, 300}),
                                                 eng::ScaleTo::create(0.15f, 1.7f),
                                                 eng::ScaleTo::create(0.15f, 1.5f)}));
    }

    eng::RefPtr<eng::Sprite> sheep_;
    eng::RefPtr<eng::AtlasLabel> counter_;
    int walks_ = 0;
};

class SampleApp : public eng::Application {
public:
    bool launch() override {
        eng::Director& director = eng::Director::instance();
        // An existing view is kept; one is created only when the director has none.
        if (director.getOpenGLView() == nullptr) {
            director.setOpenGLView(eng::GLView::create("eng sample"));
        }
        eng::GLView* view = director.getOpenGLView();
        if (view == nullptr) {
            return false;
        }
        view->setDesignResolutionSize(960, 540, eng::ResolutionPolicy::FixedHeight);
        director.setAnimationInterval(1.0 / 60);
        auto scene = eng::Scene::create();
        auto layer = SampleLayer::create();
        // Empty when init() failed, which ends the launch.
        if (!layer) {
            return false;
        }
        scene->addChild(layer);
        director.runWithScene(scene);
        return true;
    }
    void enterBackground() override { eng::Director::instance().stopAnimation(); }
    void enterForeground() override { eng::Director::instance().startAnimation(); }
};

} // namespace

int main(int argc, char** argv) {
    auto options = eng::parseRunOptions(argc, argv);
    if (!options) {
        return 2;
    }
    // An assets directory given in the options wins over the built-in sample data.
    if (options->assetsDir.empty()) {
        options->assetsDir = ENG_SAMPLE_DATA;
    }
    SampleApp app;
    return eng::runApplication(app, *options);
}
