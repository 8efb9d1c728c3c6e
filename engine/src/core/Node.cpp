#include "eng/core/Node.hpp"

#include "core/FrameRenderer.hpp"
#include "core/Internal.hpp"
#include "eng/base/Log.hpp"
#include "eng/core/Action.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/EventDispatcher.hpp"
#include "eng/core/Scene.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <numbers>
#include <typeinfo>

namespace eng {
namespace {
// Order of adding, shared by all nodes, so equal z-orders keep it.
std::uint64_t g_arrival = 0;
} // namespace

struct Node::Timer {
    std::string key;
    std::function<void(float)> callback;
    Ticks interval = 0;
    Ticks elapsed = 0;
    bool dead = false;
};

RefPtr<Node> Node::create() {
    return eng::create<Node>();
}

Node::Node() = default;

// Children may outlive the node through other references, so their parent link is cleared before
// it would dangle. Ticking and listeners refer to the node by address and are withdrawn too.
Node::~Node() {
    for (auto& child : children_) {
        child->parent_ = nullptr;
    }
    if (inScheduler_) {
        detail::unregisterTicking(this);
    }
    if (listenerCount_ > 0) {
        Director::instance().getEventDispatcher().removeEventListenersForNode(this);
    }
}

bool Node::init() {
    return true;
}

void Node::addChild(const RefPtr<Node>& child) {
    addChild(child, child ? child->localZOrder_ : 0);
}

void Node::addChild(const RefPtr<Node>& child, int localZOrder) {
    addChild(child, localZOrder, child ? child->tag_ : 0);
}

void Node::addChild(const RefPtr<Node>& child, int localZOrder, int tag) {
    if (!child) {
        logError("addChild: null child ignored");
        return;
    }
    if (child->parent_ != nullptr || child.get() == this) {
        logError("addChild: node already has a parent, ignored");
        return;
    }
    child->localZOrder_ = localZOrder;
    child->tag_ = tag;
    insertChild(child);
    child->parent_ = this;
    if (running_ && !child->running_) {
        child->onEnter();
    }
}

// Needs localZOrder_ set beforehand. upper_bound finds the place after siblings of the same z, so
// equal values keep their order of adding: into -1, 0, 0, 2 a new 0 goes just before the 2.
void Node::insertChild(const RefPtr<Node>& child) {
    child->orderOfArrival_ = ++g_arrival;
    const auto pos =
        std::upper_bound(children_.begin(), children_.end(), child->localZOrder_,
                         [](int z, const RefPtr<Node>& n) { return z < n->localZOrder_; });
    children_.insert(pos, child);
}

Node* Node::getChildByTag(int tag) const {
    for (const auto& c : children_) {
        if (c->tag_ == tag) {
            return c.get();
        }
    }
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_ != nullptr) {
        n = n->parent_;
    }
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::removeFromParent(bool cleanup) {
    if (parent_ != nullptr) {
        RefPtr<Node> keep(this);
        parent_->removeChild(this, cleanup);
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    const auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        // A copy, because the list's own reference goes away when the child is erased.
        const RefPtr<Node> leaving = *it;
        detachChildren({&leaving, 1}, cleanup);
    }
}

// Works in two passes. Leaving children first exit, and are cleaned up if asked, while still
// attached, so their callbacks can reach the parent; then they are unlinked. Without cleanup,
// actions and timers stay and go on once the child enters again.
void Node::detachChildren(std::span<const RefPtr<Node>> leaving, bool cleanup) {
    RefPtr<Node> self(this);
    for (const auto& child : leaving) {
        if (child->running_) {
            child->onExit();
        }
        if (cleanup) {
            child->cleanup();
        }
    }
    // Callbacks during onExit may have changed the list: find each child again.
    for (const auto& child : leaving) {
        const auto it = std::find(children_.begin(), children_.end(), child);
        if (it != children_.end()) {
            children_.erase(it);
            child->parent_ = nullptr;
        }
    }
}

// Takes the node out and inserts it again, as the sibling list must stay sorted. It lands behind
// siblings of the same z, even when z is the value it already had.
void Node::setLocalZOrder(int z) {
    if (parent_ == nullptr) {
        localZOrder_ = z;
        return;
    }
    auto& siblings = parent_->children_;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end()) {
        localZOrder_ = z;
        return;
    }
    RefPtr<Node> keep = *it;
    siblings.erase(it);
    localZOrder_ = z;
    parent_->insertChild(keep);
}

