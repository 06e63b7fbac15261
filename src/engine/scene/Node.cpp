/*
 * Implements the scene tree: parent links, enter and exit, transforms, inherited colour and
 * opacity, and drawing. Entering a running tree resumes a node's timers and actions in the
 * Director's services, exiting pauses them, and cleanup() removes them together with its event
 * listeners. Parents hold references to their children, while the link back to the parent is a raw
 * pointer that must be cleared on removal. visit() walks the tree in z order and numbers the nodes
 * as it draws them; EventDispatcher uses those numbers to call the topmost listener first.
 */
#include "engine/scene/Node.h"

#include <algorithm>

#include "engine/gl/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace eng {
namespace {
unsigned drawCounter = 0;
// Shared by all parents and raised on each addition, so it gives siblings of equal z a fixed
// order.
unsigned arrivalCounter = 0;
} // namespace

unsigned nextDrawOrder() { return ++drawCounter; }
void resetDrawOrder() { drawCounter = 0; }

Node::Node() = default;

Node::~Node() {
    // Children outlive nothing: detach them so they do not point back at us.
    for (auto& c : children_) c->parent_ = nullptr;
    // These services know the node by its bare address, and the update timer's lambda captures it,
    // so nothing may stay registered after this point.
    Director& d = Director::getInstance();
    d.getEventDispatcher().removeListenersForNode(this);
    d.getScheduler().unscheduleAllForTarget(this);
    d.getActionManager().removeAllActionsFromTarget(this);
}

RefPtr<Node> Node::create() { return RefPtr<Node>::adopt(new Node()); }

void Node::setPosition(Vec2 p) { position_ = p; }
void Node::setAnchorPoint(Vec2 a) { anchor_ = a; }
void Node::setContentSize(Size s) { contentSize_ = s; }
void Node::setScaleX(float s) { scaleX_ = s; }
void Node::setScaleY(float s) { scaleY_ = s; }
void Node::setRotation(float r) { rotation_ = r; }
void Node::setOpacity(uint8_t o) { opacity_ = o; }

// The result is in the parent's coordinates. All four corners are transformed because rotation can
// make any of them the extreme one: a 10 by 4 node given a quarter turn yields a box 4 wide and 10
// high.
Rect Node::getBoundingBox() const {
    Affine t = getNodeToParentTransform();
    Vec2 p[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}), t.apply({0, contentSize_.height}),
                 t.apply({contentSize_.width, contentSize_.height})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (auto& q : p) {
        minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// Keeps the z order and name the child already has. The null tests are needed because the
// arguments are read before the full overload can reject a null child.
void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0, child ? child->name_ : ""); }
void Node::addChild(Node* child, int z) { addChild(child, z, child ? child->name_ : ""); }

void Node::addChild(Node* child, int z, const std::string& name) {
    // A child that still has a parent is silently refused, so moving a node means removing it from
    // the old parent first.
    if (!child || child->parent_ || child == this) return;
    child->localZ_ = z;
    child->name_ = name;
    child->arrival_ = ++arrivalCounter;
    child->parent_ = this;
    children_.push_back(child);
    childrenDirty_ = true;
    // The child is fully linked by now, so its handlers can reach the parent and scene. Under a
    // parent that is not running, it waits for the parent's own onEnter().
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::removeFromParent() {
    if (parent_) parent_->removeChild(this, true);
}

// Passing false for cleanupChild keeps timers, actions and listeners, so the child can be added
// elsewhere and carry on: onExit() pauses the first two and the next onEnter() resumes them.
void Node::removeChild(Node* child, bool cleanupChild) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
    if (it == children_.end()) return;
    RefPtr<Node> keep = *it; // alive until its exit and clean-up are done
    if (child->running_) child->onExit();
    if (cleanupChild) child->cleanup();
    child->parent_ = nullptr;
    // Find again: onExit handlers may have changed the list.
    it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
    if (it != children_.end()) children_.erase(it);
}

void Node::removeAllChildren() {
    // Copied because removeChild() erases from children_. A child that a handler has already
    // removed is simply not found.
    auto children = children_;
    for (auto& c : children) removeChild(c.get(), true);
}

