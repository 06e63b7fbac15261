#pragma once
// The scene graph. A node has a position in its parent, an anchor point (a fraction of its
// content size), scale, rotation (degrees, clockwise), a z-order among its siblings, a name,
// visibility, opacity and a tint that both cascade to the children. Parents own their
// children. Timers, actions and node-bound event listeners belong to the node and die with it.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Affine.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace eng {

class Renderer;
class Action;
class Scene;
struct SpriteFrame;

class Node : public Ref {
public:
    static RefPtr<Node> create();
    ~Node() override;

    // Geometry.
    virtual void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return position_; }
    void setAnchorPoint(Vec2 anchor);
    Vec2 getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(Size size);
    Size getContentSize() const { return contentSize_; }
    void setScale(float s) { setScaleX(s), setScaleY(s); }
    void setScaleX(float s);
    void setScaleY(float s);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    // Bounding box in the parent's space.
    Rect getBoundingBox() const;

    // Tree.
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, const std::string& name);
    void removeFromParent();
    void removeChild(Node* child, bool cleanup = true);
    void removeAllChildren();
    Node* getParent() const { return parent_; }
    const std::vector<RefPtr<Node>>& getChildren() const { return children_; }
    Node* getChildByName(const std::string& name) const;
    // Depth-first search below this node (not the node itself).
    Node* findDescendant(const std::string& name) const;
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    Scene* getScene();

    // Look.
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // This node and every ancestor visible.
    bool isVisibleInTree() const;
    virtual void setOpacity(uint8_t o);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }
    Color3B getDisplayedColor() const;

    // Transforms.
    Affine getNodeToParentTransform() const;
    Affine getNodeToWorldTransform() const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;

    // Life cycle: the node enters or leaves a running scene.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops actions and timers and removes listeners of this node and its subtree.
    virtual void cleanup();

    // Timers (run only while the node is running).
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) { (void)dt; }
    void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
    void schedule(std::function<void(float)> fn, float interval, const std::string& key);
    void schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;

    // Actions (run only while the node is running).
    Action* runAction(Action* action);
    void stopAllActions();
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag);
    int getNumberOfRunningActions() const;

    // Drawing.
    virtual void visit(Renderer& renderer, const Affine& parentTransform, uint8_t parentOpacity, Color3B parentColor);
    virtual void draw(Renderer& renderer, const Affine& transform, Color4B color) {
        (void)renderer, (void)transform, (void)color;
    }
    // Order in which the node was drawn in the last frame (touch routing uses it).
    unsigned getDrawOrder() const { return drawOrder_; }

    // For scripted runs: a type name and an optional text.
    virtual const char* getTypeName() const { return "Node"; }
    virtual std::string getDescriptionText() const { return {}; }
    // The picture the node shows, for scripts that ask which one it is; false when it shows none.
    virtual bool getShownFrame(SpriteFrame&) const { return false; }

protected:
    Node();
    void sortChildren();

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    int localZ_ = 0;
    unsigned arrival_ = 0;
    std::string name_;
    int tag_ = -1;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool running_ = false;
    bool childrenDirty_ = false;
    unsigned drawOrder_ = 0;
    Node* parent_ = nullptr;
    std::vector<RefPtr<Node>> children_;
};

// Every node that draws stamps the frame's running counter on itself.
unsigned nextDrawOrder();
void resetDrawOrder();

} // namespace eng
