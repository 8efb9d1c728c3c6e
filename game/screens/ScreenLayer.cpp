/*
 * Carries what the screens share: page turns, layout loading, lookup by tag path, code-made
 * buttons and the music switch. A screen's init loads its layout, finds widgets and attaches
 * BtnClickCallBack, which hands an accepted tap's tag to the screen's onButton. A layout, widget
 * or button that cannot be had gives a log line and a null pointer, which the helpers here accept.
 * State passes between the calls, so loadLayout goes before the lookups and makeMusicButton before
 * ShowBtnMusic.
 */
#include "screens/ScreenLayer.hpp"

#include "assets/AssetNames.hpp"
#include "eng/base/Log.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/EventDispatcher.hpp"
#include "eng/core/KeyCode.hpp"
#include "eng/core/KeyListener.hpp"
#include "eng/core/TransitionPageTurn.hpp"
#include "eng/core/UILoader.hpp"
#include "promo/UIDtBtn.hpp"
#include "state/GameData.hpp"
#include "state/SoundManager.hpp"
#include "ui/ScreenPattern.hpp"

#include <algorithm>
#include <string>

namespace lumbrix {
namespace {

// The menu screens' corner buttons hang this far below the top.
constexpr float kMenuButtonDrop = 60.0f;

// Joins the first count tags with slashes for the log lines: 111, 113, 148 with count 2 gives
// "111/113", and count 0 gives "the root".
std::string pathText(std::initializer_list<int> path, std::size_t count) {
    std::string text;
    for (const int tag : path) {
        // The decrement wraps count once it is zero, but the loop ends right there, so the wrapped
        // value is never used.
        if (count-- == 0) {
            break;
        }
        if (!text.empty()) {
            text += '/';
        }
        text += std::to_string(tag);
    }
    return text.empty() ? std::string("the root") : text;
}

} // namespace

void turnPageTo(const eng::RefPtr<eng::Scene>& next, PageTurn turn) {
    if (!next) {
        eng::log("screens: no scene to turn the page to; staying");
        return;
    }
    eng::Director::instance().replaceScene(
        eng::TransitionPageTurn::create(kPageTurnSeconds, next, turn == PageTurn::Backward));
}

eng::RefPtr<eng::Scene> sceneWith(const eng::RefPtr<eng::Layer>& layer) {
    auto scene = eng::Scene::create();
    if (!scene || !layer) {
        eng::log("screens: could not build the screen's scene");
        return nullptr;
    }
    scene->addChild(layer, 0);
    return scene;
}

eng::RefPtr<eng::Scene> menuSceneWith(const eng::RefPtr<eng::Layer>& layer) {
    auto scene = sceneWith(layer);
    if (scene) {
        UIDtBtn::PopDating(scene.get());
    }
    return scene;
}

int progressValue() {
    // Limits the value returned and leaves the stored one alone: a stored -3 reads as 0 and 75
    // reads as 60.
    return std::clamp(GameData::sharedGameData()->data_lvl, 0, 60);
}

void ScreenLayer::BtnClickCallBack(eng::Ref* sender, eng::TouchEventType type) {
    if (!acceptClick(static_cast<int>(type), className_)) {
        return;
    }
    const auto* node = dynamic_cast<eng::Node*>(sender);
    if (node != nullptr) {
        onButton(node->getTag());
    }
}

// Starts the music but never stops it; switching off relies on toggleMusic having stopped it
// already. Without a music button it does nothing at all, so no music starts either.
void ScreenLayer::ShowBtnMusic() {
    if (btnMusic == nullptr) {
        return;
    }
    if (GameData::sharedGameData()->getBackGroundMusic()) {
        SoundManager::sharedSoundManager()->playBackgroundMusic(music_);
        btnMusic->loadTextureNormal(assets::kMusicOn);
    } else {
        btnMusic->loadTextureNormal(assets::kMusicOff);
    }
}

void ScreenLayer::onKeyReleased(int keyCode, eng::Event& /*event*/) {
    if (keyCode == eng::KeyCode::Back) {
        onBackKey();
    }
}

void ScreenLayer::registerBackKey() {
    auto listener = eng::KeyListener::create();
    listener->onKeyReleased = [this](int keyCode, eng::Event& event) {
        onKeyReleased(keyCode, event);
    };
    eng::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                          this);
}

eng::Node* ScreenLayer::loadLayout(const char* file, bool shiftByOrigin) {
    // Kept before loading, so that later lookup messages can name the file even when the load
    // fails.
    layoutFile_ = file;
    eng::RefPtr<eng::Node> root = eng::UILoader::load(file);
    if (!root) {
        eng::log("%s: layout %s missing; the screen goes on without it", className_, file);
        return nullptr;
    }
    addChild(root);
    if (shiftByOrigin) {
        root->setPositionX(root->getPositionX() + eng::Director::instance().getVisibleOrigin().x);
    }
    GameData::AddNodeX(root.get(), 0.5f);
    return root.get();
}

