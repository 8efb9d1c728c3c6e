// The actions: progress-driven, so every one lands exactly on its target however the frame
// time is split, and containers pass the time left over by one part to the next. Times are
// whole ticks, so a part ends on the very frame that fills its duration.
#include "eng/core/Actions.hpp"

#include "eng/core/Node.hpp"

#include <algorithm>
#include <cmath>

namespace eng {
// --- Action ---

Action::Action(float duration) : duration_(toTicks(duration)) {}

// Subclasses call this first and then read their start values from the target, so an action
// started again sets out from wherever the target is by then.
void Action::startWithTarget(Node* target) {
    target_ = target;
    elapsed_ = 0;
    stopped_ = false;
}

// Time is clamped to the duration, so a late frame still ends at progress 1. updateTime is the
// hook containers replace to work in whole ticks instead of a fraction.
void Action::step(Ticks dt) {
    elapsed_ = std::min(elapsed_ + dt, duration_);
    updateTime(elapsed_);
}

// The comparison comes before the division: a zero duration gives 0 >= 0 and so progress 1, never
// 0 / 0.
void Action::updateTime(Ticks at) {
    update(at >= duration_
               ? 1.0f
               : static_cast<float>(static_cast<double>(at) / static_cast<double>(duration_)));
}

void Action::update(float) {}

// Inverse of updateTime, rounded to the nearest tick: with a duration of 200, progress 0.25 gives
// 50. Progress below 0 counts as 0, and from 1 on the exact duration is returned.
Ticks Action::timeAtProgress(float t) const {
    return t >= 1.0f ? duration_
                     : std::llround(static_cast<double>(std::max(0.0f, t)) *
                                    static_cast<double>(duration_));
}

void Action::stop() {
    stopped_ = true;
}

bool Action::isDone() const {
    return elapsed_ >= duration_;
}

// --- MoveTo ---

MoveTo::MoveTo(float duration, Vec2 position) : Action(duration), end_(position) {}

RefPtr<MoveTo> MoveTo::create(float duration, Vec2 position) {
    return RefPtr<MoveTo>(new MoveTo(duration, position));
}

void MoveTo::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    start_ = target->getPosition();
}

// At the end the target gets end_ itself, since start_ + (end_ - start_) may miss it by a float
// rounding.
void MoveTo::update(float t) {
    target_->setPosition(t >= 1.0f ? end_ : start_ + (end_ - start_) * t);
}

// --- ScaleTo ---

ScaleTo::ScaleTo(float duration, float sx, float sy) : Action(duration), endX_(sx), endY_(sy) {}

RefPtr<ScaleTo> ScaleTo::create(float duration, float scale) {
    return RefPtr<ScaleTo>(new ScaleTo(duration, scale, scale));
}

void ScaleTo::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (t >= 1.0f) {
        target_->setScale(endX_, endY_);
    } else {
        target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
    }
}

// --- RotateTo ---

RotateTo::RotateTo(float duration, float degrees) : Action(duration), end_(degrees) {}

RefPtr<RotateTo> RotateTo::create(float duration, float degrees) {
    return RefPtr<RotateTo>(new RotateTo(duration, degrees));
}

void RotateTo::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    start_ = target->getRotation();
    // Takes the shorter way round: from 350 to 10 the difference is -340, which becomes +20. The
    // rotation climbs towards 370, and the last update sets 10, the same angle.
    delta_ = std::fmod(end_ - start_, 360.0f);
    if (delta_ > 180.0f) {
        delta_ -= 360.0f;
    } else if (delta_ < -180.0f) {
        delta_ += 360.0f;
    }
}

void RotateTo::update(float t) {
    target_->setRotation(t >= 1.0f ? end_ : start_ + delta_ * t);
}

// --- FadeOut ---

FadeOut::FadeOut(float duration) : Action(duration) {}

RefPtr<FadeOut> FadeOut::create(float duration) {
    return RefPtr<FadeOut>(new FadeOut(duration));
}

void FadeOut::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeOut::update(float t) {
    const float value = t >= 1.0f ? 0.0f : std::round(static_cast<float>(start_) * (1.0f - t));
    target_->setOpacity(static_cast<std::uint8_t>(value));
}

// --- CallFunc ---

CallFunc::CallFunc(std::function<void()> func) : Action(0.0f), func_(std::move(func)) {}

