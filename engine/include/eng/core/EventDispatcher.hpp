#pragma once

#include "eng/base/RefPtr.hpp"
#include "eng/base/Vec2.hpp"
#include "eng/core/Event.hpp"
#include "eng/core/EventListener.hpp"
#include "eng/core/KeyListener.hpp"
#include "eng/core/Touch.hpp"
#include "eng/core/TouchListener.hpp"

#include <cstddef>
#include <memory>
#include <vector>

namespace eng {

class Node;

// Hears the player's input as it goes to the running scene (a recorder of a battle). Touches
// and keys that no scene receives (during a transition, a move with no touch down) are not
// reported, nor input a listener sends from inside its callback: that comes again whenever
// the input that caused it does.
class InputObserver {
public:
    enum class Kind { TouchBegan, TouchMoved, TouchEnded, TouchCancelled, KeyPressed, KeyReleased };
    virtual ~InputObserver() = default;
    // Called before any listener hears it; `location` for touches, `keyCode` for keys.
    virtual void onInput(Kind kind, Vec2 location, int keyCode) = 0;
};

// Routes the single touch and key events to listeners of the running scene, in scene-graph
// order (what is drawn on top first). No input is delivered while a transition runs.
// Callbacks may send input themselves (cancel the touch, press a key): every dispatch walks
// its own list, and a touch ended by a callback is over for the listeners not yet called.
// Reach it through Director::instance().getEventDispatcher().
class EventDispatcher {
public:
    // Registers `listener` for `node`. A listener serves one node: registering one that is
    // already registered is refused with a log line (use clone()). The listener is dropped
    // when the node is cleaned up or destroyed.
    void addEventListenerWithSceneGraphPriority(const RefPtr<EventListener>& listener, Node* node);
    void removeEventListenersForNode(Node* node);
    void removeAllEventListeners();
    [[nodiscard]] std::size_t getListenerCount() const { return listeners_.size(); }

    // Input side (the runner's SDL events, the headless driver, tests). Points are world
    // coordinates (design units, y up).
    void touchBegan(Vec2 location);
    void touchMoved(Vec2 location);
    void touchEnded(Vec2 location);
    void touchCancelled(Vec2 location);
    // True when a key listener of the running scene received the key (none does during a
    // transition or before the first scene).
    bool keyPressed(int keyCode);
    bool keyReleased(int keyCode);
    // True between a began and the end of that touch.
    [[nodiscard]] bool isTouchDown() const { return touchDown_; }
    // Forgets the current touch without telling anyone (a transition starts).
    void dropTouch();
    // Cancels the current touch, if any, where it was last seen: the app went to the
    // background, so the finger's release will not come to this game.
    void cancelTouch();
    // One observer at a time (non-owning); null removes it.
    void setInputObserver(InputObserver* observer) { observer_ = observer; }
    [[nodiscard]] InputObserver* getInputObserver() const { return observer_; }

private:
    using ListenerList = std::vector<RefPtr<EventListener>>;
    // The list one dispatch walks: one per nesting level, kept for reuse so steady input
    // allocates nothing; handed back (emptied) when the dispatch returns.
    class Scratch {
    public:
        explicit Scratch(EventDispatcher& owner);
        ~Scratch();
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;
        ListenerList& list;

    private:
        EventDispatcher& owner_;
    };
    // Counts the input calls in progress, so that only the outermost is observed.
    class Nesting {
    public:
        explicit Nesting(EventDispatcher& owner) : owner_(owner) { ++owner_.inputDepth_; }
        ~Nesting() { --owner_.inputDepth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        EventDispatcher& owner_;
    };
    void observe(InputObserver::Kind kind, Vec2 location, int keyCode = 0) const;
    void collect(EventListener::Kind kind, ListenerList& out);
    bool dispatchKey(int keyCode, KeyListener::KeyCallback KeyListener::*callback);
    void collectFrom(Node* node, EventListener::Kind kind, ListenerList& out);
    void releaseTouch(Vec2 location, bool cancelled);
    void finishTouch(Vec2 location, bool cancelled);
    [[nodiscard]] static bool inputBlocked();
    // True while touch `id` is down: a callback may have ended it or begun another.
    [[nodiscard]] bool touchStillDown(int id) const;

    std::vector<RefPtr<EventListener>> listeners_;
    std::vector<RefPtr<TouchListener>> claimed_; // listeners that claimed the touch
    std::vector<std::unique_ptr<ListenerList>> scratch_;
    std::size_t scratchInUse_ = 0;
    Touch touch_;
    int nextTouchId_ = 0;
    bool touchDown_ = false;
    InputObserver* observer_ = nullptr;
    int inputDepth_ = 0;
};

} // namespace eng