eng::Node* ScreenLayer::findNode(eng::Node* from, std::initializer_list<int> path,
                                 const char* kind) {
    eng::Node* node = from;
    std::size_t depth = 0;
    for (const int tag : path) {
        // Each tag is sought among the children of the node found before it. A null start gives a
        // null child, so after a failed load the first tag is reported as missing under the root.
        eng::Node* child = node != nullptr ? node->getChildByTag(tag) : nullptr;
        if (child == nullptr) {
            // Several lookups pass through the same missing parent: name it once.
            const std::string missing = pathText(path, depth + 1);
            // The remembered text ends at the tag that failed. If 113 is missing under 111, the
            // lookup of 111/113/148 is recorded as "111/113", and a later lookup of 111/113 stays
            // silent.
            if (std::find(missingPaths_.begin(), missingPaths_.end(), missing) ==
                missingPaths_.end()) {
                missingPaths_.push_back(missing);
                // The expected kind fits the last tag of the path alone; a tag missing on the way
                // there is called a plain widget.
                eng::log("%s: %s has no %s with tag %i under %s; going on without it", className_,
                         layoutFile_, depth + 1 == path.size() ? kind : "widget", tag,
                         pathText(path, depth).c_str());
            }
            return nullptr;
        }
        node = child;
        ++depth;
    }
    return node;
}

void ScreenLayer::logWrongKind(std::initializer_list<int> path, const char* kind) const {
    eng::log("%s: %s widget %s is not a %s; going on without it", className_, layoutFile_,
             pathText(path, path.size()).c_str(), kind);
}

void ScreenLayer::handleClicks(eng::Widget* widget) {
    if (widget != nullptr) {
        widget->addTouchEventListener(
            [this](eng::Ref* sender, eng::TouchEventType type) { BtnClickCallBack(sender, type); });
    }
}

void ScreenLayer::handleClicks(eng::Node* root, int holder, std::initializer_list<int> buttons) {
    for (const int tag : buttons) {
        handleClicks(findWidget<eng::Button>(root, {holder, tag}));
    }
}

int ScreenLayer::inCampaign(const char* what, int value, int last) const {
    // With last 2, a value of 5 becomes 2 and -1 becomes 0. last must not be negative, since
    // std::clamp needs its bounds in order.
    const int kept = std::clamp(value, 0, last);
    if (kept != value) {
        eng::log("%s: %s %i is not in the campaign; counting it as %i", className_, what, value,
                 kept);
    }
    return kept;
}

eng::Button* ScreenLayer::makeButton(const char* normal, const char* pressed, int tag) {
    auto button = eng::Button::create(normal, pressed, "");
    if (!button) {
        eng::log("%s: could not make button %i", className_, tag);
        return nullptr;
    }
    button->setTag(tag);
    handleClicks(button.get());
    // From here the layer holds the button, so the raw pointer returned below outlives the local
    // reference. Callers must not keep it longer than the layer.
    addChild(button, kCodeButtonZ);
    return button.get();
}

eng::Button* ScreenLayer::makeMusicButton(int tag, const char* music) {
    // The pointer is kept, not the text, so the name must live as long as the layer.
    music_ = music;
    btnMusic = makeButton(assets::kMusicOn, "", tag);
    return btnMusic;
}

eng::Button* ScreenLayer::makeMenuBackButton(int tag) {
    eng::Button* back = makeButton(assets::kBackButton, "", tag);
    if (back != nullptr) {
        const auto& director = eng::Director::instance();
        back->setFlippedX(true);
        back->setPosition(director.getVisibleOrigin().x + back->getContentSize().width / 2,
                          director.getVisibleSize().height - kMenuButtonDrop);
    }
    return back;
}

eng::Button* ScreenLayer::makeMenuMusicButton(int tag) {
    eng::Button* music = makeMusicButton(tag, assets::kMusicMenu);
    if (music != nullptr) {
        const auto& director = eng::Director::instance();
        // Half the picture's width in from the right edge keeps all of it on screen: with origin
        // 0, width 960 and a picture 80 wide, the centre is at 920.
        music->setPosition(director.getVisibleOrigin().x + director.getVisibleSize().width -
                               music->getContentSize().width / 2,
                           director.getVisibleSize().height - kMenuButtonDrop);
    }
    return music;
}

void ScreenLayer::toggleMusic() {
    GameData* data = GameData::sharedGameData();
    data->Doflush();
    // The music is stopped here because ShowBtnMusic does not do it. The switch must change before
    // that call, which reads it again to pick the picture and to start the music when it is on.
    if (data->getBackGroundMusic()) {
        SoundManager::sharedSoundManager()->stopBackgroundMusic();
        data->setBackGroundMusic(false);
    } else {
        data->setBackGroundMusic(true);
    }
    data->Doflush();
    ShowBtnMusic();
}

} // namespace lumbrix