RefPtr<CallFunc> CallFunc::create(std::function<void()> func) {
    return RefPtr<CallFunc>(new CallFunc(std::move(func)));
}

void CallFunc::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    called_ = false;
}

// Runs the function once per start, however many updates follow. called_ is set before the call,
// so an update from inside the function does not run it again, and keep holds this object, and
// with it func_, until the function returns.
void CallFunc::update(float) {
    if (called_) {
        return;
    }
    called_ = true;
    if (func_) {
        RefPtr<CallFunc> keep(this);
        func_();
    }
}

// --- Sequence ---

Sequence::Sequence(std::vector<RefPtr<Action>> actions) : Action(0.0f) {
    // Null entries go first, because the loops here and in updateTime dereference every part
    // unchecked.
    std::erase_if(actions, [](const RefPtr<Action>& a) { return !a; });
    actions_ = std::move(actions);
    Ticks total = 0;
    for (const auto& a : actions_) {
        // Each part starts where the ones before it end: durations 10, 0 and 20 give starts 0, 10
        // and 10 and a total of 30.
        starts_.push_back(total);
        total += a->getDurationTicks();
    }
    duration_ = total;
}

RefPtr<Sequence> Sequence::create(std::initializer_list<RefPtr<Action>> actions) {
    return RefPtr<Sequence>(new Sequence(std::vector<RefPtr<Action>>(actions)));
}

void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::update(float t) {
    updateTime(timeAtProgress(t));
}

// Finishes every part whose end has been reached, then gives the current one its own local time.
// With durations 10, 0 and 20, a jump to tick 15 completes the first two and updates the third at
// 5.
void Sequence::updateTime(Ticks at) {
    RefPtr<Sequence> keep(this); // a call-back inside may stop and drop this sequence
    while (current_ < actions_.size() && !stopped_) {
        Action* a = actions_[current_].get();
        const Ticks start = starts_[current_];
        const Ticks d = a->getDurationTicks();
        if (at < start) {
            break;
        }
        // Started only when its turn comes, so a part reads the state its predecessors left on the
        // target.
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        if (at >= start + d) {
            a->updateTime(d);
            // The part may have stopped this sequence from a call-back; current_ must not move on
            // then.
            if (stopped_) {
                return;
            }
            a->stop();
            ++current_;
            currentStarted_ = false;
            continue;
        }
        a->updateTime(at - start);
        break;
    }
}

// Only a part that has begun needs stopping; finished ones were stopped in updateTime.
void Sequence::stop() {
    if (current_ < actions_.size() && currentStarted_) {
        actions_[current_]->stop();
    }
    Action::stop();
}

// --- RepeatForever ---

RepeatForever::RepeatForever(const RefPtr<Action>& action) : Action(0.0f), inner_(action) {}

RefPtr<RepeatForever> RepeatForever::create(const RefPtr<Action>& action) {
    return RefPtr<RepeatForever>(new RepeatForever(action));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    roundElapsed_ = 0;
    if (inner_) {
        inner_->startWithTarget(target);
    }
}

void RepeatForever::step(Ticks dt) {
    if (!inner_) {
        return;
    }
    RefPtr<RepeatForever> keep(this);
    const Ticks d = inner_->getDurationTicks();
    // A round without length uses up no time, so the loop below would never catch up; such an
    // action runs once per step instead.
    if (d <= 0) {
        inner_->updateTime(0);
        if (!stopped_) {
            inner_->startWithTarget(target_);
        }
        return;
    }
    roundElapsed_ += dt;
    // Bounded, so a huge step cannot spin for long.
    for (int rounds = 0; roundElapsed_ >= d && rounds < 10000; ++rounds) {
        inner_->updateTime(d);
        if (stopped_) {
            return;
        }
        inner_->stop();
        // The surplus carries over: with a round of 100 and 250 ticks elapsed, two rounds complete
        // and the third is updated at 50.
        roundElapsed_ -= d;
        inner_->startWithTarget(target_);
    }
    // The clamp matters when the round limit was hit; the time still owed stays in roundElapsed_
    // for later steps.
    inner_->updateTime(std::min(roundElapsed_, d));
}

void RepeatForever::stop() {
    if (inner_) {
        inner_->stop();
    }
    Action::stop();
}

} // namespace eng
