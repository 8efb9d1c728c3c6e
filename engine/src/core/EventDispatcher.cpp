/*
 * Delivers touch and key input to listeners attached to nodes of the running scene. Listeners sit
 * in one flat list; for a new touch or a key, the visible node tree is walked in draw order to
 * gather candidates, which are then called from the back, topmost first. Listeners that accept a
 * touch's start are remembered in claimed_, and they alone receive its moves and its end or
 * cancel. Callbacks may add or remove listeners or start other input, so loops run over scratch
 * copies and recheck each listener before calling it.
 */
#include "eng/core/EventDispatcher.hpp"

#include "eng/base/Log.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/KeyListener.hpp"
#include "eng/core/Node.hpp"
#include "eng/core/Scene.hpp"
#include "eng/core/TouchListener.hpp"

#include <algorithm>

namespace eng {

RefPtr<TouchListener> TouchListener::create() {
    return RefPtr<TouchListener>(new TouchListener());
}

RefPtr<TouchListener> TouchListener::clone() const {
    // The node and the registration are not copied, so the clone can be registered for a different
    // node while this listener stays where it is.
    RefPtr<TouchListener> copy = create();
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    copy->swallow_ = swallow_;
    copy->setEnabled(isEnabled());
    return copy;
}

RefPtr<KeyListener> KeyListener::create() {
    return RefPtr<KeyListener>(new KeyListener());
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(const RefPtr<EventListener>& listener,
                                                             Node* node) {
    if (!listener || node == nullptr) {
        logError("event listener: null listener or node ignored");
        return;
    }
    // A listener has a single node_ field, so a second registration would overwrite the first and
    // leave that node's listenerCount_ too high.
    if (listener->registered_) {
        logError("event listener: already registered for a node; register a clone() instead");
        return;
    }
    listener->registered_ = true;
    listener->node_ = node;
    ++node->listenerCount_;
    listeners_.push_back(listener);
}

void EventDispatcher::removeEventListenersForNode(Node* node) {
    if (node == nullptr) {
        return;
    }
    std::erase_if(listeners_, [node](const RefPtr<EventListener>& l) {
        if (l->node_ != node) {
            return false;
        }
        // Claims and scratch lists may still hold a reference to this listener; clearing these
        // fields is what makes a dispatch already under way skip it.
        l->node_ = nullptr;
        l->registered_ = false;
        return true;
    });
    node->listenerCount_ = 0;
}

void EventDispatcher::removeAllEventListeners() {
    for (const auto& l : listeners_) {
        if (l->node_ != nullptr) {
            l->node_->listenerCount_ = 0;
        }
        l->node_ = nullptr;
        l->registered_ = false;
    }
    listeners_.clear();
    // The touch in progress is forgotten without a cancel callback, and a touch loop that is
    // running stops at its next touchStillDown check.
    dropTouch();
}

// Borrows a reusable list for one dispatch. Lists are handed out like a stack: with two in use, a
// nested dispatch takes index 2, adding it if needed. Each list is held by pointer, so growing
// scratch_ does not invalidate the references that outer dispatches hold.
EventDispatcher::Scratch::Scratch(EventDispatcher& owner)
    : list([&owner]() -> ListenerList& {
          if (owner.scratchInUse_ == owner.scratch_.size()) {
              owner.scratch_.push_back(std::make_unique<ListenerList>());
          }
          return *owner.scratch_[owner.scratchInUse_++];
      }()),
      owner_(owner) {}

EventDispatcher::Scratch::~Scratch() {
    // Releases the listener references before the list goes back for reuse.
    list.clear();
    --owner_.scratchInUse_;
}

bool EventDispatcher::inputBlocked() {
    return Director::instance().isInTransition();
}

// Appends listeners in draw order: children with negative z, the node itself, then the remaining
// children. With children at z -1, 0 and 2, the backward walk visits 2, 0, the node, then -1. This
// relies on children being sorted by z. An invisible node hides its whole subtree from input.
void EventDispatcher::collectFrom(Node* node, EventListener::Kind kind, ListenerList& out) {
    if (!node->isVisible()) {
        return;
    }
    const auto& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        collectFrom(children[i].get(), kind, out);
    }
    // The count spares nodes without listeners a scan of the full list.
    if (node->listenerCount_ > 0) {
        // Pushed in reverse so that, walked backwards, one node's listeners keep the order
        // they were registered in.
        for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
            if ((*it)->node_ == node && (*it)->getKind() == kind) {
                out.push_back(*it);
            }
        }
    }
    for (; i < children.size(); ++i) {
        collectFrom(children[i].get(), kind, out);
    }
}

