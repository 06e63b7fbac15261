/*
 * Advances actions by elapsed time and applies their effect to a node. ActionManager::update steps
 * each active entry; interval actions turn the time into a fraction and pass it to update, which
 * blends from values read in startWithTarget. Sequence, Spawn and RepeatForever forward start,
 * step and stop to their children, so starting before stepping matters at every level. Callbacks
 * may stop or add actions in the middle of a step, which is why containers hold a reference to
 * themselves and the manager marks entries before erasing them.
 */
#include "engine/scene/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace eng {
namespace {
// Tolerance in seconds for the rounding error that builds up when many small steps are added.
constexpr double kEps = 1e-9;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

// Near the end the fraction is set to exactly 1 by the same test that isDone uses, so an action
// never reports done before its final value was applied. A zero duration goes to 1 on the first
// step.
void ActionInterval::step(float dt) {
    elapsed_ += dt;
    float t = duration_ <= 0 ? 1.f : float(std::min(1.0, elapsed_ / duration_));
    if (elapsed_ + kEps >= duration_) t = 1.f;
    update(t);
}

bool ActionInterval::isDone() const { return elapsed_ + kEps >= duration_; }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at start rather than at creation, so a fade inside a sequence begins from whatever
    // opacity the earlier actions left.
    from_ = target->getOpacity();
}
void FadeTo::update(float t) {
    // Rounded, not truncated: from 0 to 255 at t = 0.5 gives 127.5, stored as 128.
    if (target_) target_->setOpacity(uint8_t(std::lround(from_ + (float(to_) - from_) * t)));
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getPosition();
    // For a relative move to_ is already the offset. For an absolute one, going from x = 10 to x =
    // 30 gives an offset of 20, and t = 0.5 lands on 20.
    delta_ = relative_ ? to_ : to_ - from_;
}
void MoveTo::update(float t) {
    if (target_) target_->setPosition(from_ + delta_ * t);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    fromX_ = target->getScaleX();
    fromY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(fromX_ + (toX_ - fromX_) * t);
    target_->setScaleY(fromY_ + (toY_ - fromY_) * t);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getRotation();
}
void RotateTo::update(float t) {
    if (target_) target_->setRotation(from_ + (to_ - from_) * t);
}

void CallFunc::step(float) { update(1); }
void CallFunc::update(float) {
    if (done_) return;
    // Set before the call so that a callback leading back here cannot run the function twice. Only
    // a new startWithTarget arms it again.
    done_ = true;
    if (fn_) fn_();
}

// Null entries are skipped, so a caller may pass optional actions without filtering them.
Sequence::Sequence(std::vector<Action*> actions) {
    for (Action* a : actions)
        if (a) actions_.push_back(RefPtr<Action>::adopt(a));
}
Sequence* Sequence::create(std::vector<Action*> actions) { return new Sequence(std::move(actions)); }

float Sequence::getDuration() const {
    float d = 0;
    for (auto& a : actions_) d += a->getDuration();
    return d;
}

void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    index_ = 0;
    // Only the first child starts now. Each later one starts when its turn comes and thus reads
    // the node's state at that moment.
    if (!actions_.empty()) actions_[0]->startWithTarget(target);
}

void Sequence::stop() {
    if (index_ < actions_.size()) actions_[index_]->stop();
    Action::stop();
}

void Sequence::step(float dt) {
    // Time left over when one action ends flows into the next, so the whole sequence takes
    // exactly the sum of its parts; instant actions run as soon as they are reached.
    RefPtr<Action> keep(this); // a callback may stop the node's actions and drop us
    double left = dt;
    while (index_ < actions_.size()) {
        Action* a = actions_[index_].get();
        // Must be read before the step, which uses the time up. With two 0.1 s delays and a step
        // of 0.15, the first leaves about 0.05 for the second.
        double remaining = a->getRemainingTime();
        a->step(float(left));
        if (!a->isDone()) return;
        left = std::max(0.0, left - remaining);
        a->stop();
        if (!target_) return; // stopped from a callback
        // Advanced before the next child starts, so that stop always reaches the child that is
        // active.
        ++index_;
        if (index_ < actions_.size()) actions_[index_]->startWithTarget(target_);
    }
}

double Sequence::getRemainingTime() const {
    double r = 0;
    for (size_t i = index_; i < actions_.size(); ++i) r += actions_[i]->getRemainingTime();
    return r;
}