Node* Node::getChildByName(const std::string& name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

// Checks the direct children first, then searches each child's subtree in turn, so the match need
// not be the nearest one. If the first child has the name two levels down and the second has it
// one level down, the deeper node is returned.
Node* Node::findDescendant(const std::string& name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    for (auto& c : children_)
        if (Node* n = c->findDescendant(name)) return n;
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    if (localZ_ == z) return;
    localZ_ = z;
    // Sorting waits until the parent is next visited, so several changes cost one sort. arrival_
    // is kept, so among equal z values the order of addition still decides.
    if (parent_) parent_->childrenDirty_ = true;
}

// Gives null when the topmost ancestor is not a Scene, as in a tree that has not been attached
// yet.
Scene* Node::getScene() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return dynamic_cast<Scene*>(n);
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

uint8_t Node::getDisplayedOpacity() const {
    // Each step multiplies and divides by 255, rounding down: 128 under a parent of 128 gives
    // 16384 / 255 = 64. The wider type is needed because the product can reach 65025.
    unsigned o = opacity_;
    for (const Node* n = parent_; n; n = n->parent_) o = o * n->opacity_ / 255;
    return uint8_t(o);
}

Color3B Node::getDisplayedColor() const {
    unsigned r = color_.r, g = color_.g, b = color_.b;
    for (const Node* n = parent_; n; n = n->parent_)
        r = r * n->color_.r / 255, g = g * n->color_.g / 255, b = b * n->color_.b / 255;
    return {uint8_t(r), uint8_t(g), uint8_t(b)};
}

// The rightmost factor acts on a point first: anchor shift, scale, rotation, then position, which
// puts the anchor point exactly at position_. With size 100 by 40, anchor (0.5, 0.5), scale 2 and
// position (200, 100), the corner (0, 0) goes to (-50, -20), (-100, -40) and finally (100, 60).
Affine Node::getNodeToParentTransform() const {
    Affine t = Affine::translation(position_.x, position_.y);
    if (rotation_ != 0) t = t * Affine::rotation(rotation_);
    if (scaleX_ != 1 || scaleY_ != 1) t = t * Affine::scaling(scaleX_, scaleY_);
    return t * Affine::translation(-anchor_.x * contentSize_.width, -anchor_.y * contentSize_.height);
}

Affine Node::getNodeToWorldTransform() const {
    Affine t = getNodeToParentTransform();
    for (const Node* n = parent_; n; n = n->parent_) t = n->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToWorldSpace(Vec2 p) const { return getNodeToWorldTransform().apply(p); }
// Needs an invertible transform, so no scale on the node or its ancestors may be zero.
Vec2 Node::convertToNodeSpace(Vec2 p) const { return getNodeToWorldTransform().inverse().apply(p); }

void Node::onEnter() {
    // Set before the children are entered, so a child added by a handler enters at once through
    // addChild(). The running_ test below then keeps it from entering twice.
    running_ = true;
    Director& d = Director::getInstance();
    d.getScheduler().resumeTarget(this);
    d.getActionManager().resumeTarget(this);
    auto children = children_; // handlers may add or remove children
    for (auto& c : children)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    auto children = children_;
    for (auto& c : children)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    auto children = children_;
    for (auto& c : children)
        if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    // Children exit before the node itself, the reverse of onEnter(). The copy holds references,
    // so a child removed by a handler stays valid until the loop ends.
    auto children = children_;
    for (auto& c : children)
        if (c->parent_ == this && c->running_) c->onExit();
    running_ = false;
    Director& d = Director::getInstance();
    d.getScheduler().pauseTarget(this);
    d.getActionManager().pauseTarget(this);
}

// Covers the whole subtree but leaves the children attached and running_ unchanged.
void Node::cleanup() {
    Director& d = Director::getInstance();
    d.getActionManager().removeAllActionsFromTarget(this);
    d.getScheduler().unscheduleAllForTarget(this);
    d.getEventDispatcher().removeListenersForNode(this);
    auto children = children_;
    for (auto& c : children) c->cleanup();
}

void Node::scheduleUpdate() {
    // Starts paused when the node is not running, and onEnter() resumes it; the other scheduling
    // methods and runAction() do the same. The fixed key is what unscheduleUpdate() looks up.
    Director::getInstance().getScheduler().schedule([this](float dt) { update(dt); }, this, 0,
                                                    Scheduler::kRepeatForever, 0, !running_, "__update");
}
void Node::unscheduleUpdate() { unschedule("__update"); }

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
    Director::getInstance().getScheduler().schedule(std::move(fn), this, 0, 0, delay, !running_, key);
}
void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
    schedule(std::move(fn), interval, Scheduler::kRepeatForever, 0, key);
}
void Node::schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    Director::getInstance().getScheduler().schedule(std::move(fn), this, interval, repeat, delay, !running_, key);
}
void Node::unschedule(const std::string& key) { Director::getInstance().getScheduler().unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance().getScheduler().isScheduled(key, this);
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    Director::getInstance().getActionManager().addAction(action, this, !running_);
    return action;
}
void Node::stopAllActions() { Director::getInstance().getActionManager().removeAllActionsFromTarget(this); }
void Node::stopActionByTag(int tag) { Director::getInstance().getActionManager().removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) { return Director::getInstance().getActionManager().getActionByTag(tag, this); }
int Node::getNumberOfRunningActions() const {
    return Director::getInstance().getActionManager().getNumberOfRunningActions(const_cast<Node*>(this));
}

void Node::sortChildren() {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](auto& a, auto& b) {
        // No two additions share an arrival number, so equal z values fall back to the order of
        // addition.
        return a->localZ_ != b->localZ_ ? a->localZ_ < b->localZ_ : a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

// Children with negative z are drawn first and so lie behind the node, the rest in front: with z
// values 2, -1 and 0 the order is -1, the node, 0, 2. Transform, opacity and colour are combined
// once on the way down, which spares each node a walk up its ancestors. A hidden node skips its
// whole subtree, which keeps its earlier draw numbers.
void Node::visit(Renderer& renderer, const Affine& parentTransform, uint8_t parentOpacity, Color3B parentColor) {
    if (!visible_) return;
    sortChildren();
    Affine t = parentTransform * getNodeToParentTransform();
    uint8_t opacity = uint8_t(unsigned(opacity_) * parentOpacity / 255);
    Color3B color{uint8_t(unsigned(color_.r) * parentColor.r / 255), uint8_t(unsigned(color_.g) * parentColor.g / 255),
                  uint8_t(unsigned(color_.b) * parentColor.b / 255)};
    size_t i = 0;
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i)
        children_[i]->visit(renderer, t, opacity, color);
    drawOrder_ = nextDrawOrder();
    // draw() must not add or remove children of this node, because the loops around it share an
    // index into children_.
    draw(renderer, t, Color4B{color.r, color.g, color.b, opacity});
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, t, opacity, color);
}

} // namespace eng