// Spans the four transformed corners in the parent's space, without the children. A 100 x 50 node
// turned by 90 degrees reports 50 x 100.
Rect Node::getBoundingBox() const {
    const Transform t = getNodeToParentTransform();
    const Vec2 p[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}),
                       t.apply({contentSize_.width, contentSize_.height}),
                       t.apply({0, contentSize_.height})};
    float minX = p[0].x;
    float maxX = p[0].x;
    float minY = p[0].y;
    float maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// Scales, turns, then moves the anchor point onto position_. At position (100, 50) with anchor
// (10, 10), scale 2 and no turn, tx is 100 - 20 = 80 and ty is 50 - 20 = 30.
Transform Node::getNodeToParentTransform() const {
    const float r = rotation_ * std::numbers::pi_v<float> / 180.0f;
    const float cs = rotation_ == 0.0f ? 1.0f : std::cos(r);
    const float sn = rotation_ == 0.0f ? 0.0f : std::sin(r);
    Transform t;
    // Clockwise rotation with y up: (1, 0) turns towards (cos, -sin).
    t.a = cs * scaleX_;
    t.b = -sn * scaleX_;
    t.c = sn * scaleY_;
    t.d = cs * scaleY_;
    const Vec2 ap = getAnchorPointInPoints();
    t.tx = position_.x - (t.a * ap.x + t.c * ap.y);
    t.ty = position_.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

Transform Node::getNodeToWorldTransform() const {
    Transform t = getNodeToParentTransform();
    for (const Node* p = parent_; p != nullptr; p = p->parent_) {
        t = p->getNodeToParentTransform() * t;
    }
    return t;
}

Transform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

void Node::onEnter() {
    running_ = true;
    updateSchedulerRegistration();
    // A child's onEnter may change the list, so a copy is walked; children that left or already
    // entered are skipped.
    const std::vector<RefPtr<Node>> copy = children_;
    for (const auto& child : copy) {
        if (child->parent_ == this && !child->running_) {
            child->onEnter();
        }
    }
}

// Children exit before the node itself, the reverse of onEnter. Timers and actions are kept; only
// their ticking stops.
void Node::onExit() {
    const std::vector<RefPtr<Node>> copy = children_;
    for (const auto& child : copy) {
        if (child->running_) {
            child->onExit();
        }
    }
    running_ = false;
    updateSchedulerRegistration();
}

// Drops actions, timers, update and listeners for the whole subtree. Within this node's own tick
// the lists are only marked, and emptied when the tick ends.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    updateScheduled_ = false;
    if (listenerCount_ > 0) {
        Director::instance().getEventDispatcher().removeEventListenersForNode(this);
    }
    const std::vector<RefPtr<Node>> copy = children_;
    for (const auto& child : copy) {
        child->cleanup();
    }
    updateSchedulerRegistration();
}

Action* Node::runAction(const RefPtr<Action>& action) {
    if (!action) {
        logError("runAction: null action ignored");
        return nullptr;
    }
    if (std::find(actions_.begin(), actions_.end(), action) != actions_.end()) {
        logError("runAction: the action already runs on this node");
        return action.get();
    }
    actions_.push_back(action);
    action->startWithTarget(this);
    updateSchedulerRegistration();
    return action.get();
}

void Node::stopAllActions() {
    for (const auto& a : actions_) {
        a->stop();
    }
    sweepFinished();
}

std::size_t Node::getNumberOfRunningActions() const {
    return static_cast<std::size_t>(std::count_if(actions_.begin(), actions_.end(),
                                                  [](const auto& a) { return !a->isStopped(); }));
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    for (auto& t : timers_) {
        if (t->key == key && !t->dead) {
            t->interval = toTicks(interval);
            return;
        }
    }
    // A finished or unscheduled timer of the key is never revived: its callback may be the
    // one running now (rescheduling itself), so a fresh timer takes the new callback and the
    // old one is swept after the tick.
    addTimer(key, std::move(callback), interval);
}