Spawn::Spawn(std::vector<Action*> actions) {
    for (Action* a : actions)
        if (a) actions_.push_back(RefPtr<Action>::adopt(a));
}
Spawn* Spawn::create(std::vector<Action*> actions) { return new Spawn(std::move(actions)); }

// The longest child sets the duration; with no children it is 0.
float Spawn::getDuration() const {
    float d = 0;
    for (auto& a : actions_) d = std::max(d, a->getDuration());
    return d;
}
void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    for (auto& a : actions_) a->startWithTarget(target);
}
void Spawn::stop() {
    for (auto& a : actions_) a->stop();
    Action::stop();
}
// Finished children are skipped, so they do not apply their end value again while longer ones
// still run.
void Spawn::step(float dt) {
    RefPtr<Action> keep(this);
    for (auto& a : actions_)
        if (!a->isDone()) a->step(dt);
}
double Spawn::getRemainingTime() const {
    double r = 0;
    for (auto& a : actions_) r = std::max(r, a->getRemainingTime());
    return r;
}
bool Spawn::isDone() const {
    return std::all_of(actions_.begin(), actions_.end(), [](auto& a) { return a->isDone(); });
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}
void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}
// For a plain 0.5 s inner action and a step of 0.6, the first round uses 0.5, the action restarts,
// and the remaining 0.1 is stepped into the second round.
void RepeatForever::step(float dt) {
    RefPtr<Action> keep(this);
    double left = dt;
    // Carry the overshoot into the next round so the period stays exact.
    while (target_) {
        double remaining = inner_->getRemainingTime();
        inner_->step(float(left));
        if (!inner_->isDone()) return;
        left -= remaining;
        inner_->stop();
        if (!target_ || inner_->getDuration() <= 0) return; // a zero period would spin
        // Restarted even when no time is left, so the inner action is ready to step when the next
        // frame comes.
        inner_->startWithTarget(target_);
        if (left <= 1e-9) return;
    }
}

void EaseOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}
void EaseOut::update(float t) { inner_->update(std::pow(t, 1.f / rate_)); }
void EaseOut::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// --- ActionManager ---

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    entries_.push_back({RefPtr<Action>::adopt(action), target, paused, false});
    action->startWithTarget(target);
}

// Only marks the entry and stops the action. Erasing here would shift the indices that update may
// be walking at this moment.
void ActionManager::removeAction(Action* action) {
    for (auto& e : entries_)
        if (e.action.get() == action && !e.removed) {
            e.removed = true;
            e.action->stop();
        }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (auto& e : entries_)
        if (e.target == target && !e.removed) {
            e.removed = true;
            e.action->stop();
        }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (auto& e : entries_)
        if (e.target == target && !e.removed && e.action->getTag() == tag) {
            e.removed = true;
            e.action->stop();
            return;
        }
}

// The result is borrowed, and marked entries are passed over even before they are erased.
Action* ActionManager::getActionByTag(int tag, Node* target) const {
    for (auto& e : entries_)
        if (e.target == target && !e.removed && e.action->getTag() == tag) return e.action.get();
    return nullptr;
}

// Paused actions count as running here.
int ActionManager::getNumberOfRunningActions(Node* target) const {
    return int(std::count_if(entries_.begin(), entries_.end(),
                             [&](auto& e) { return e.target == target && !e.removed; }));
}

void ActionManager::pauseTarget(Node* target) {
    for (auto& e : entries_)
        if (e.target == target) e.paused = true;
}
void ActionManager::resumeTarget(Node* target) {
    for (auto& e : entries_)
        if (e.target == target) e.paused = false;
}

void ActionManager::update(float dt) {
    // Actions may start or stop other actions while stepping; step those present now.
    size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        if (entries_[i].removed || entries_[i].paused) continue;
        // This reference keeps the action alive if a callback removes it or the vector moves its
        // entries during the step.
        RefPtr<Action> a = entries_[i].action;
        a->step(dt);
        // entries_ may have grown (and moved); look the entry up again by index.
        if (i < entries_.size() && !entries_[i].removed && a->isDone()) {
            entries_[i].removed = true;
            a->stop();
        }
    }
    // Erased once the loop is over, which keeps every index valid while actions are stepping.
    std::erase_if(entries_, [](auto& e) { return e.removed; });
}

} // namespace eng
