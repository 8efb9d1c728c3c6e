// The player's commands: select own pens with one finger, lift it on a target, and the red
// lines that show where the sheep would go.
#include "battle/Lumbrix.hpp"

#include <eng/base/Color.hpp>
#include <eng/base/Rect.hpp>
#include <eng/core/Event.hpp>
#include <eng/core/LineDrawer.hpp>
#include <eng/core/Touch.hpp>

namespace {

constexpr float kLineWidth = 2.0f;
constexpr eng::Color4B kLineColour{255, 0, 0, 255};
// A soft dark edge under the red line, one unit each side: red on grass has little contrast in
// lightness, which is all a red-green colour-blind player sees.
constexpr float kLineEdgeWidth = kLineWidth + 2.0f;
constexpr eng::Color4B kLineEdgeColour{59, 42, 32, 150};

} // namespace

bool Lumbrix::hits(const SpriteModel* pen, eng::Vec2 location) {
    // The base picture's rectangle in the pen's own space: it scales with the pen, and the
    // picture, label and highlight do not enlarge it.
    const eng::Rect area({0, 0}, pen->getContentSize());
    return area.containsPoint(pen->convertToNodeSpace(location));
}

bool Lumbrix::onTouchBegan(eng::Touch& touch, eng::Event& event) {
    fires.fill(nullptr);
    fireCount = 0;
    auto* pen = dynamic_cast<SpriteModel*>(event.getCurrentTarget());
    if (pen == nullptr || !hits(pen, touch.getLocation())) {
        return false;
    }
    if (pen->getOwner() != 0) {
        return false;
    }
    pen->showHuang(true);
    fires[0] = pen;
    fireCount = 1;
    return true;
}

void Lumbrix::onTouchMoved(eng::Touch& touch, eng::Event& /*event*/) {
    const eng::Vec2 location = touch.getLocation();
    // The target is let go only once the finger has left it, so it stays put while the
    // finger rests on it whatever its place in the pen list, also where it overlaps another
    // pen that could be a target.
    const bool onTarget = target != nullptr && hits(target, location);
    for (int i = 0; i < penCount; ++i) {
        SpriteModel* pen = pens[static_cast<std::size_t>(i)];
        if (pen == nullptr || pen->isHuangShown()) {
            continue;
        }
        if (hits(pen, location) && touchPen(pen, onTarget)) {
            return;
        }
        if (!onTarget) {
            letTargetGo();
        }
    }
}

// The finger on a pen not highlighted yet: an own pen joins the selection, any other becomes
// the target. False when that changes nothing: with ten pens selected an own pen counts as
// empty ground.
bool Lumbrix::touchPen(SpriteModel* pen, bool onTarget) {
    const int recordOwner = pen->getBall() != nullptr ? pen->getBall()->owner : pen->getOwner();
    if (recordOwner != 0) {
        if (!onTarget) {
            setTarget(pen);
        }
        return true;
    }
    if (fireCount >= kMaxFires) {
        return false;
    }
    fires[static_cast<std::size_t>(fireCount)] = pen;
    ++fireCount;
    pen->showHuang(true);
    letTargetGo();
    return true;
}

void Lumbrix::setTarget(SpriteModel* pen) {
    letTargetGo();
    target = pen;
    pen->showHuang(true);
}

void Lumbrix::letTargetGo() {
    if (target != nullptr) {
        target->showHuang(false);
        target = nullptr;
    }
}

void Lumbrix::onTouchEnded(eng::Touch& touch, eng::Event& /*event*/) {
    const eng::Vec2 location = touch.getLocation();
    bool onHighlighted = false;
    for (int i = 0; i < penCount && !onHighlighted; ++i) {
        const SpriteModel* pen = pens[static_cast<std::size_t>(i)];
        onHighlighted = pen != nullptr && pen->isHuangShown() && hits(pen, location);
    }
    if (onHighlighted) {
        if (target != nullptr) {
            for (int i = 0; i < fireCount; ++i) {
                sendPlayerFlock(fires[static_cast<std::size_t>(i)], target);
            }
            letTargetGo();
        } else if (fireCount >= 2) {
            SpriteModel* last = fires[static_cast<std::size_t>(fireCount - 1)];
            for (int i = 0; i < fireCount - 1; ++i) {
                sendPlayerFlock(fires[static_cast<std::size_t>(i)], last);
            }
        }
    }
    clearFires();
}

void Lumbrix::onTouchCancelled() {
    // The host took the finger away (a system gesture, a call): nothing is sent, and no
    // highlight is left behind, since highlighted pens are passed over by the next drag.
    letTargetGo();
    clearFires();
}

void Lumbrix::sendPlayerFlock(SpriteModel* from, SpriteModel* to) {
    // A pen lost while the finger was down no longer takes the player's orders.
    if (from == nullptr || to == nullptr || from->getOwner() != 0) {
        return;
    }
    launchFlock(from, to);
}

void Lumbrix::clearFires() {
    for (SpriteModel*& pen : fires) {
        if (pen != nullptr) {
            pen->showHuang(false);
        }
        pen = nullptr;
    }
    fireCount = 0;
}

void Lumbrix::drawLines(eng::LineDrawer& drawer) const {
    if (fireCount == 0) {
        return;
    }
    // Without a target the sheep would go to the last pen selected, which gets no line.
    const SpriteModel* end =
        target != nullptr ? target : fires[static_cast<std::size_t>(fireCount - 1)];
    const int lines = target != nullptr ? fireCount : fireCount - 1;
    struct Stroke {
        float width;
        eng::Color4B colour;
    };
    // Every edge first, so that where two lines cross no edge covers a line.
    for (const Stroke& stroke :
         {Stroke{kLineEdgeWidth, kLineEdgeColour}, Stroke{kLineWidth, kLineColour}}) {
        for (int i = 0; i < lines; ++i) {
            const SpriteModel* pen = fires[static_cast<std::size_t>(i)];
            if (pen != nullptr) {
                drawer.drawLine(pen->getPosition(), end->getPosition(), stroke.width,
                                stroke.colour);
            }
        }
    }
}