void EventDispatcher::collect(EventListener::Kind kind, ListenerList& out) {
    if (Scene* scene = Director::instance().getRunningScene()) {
        collectFrom(scene, kind, out);
    }
}

void EventDispatcher::observe(InputObserver::Kind kind, Vec2 location, int keyCode) const {
    // Input raised while other input is being handled has a greater depth and is not reported.
    if (observer_ != nullptr && inputDepth_ == 1) {
        observer_->onInput(kind, location, keyCode);
    }
}

void EventDispatcher::touchBegan(Vec2 location) {
    const Nesting nesting(*this);
    if (touchDown_) {
        // Only one touch is tracked, so an unfinished one is cancelled at its last location before
        // its state is overwritten.
        finishTouch(touch_.getLocation(), true);
    }
    if (inputBlocked()) {
        return;
    }
    observe(InputObserver::Kind::TouchBegan, location);
    // A fresh id lets the loop below notice a replaced touch: if a callback of touch 7 begins
    // touch 8, touchStillDown(7) is false although a touch is down.
    const int id = ++nextTouchId_;
    touch_.begin(id, location);
    touchDown_ = true;
    claimed_.clear();
    const Scratch candidates(*this);
    collect(EventListener::Kind::Touch, candidates.list);
    Event event;
    // Topmost first: the reverse of draw order.
    for (auto it = candidates.list.rbegin(); it != candidates.list.rend(); ++it) {
        auto* listener = static_cast<TouchListener*>(it->get());
        Node* node = listener->getNode();
        if (!listener->isRegistered() || !listener->isEnabled() || !listener->onTouchBegan ||
            node == nullptr || !node->isRunning()) {
            continue;
        }
        RefPtr<Node> keepNode(node);
        // The callback may remove its own listener, which is still used afterwards.
        RefPtr<TouchListener> keepListener(listener);
        event.setCurrentTarget(node);
        const bool claims = listener->onTouchBegan(touch_, event);
        if (!touchStillDown(id)) {
            break; // the callback ended this touch (or began another one)
        }
        if (claims) {
            claimed_.push_back(keepListener);
            // Swallowing takes effect only together with a claim; a listener that returns false
            // lets the touch through to those beneath.
            if (listener->isSwallowTouches()) {
                break;
            }
        }
    }
    Director::instance().applyPendingScene();
}

void EventDispatcher::touchMoved(Vec2 location) {
    const Nesting nesting(*this);
    if (!touchDown_ || inputBlocked()) {
        return;
    }
    observe(InputObserver::Kind::TouchMoved, location);
    touch_.moveTo(location);
    const int id = touch_.getId();
    const Scratch claimed(*this);
    // Iterates over a copy, because a callback that ends the touch or begins another changes
    // claimed_.
    claimed.list.assign(claimed_.begin(), claimed_.end());
    Event event;
    for (const auto& entry : claimed.list) {
        auto* listener = static_cast<TouchListener*>(entry.get());
        Node* node = listener->getNode();
        // Unlike at the start of a touch, isEnabled is not consulted: a listener disabled after
        // claiming still gets the rest of the touch.
        if (!listener->isRegistered() || !listener->onTouchMoved || node == nullptr ||
            !node->isRunning()) {
            continue;
        }
        RefPtr<Node> keepNode(node);
        event.setCurrentTarget(node);
        listener->onTouchMoved(touch_, event);
        if (!touchStillDown(id)) {
            break;
        }
    }
    Director::instance().applyPendingScene();
}