void Node::addTimer(const std::string& key, std::function<void(float)> callback, float interval) {
    auto t = std::make_unique<Timer>();
    t->key = key;
    t->callback = std::move(callback);
    t->interval = toTicks(interval);
    timers_.push_back(std::move(t));
    updateSchedulerRegistration();
}

void Node::unschedule(const std::string& key) {
    for (auto& t : timers_) {
        if (t->key == key) {
            t->dead = true;
        }
    }
    sweepFinished();
}

bool Node::isScheduled(const std::string& key) const {
    // During a tick a dead and a live timer can share a key.
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const auto& t) { return t->key == key && !t->dead; });
}

void Node::unscheduleAllCallbacks() {
    for (auto& t : timers_) {
        t->dead = true;
    }
    sweepFinished();
}

void Node::scheduleUpdate() {
    updateScheduled_ = true;
    updateSchedulerRegistration();
}

void Node::update(float) {}

bool Node::hasScheduledWork() const {
    return updateScheduled_ || !timers_.empty() || !actions_.empty();
}

void Node::updateSchedulerRegistration() {
    const bool want = running_ && hasScheduledWork();
    if (want == inScheduler_) {
        return;
    }
    inScheduler_ = want;
    if (want) {
        detail::registerTicking(this);
    } else {
        detail::unregisterTicking(this);
    }
}

void Node::sweepFinished() {
    // Erasing now would shift the indexes the tick is using and could destroy the callback being
    // run.
    if (ticking_) {
        return; // the tick sweeps when it is done with the lists
    }
    std::erase_if(timers_, [](const auto& t) { return t->dead; });
    std::erase_if(actions_, [](const auto& a) { return a->isStopped(); });
    updateSchedulerRegistration();
}

void Node::tickScheduled(Ticks dt) {
    if (!running_ || ticking_) {
        return;
    }
    RefPtr<Node> keep(this);
    ticking_ = true;
    if (updateScheduled_) {
        update(toSeconds(dt));
    }
    // Items added during the tick start next frame; removals are swept afterwards.
    const std::size_t timerCount = timers_.size();
    for (std::size_t i = 0; i < timerCount && running_; ++i) {
        Timer* t = timers_[i].get();
        if (t->dead) {
            continue;
        }
        t->elapsed += dt;
        if (t->elapsed >= t->interval) {
            const Ticks elapsed = t->elapsed;
            t->elapsed = 0;
            t->callback(toSeconds(elapsed));
        }
    }
    const std::size_t actionCount = actions_.size();
    for (std::size_t i = 0; i < actionCount && running_; ++i) {
        Action* a = actions_[i].get();
        if (a->isStopped()) {
            continue;
        }
        RefPtr<Action> hold(a);
        a->step(dt);
        if (!a->isStopped() && a->isDone()) {
            a->stop();
        }
    }
    ticking_ = false;
    sweepFinished();
}

void Node::draw(Renderer&, const Transform&, std::uint8_t) {}

void Node::visit(Renderer& renderer, const Transform& parentTransform, std::uint8_t parentOpacity) {
    if (!visible_) {
        return;
    }
    const Transform t = parentTransform * getNodeToParentTransform();
    const auto op = static_cast<std::uint8_t>(unsigned{opacity_} * parentOpacity / 255);
    if (ambient_) {
        renderer.beginAmbient();
    }
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
        children_[i]->visit(renderer, t, op);
    }
    draw(renderer, t, op);
    for (; i < children_.size(); ++i) {
        children_[i]->visit(renderer, t, op);
    }
    if (ambient_) {
        renderer.endAmbient();
    }
}

void Node::describe(NodeInfo&) const {}

std::string Node::getTypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    // __cxa_demangle allocates with malloc, so the buffer is released with free.
    std::free(demangled);
    // The class name alone: no engine or anonymous namespace in front.
    if (const auto colons = name.rfind("::"); colons != std::string::npos) {
        name.erase(0, colons + 2);
    }
    return name;
}

} // namespace eng
