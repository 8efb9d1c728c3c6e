#include "battle/SpriteModel.hpp"

#include "assets/AssetNames.hpp"
#include "battle/BattleTables.hpp"

#include <cstdio>
#include <eng/core/Director.hpp>
#include <eng/core/Scene.hpp>

namespace {

// The count as the label shows it, truncated toward zero; out-of-range values are held at
// the ends instead of overflowing.
int truncatedCount(float count) {
    constexpr float kLimit = 2.0e9f;
    if (!(count > -kLimit)) {
        return static_cast<int>(-kLimit);
    }
    if (!(count < kLimit)) {
        return static_cast<int>(kLimit);
    }
    return static_cast<int>(count);
}

} // namespace

eng::RefPtr<SpriteModel> SpriteModel::create(int ownerIn) {
    auto pen = eng::createWith<SpriteModel>(&eng::Sprite::initWithFile,
                                            std::string(lumbrix::assets::kPenBase));
    if (!pen) {
        return nullptr;
    }
    auto picture = eng::Sprite::create();
    pen->picture = picture.get();
    pen->addChild(picture, 100);
    picture->setPosition(pen->getCenterPositon());
    pen->owner = ownerIn;
    return pen;
}

eng::RefPtr<SpriteModel> SpriteModel::create(const char* imageFile) {
    return eng::createWith<SpriteModel>(&eng::Sprite::initWithFile, std::string(imageFile));
}

eng::RefPtr<SpriteModel> SpriteModel::createWithFrame(const char* frameName) {
    return eng::createWith<SpriteModel>(&eng::Sprite::initWithSpriteFrameName,
                                        std::string(frameName));
}

eng::Vec2 SpriteModel::getCenterPositon() const {
    const eng::Size s = getContentSize();
    return {s.width / 2, s.height / 2};
}

eng::Vec2 SpriteModel::getBottomPositon_half() const {
    const eng::Size s = getContentSize();
    return {s.width / 2, getPositionY() + s.height / 8};
}

eng::Vec2 SpriteModel::getBottomPositon2() const {
    const double halfHeight = static_cast<double>(getContentSize().height) / 2;
    const double y =
        static_cast<double>(getPositionY()) - halfHeight * 1.1 * static_cast<double>(baseScale);
    return {getPositionX(), static_cast<float>(y)};
}

float SpriteModel::ownerRate() const {
    if (owner == 0) {
        return playerGrowthRate;
    }
    const int g = group < 0 ? 0 : (group > 2 ? 2 : group);
    return enemyGrowthByGroup[static_cast<std::size_t>(g)];
}

void SpriteModel::addScore(float dt) {
    if (owner < 0) {
        return;
    }
    // The product in single precision, the division and the sum in double, kept as float:
    // this is what makes the figures match to the last bit.
    const float factor = growthBySize[static_cast<std::size_t>(clampSizeClass(size))];
    const float product = ownerRate() * factor * dt;
    score = static_cast<float>(static_cast<double>(score) + static_cast<double>(product) / 0.5);
    updateUI(0.0f);
}

void SpriteModel::reduceScore(float dt) {
    if (owner < 0) {
        return;
    }
    const float capacity = ball != nullptr
                               ? static_cast<float>(ball->capacity)
                               : capacityBySize[static_cast<std::size_t>(clampSizeClass(size))];
    if (!(score > capacity)) {
        return;
    }
    const double t = static_cast<double>(ownerRate() * dt) / 0.5;
    score = static_cast<float>(static_cast<double>(score) - 2.0 * t);
    updateUI(0.0f);
}

int SpriteModel::getHalfScore() {
    score = score / 2;
    updateUI(0.0f);
    return truncatedCount(score);
}

void SpriteModel::showHuang(bool show) {
    huangShown = show;
    if (huang != nullptr) {
        huang->setVisible(show);
    }
}

void SpriteModel::captureWord(int newOwner) {
    updateUI(0.0f);
    owner = newOwner;
    if (ball != nullptr) {
        ball->owner = newOwner;
    }
    if (score < 0) {
        score = -score;
    }
    // Show the new owner's colours at once rather than at the next change of letter.
    updateUI(1.0f);
}

void SpriteModel::updateUI() {
    if (picture != nullptr) {
        // Judged where the pen stands on the screen: the field may be scaled or centred. The
        // screen is the one the battle was laid out for, even after the window was resized.
        const auto& director = eng::Director::instance();
        const eng::Scene* scene = getScene();
        const float laidOut = scene != nullptr ? scene->getLayoutSize().width : 0.0f;
        const float width = laidOut > 0 ? laidOut : director.getVisibleSize().width;
        const float middle = director.getVisibleOrigin().x + width / 2;
        const eng::Node* parent = getParent();
        const float x =
            parent != nullptr ? parent->convertToWorldSpace(getPosition()).x : getPositionX();
        picture->setFlippedX(x < middle);
    }
    updateUI(1.0f);
}

void SpriteModel::updateUI(float force) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", truncatedCount(score));
    if (scoreLabel != nullptr) {
        scoreLabel->setString(text);
    }
    const int letter = frameLetterIndex(score);
    if (letter == frameLevel && force == 0.0f) {
        return;
    }
    if (owner < 0) {
        return;
    }
    frameLevel = letter;
    if (picture != nullptr) {
        char name[lumbrix::assets::kSheepFrameNameSize];
        std::snprintf(name, sizeof name, lumbrix::assets::kSheepFrameFormat, owner,
                      frameLetters[static_cast<std::size_t>(letter)]);
        picture->setSpriteFrame(name);
    }
}

void SpriteModel::startWalk(eng::Vec2 to, float duration) {
    walking = true;
    walkFrom = getPosition();
    walkTo = to;
    walkDuration = eng::toTicks(duration);
    walkElapsed = 0;
}

bool SpriteModel::stepWalk(float dt) {
    if (!walking) {
        return false;
    }
    walkElapsed += eng::toTicks(dt);
    // Driven by progress through the leg, so a long frame still ends exactly on the point.
    if (walkElapsed >= walkDuration) {
        setPosition(walkTo);
        walking = false;
        return true;
    }
    const auto t =
        static_cast<float>(static_cast<double>(walkElapsed) / static_cast<double>(walkDuration));
    setPosition(walkFrom + (walkTo - walkFrom) * t);
    return false;
}