void EventDispatcher::touchEnded(Vec2 location) {
    releaseTouch(location, false);
}

void EventDispatcher::cancelTouch() {
    if (touchDown_) {
        touchCancelled(touch_.getLocation());
    }
}

void EventDispatcher::touchCancelled(Vec2 location) {
    releaseTouch(location, true);
}

void EventDispatcher::releaseTouch(Vec2 location, bool cancelled) {
    const Nesting nesting(*this);
    if (!touchDown_) {
        return;
    }
    if (inputBlocked()) {
        // During a transition the touch ends silently: claims are cleared and neither the ended
        // nor the cancelled callback runs.
        dropTouch();
        return;
    }
    observe(cancelled ? InputObserver::Kind::TouchCancelled : InputObserver::Kind::TouchEnded,
            location);
    finishTouch(location, cancelled);
    Director::instance().applyPendingScene();
}

void EventDispatcher::finishTouch(Vec2 location, bool cancelled) {
    touch_.moveTo(location);
    // The touch is closed and its claims are taken out before any callback runs, so a touch begun
    // inside a callback keeps its own state and claims.
    touchDown_ = false;
    const Scratch claimed(*this);
    claimed.list.assign(claimed_.begin(), claimed_.end());
    claimed_.clear();
    Event event;
    for (const auto& entry : claimed.list) {
        auto* listener = static_cast<TouchListener*>(entry.get());
        Node* node = listener->getNode();
        const auto& callback = cancelled ? listener->onTouchCancelled : listener->onTouchEnded;
        if (!listener->isRegistered() || !callback || node == nullptr || !node->isRunning()) {
            continue;
        }
        RefPtr<Node> keepNode(node);
        event.setCurrentTarget(node);
        callback(touch_, event);
    }
}

bool EventDispatcher::touchStillDown(int id) const {
    return touchDown_ && touch_.getId() == id;
}

void EventDispatcher::dropTouch() {
    touchDown_ = false;
    claimed_.clear();
}

bool EventDispatcher::keyPressed(int keyCode) {
    return dispatchKey(keyCode, &KeyListener::onKeyPressed);
}

bool EventDispatcher::keyReleased(int keyCode) {
    return dispatchKey(keyCode, &KeyListener::onKeyReleased);
}

// Every key listener of the running scene gets the key, topmost first: a dialog's
// listener does not keep it from the screen beneath.
bool EventDispatcher::dispatchKey(int keyCode, KeyListener::KeyCallback KeyListener::*callback) {
    const Nesting nesting(*this);
    if (inputBlocked()) {
        return false;
    }
    bool received = false;
    observe(callback == &KeyListener::onKeyPressed ? InputObserver::Kind::KeyPressed
                                                   : InputObserver::Kind::KeyReleased,
            {}, keyCode);
    const Scratch candidates(*this);
    collect(EventListener::Kind::Keyboard, candidates.list);
    Event event;
    for (auto it = candidates.list.rbegin(); it != candidates.list.rend(); ++it) {
        auto* listener = static_cast<KeyListener*>(it->get());
        Node* node = listener->getNode();
        const KeyListener::KeyCallback& fn = listener->*callback;
        if (!listener->isRegistered() || !listener->isEnabled() || !fn || node == nullptr ||
            !node->isRunning()) {
            continue;
        }
        RefPtr<Node> keepNode(node);
        event.setCurrentTarget(node);
        fn(keyCode, event);
        received = true;
        // A listener can stop the event to keep the key from those after it.
        if (event.isStopped()) {
            break;
        }
    }
    Director::instance().applyPendingScene();
    return received;
}

} // namespace eng
