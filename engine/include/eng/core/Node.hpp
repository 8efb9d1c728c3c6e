#pragma once

#include "eng/base/Rect.hpp"
#include "eng/base/Ref.hpp"
#include "eng/base/RefPtr.hpp"
#include "eng/base/Size.hpp"
#include "eng/base/Ticks.hpp"
#include "eng/base/Transform.hpp"
#include "eng/base/Vec2.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng {

class Action;
class Renderer;
class Scene;

// What the scene dump reports beyond the common node fields.
struct NodeInfo {
    std::string image; // picture file shown, if any
    std::string frame; // sprite-frame name shown, if any
    std::string text;  // label text, if any
};

// A node of the scene graph. A parent owns its children (RefPtr); getParent() is a
// non-owning back pointer.
//
// Coordinates: y up, in design units. A child's position is in its parent's space, whose
// origin is the parent's bottom-left content corner; the child's anchor point (a fraction of
// its content size) sits at that position. Rotation is in degrees, clockwise.
//
// Children are kept sorted by local z-order; equal z-orders keep the order of adding. Drawing
// goes children with z < 0, the node itself, then the others; touches go the reverse way.
class Node : public Ref {
public:
    [[nodiscard]] static RefPtr<Node> create();

    Node();
    ~Node() override;

    // Second creation step; overrides call the base first and return false on failure.
    virtual bool init();

    // --- hierarchy ---
    // A child already having a parent is refused with a log line.
    void addChild(const RefPtr<Node>& child);
    void addChild(const RefPtr<Node>& child, int localZOrder);
    void addChild(const RefPtr<Node>& child, int localZOrder, int tag);
    // First direct child with the tag, or null.
    [[nodiscard]] Node* getChildByTag(int tag) const;
    template <class T> [[nodiscard]] T* getChildByTag(int tag) const {
        return dynamic_cast<T*>(getChildByTag(tag));
    }
    [[nodiscard]] const std::vector<RefPtr<Node>>& getChildren() const { return children_; }
    [[nodiscard]] std::size_t getChildrenCount() const { return children_.size(); }
    [[nodiscard]] Node* getParent() const { return parent_; } // non-owning
    // The scene this node is in (walking up), or null.
    [[nodiscard]] Scene* getScene() const;

    // Safe inside this node's own callbacks (the dispatcher holds a reference meanwhile).
    // cleanup stops the actions, timers and input listeners of the whole subtree.
    void removeFromParent(bool cleanup = true);
    void removeChild(Node* child, bool cleanup = true);

    // Changing the z-order of a child re-sorts it among its siblings (it then counts as
    // the newest of its z-order).
    void setLocalZOrder(int z);
    [[nodiscard]] int getLocalZOrder() const { return localZOrder_; }
    // Global z-order of the draw commands this node queues (0; higher draws later).
    [[nodiscard]] float getGlobalZOrder() const { return globalZOrder_; }

    // --- geometry ---
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    void setPositionX(float x) { position_.x = x; }
    [[nodiscard]] Vec2 getPosition() const { return position_; }
    [[nodiscard]] float getPositionX() const { return position_.x; }
    [[nodiscard]] float getPositionY() const { return position_.y; }

    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
    }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    // The x scale (equal to y for uniform scales).
    [[nodiscard]] float getScale() const { return scaleX_; }
    [[nodiscard]] float getScaleX() const { return scaleX_; }
    [[nodiscard]] float getScaleY() const { return scaleY_; }

    void setRotation(float degreesClockwise) { rotation_ = degreesClockwise; }
    [[nodiscard]] float getRotation() const { return rotation_; }

    void setAnchorPoint(Vec2 fraction) { anchor_ = fraction; }
    [[nodiscard]] Vec2 getAnchorPoint() const { return anchor_; }
    [[nodiscard]] Vec2 getAnchorPointInPoints() const {
        return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    }

    virtual void setContentSize(Size size) { contentSize_ = size; }
    [[nodiscard]] Size getContentSize() const { return contentSize_; }
    // The content rectangle in the parent's space (axis-aligned bounds after transform).
    [[nodiscard]] Rect getBoundingBox() const;

    void setVisible(bool v) { visible_ = v; }
    [[nodiscard]] bool isVisible() const { return visible_; }

    // Decoration whose motion (a pulse, a swing) may be shown at a lower rate while nothing
    // else on the screen changes: the window then draws such frames less often (its clock
    // and every timer run on as ever). Children share it.
    void setAmbient(bool ambient) { ambient_ = ambient; }
    [[nodiscard]] bool isAmbient() const { return ambient_; }

    // 0..255; multiplies down the tree (a child's drawn opacity is its own times its
    // parent's drawn opacity / 255).
    void setOpacity(std::uint8_t o) { opacity_ = o; }
    [[nodiscard]] std::uint8_t getOpacity() const { return opacity_; }
    // The opacity as drawn: own opacity times every ancestor's.

    void setTag(int tag) { tag_ = tag; }
    [[nodiscard]] int getTag() const { return tag_; }
    void setName(std::string name) { name_ = std::move(name); }
    [[nodiscard]] const std::string& getName() const { return name_; }

    [[nodiscard]] Transform getNodeToParentTransform() const;
    [[nodiscard]] Transform getNodeToWorldTransform() const;
    [[nodiscard]] Transform getWorldToNodeTransform() const;
    // World = the running scene's space (design units of the visible area, origin bottom-left).
    [[nodiscard]] Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    [[nodiscard]] Vec2 convertToWorldSpace(Vec2 nodePoint) const;

    // --- lifecycle ---
    // Called when the node joins / leaves a running scene. Overrides call the base first.
    virtual void onEnter();
    virtual void onExit();
    // Stops actions, timers and input listeners of this node and its subtree.
    virtual void cleanup();
    [[nodiscard]] bool isRunning() const { return running_; }

    // --- actions ---
    // Starts the action on this node (it advances while the node is running). An action
    // object serves one node at a time. Returns the action (non-owning).
    Action* runAction(const RefPtr<Action>& action);
    void stopAllActions();
    [[nodiscard]] std::size_t getNumberOfRunningActions() const;

    // --- timers ---
    // Calls `callback` every `interval` seconds (0: every frame) with the time elapsed since
    // its previous call (the accumulated frame times, counted in whole ticks: frames that fill
    // the interval exactly hand it the interval itself). Rescheduling a key only changes its
    // interval. Timers advance while the node is running; they pause when it leaves the scene
    // and are removed by cleanup.
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void unschedule(const std::string& key);
    [[nodiscard]] bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Calls update(dt) every frame before the timers.
    void scheduleUpdate();
    virtual void update(float dt);

    // --- drawing ---
    // Queues this node's own drawing. `transform` maps node space to world space; `opacity`
    // is the drawn opacity. Plain nodes draw nothing.
    virtual void draw(Renderer& renderer, const Transform& transform, std::uint8_t opacity);
    // Draws the subtree (skipped when invisible). The engine calls it; overriding is rare.
    virtual void visit(Renderer& renderer, const Transform& parentTransform,
                       std::uint8_t parentOpacity);

    // The scene dump's extra fields.
    virtual void describe(NodeInfo& info) const;
    // Type name shown in the dump (the class name, without the engine's namespace).
    [[nodiscard]] std::string getTypeName() const;

    // Engine-internal: per-frame advance of timers and actions (the director calls it).
    void tickScheduled(Ticks dt);

private:
    struct Timer;
    void insertChild(const RefPtr<Node>& child);
    void detachChildren(std::span<const RefPtr<Node>> leaving, bool cleanup);
    void addTimer(const std::string& key, std::function<void(float)> callback, float interval);
    void updateSchedulerRegistration();
    [[nodiscard]] bool hasScheduledWork() const;
    void sweepFinished();
    friend class EventDispatcher;

    Node* parent_ = nullptr; // non-owning
    std::vector<RefPtr<Node>> children_;
    Vec2 position_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    Vec2 anchor_;
    Size contentSize_;
    bool visible_ = true;
    bool ambient_ = false;
    bool running_ = false;
    bool ticking_ = false;
    bool inScheduler_ = false;
    bool updateScheduled_ = false;
    std::uint8_t opacity_ = 255;
    int tag_ = -1;
    int localZOrder_ = 0;
    float globalZOrder_ = 0.0f;
    std::uint64_t orderOfArrival_ = 0;
    std::string name_;
    std::vector<RefPtr<Action>> actions_;
    std::vector<std::unique_ptr<Timer>> timers_;
    int listenerCount_ = 0; // input listeners registered for this node
};

} // namespace eng
