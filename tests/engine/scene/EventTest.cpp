// Custom events, keys and touches through the dispatcher, and listeners that live and die
// with their nodes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GLFixture.h"
#include "engine/scene/Scene.h"

using namespace eng;
using testing_support::GLTest;
using testing_support::runScene;

namespace {
EventDispatcher& events() { return Director::getInstance().getEventDispatcher(); }
} // namespace

// Text and number both travel through the one untyped user-data pointer, so sender and listener
// have to agree on what it means. The checks right after each dispatch also rely on the listener
// having run before dispatchCustomEvent returns.
TEST_F(GLTest, CustomEventsCarryTextAndNumbers) {
    auto scene = runScene();
    std::string text;
    intptr_t number = 0;
    events().addCustomEventListener("text_event", [&](EventCustom* e) {
        text = static_cast<const char*>(e->getUserData()); // copied during dispatch
    }, scene);
    events().addCustomEventListener("number_event", [&](EventCustom* e) {
        number = reinterpret_cast<intptr_t>(e->getUserData());
    }, scene);
    {
        // The string ends with this block, so the final check reads the listener's own copy and
        // not the sender's buffer.
        std::string payload = "successful";
        events().dispatchCustomEvent("text_event", payload.data());
    }
    // Here the pointer is the value itself: -50 is cast to void* and back through intptr_t, and
    // nothing is ever dereferenced.
    events().dispatchCustomEvent("number_event", reinterpret_cast<void*>(intptr_t(-50)));
    EXPECT_EQ(text, "successful");
    EXPECT_EQ(number, -50);
}

TEST_F(GLTest, NodeListenersDieWithTheNodeAndSleepOutsideTheScene) {
    auto scene = runScene();
    int calls = 0;
    auto panel = Node::create();
    events().addCustomEventListener("ping", [&](EventCustom*) { ++calls; }, panel);
    events().dispatchCustomEvent("ping");
    EXPECT_EQ(calls, 0) << "a node that is not in a running scene hears nothing";
    scene->addChild(panel);
    events().dispatchCustomEvent("ping");
    EXPECT_EQ(calls, 1);
    panel->removeFromParent();
    events().dispatchCustomEvent("ping");
    EXPECT_EQ(calls, 1);
    // A count of 0 shows that removal dropped the listener; silence alone would also fit one that
    // merely sleeps.
    EXPECT_EQ(events().countListeners("ping"), 0);

    // Destroyed without being removed explicitly (its scene goes away).
    auto other = Node::create();
    events().addCustomEventListener("ping", [&](EventCustom*) { ++calls; }, other);
    Node* raw = other.get();
    scene->addChild(raw);
    // The test gives up its own references to the node and, below, to the scene, so that neither
    // keeps the old tree alive once the frame has run with the replacement scene.
    other.reset();
    Director::getInstance().replaceScene(Scene::create());
    scene.reset();
    Director::getInstance().advance(1.0 / 30);
    events().dispatchCustomEvent("ping");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(events().countListeners("ping"), 0);
}

TEST_F(GLTest, FixedPriorityOrderAndRemovalDuringDispatch) {
    auto scene = runScene();
    std::vector<std::string> order;
    // Declared ahead of the listeners because the one at -1 captures it by reference: it reads the
    // id assigned further down, not this 0.
    EventDispatcher::ListenerId late = 0;
    events().addCustomEventListenerWithFixedPriority("e", [&](EventCustom*) { order.push_back("+1"); }, 1);
    events().addCustomEventListenerWithFixedPriority("e", [&](EventCustom*) {
        order.push_back("-1");
        events().removeListener(late); // removed before its turn: it must not run
    }, -1);
    // A listener tied to a node takes its turn between the negative and the positive priorities,
    // whatever the order of registration.
    events().addCustomEventListener("e", [&](EventCustom*) { order.push_back("node"); }, scene);
    late = events().addCustomEventListenerWithFixedPriority("e", [&](EventCustom*) { order.push_back("late"); }, 5);
    events().dispatchCustomEvent("e");
    EXPECT_EQ(order, (std::vector<std::string>{"-1", "node", "+1"}));
}

TEST_F(GLTest, BackKeyReachesEveryListener) {
    auto scene = runScene();
    auto panel = Node::create();
    scene->addChild(panel);
    int sceneCalls = 0, panelCalls = 0;
    // The comparison adds 1 for a released Back key and 0 for anything else, so a count of 1 means
    // exactly one matching call.
    events().addKeyboardListener([&](KeyCode k, bool released) { sceneCalls += k == KeyCode::Back && released; }, scene);
    events().addKeyboardListener([&](KeyCode k, bool released) { panelCalls += k == KeyCode::Back && released; }, panel);
    InputEvent e;
    e.type = InputEvent::Type::KeyReleased;
    e.key = KeyCode::Back;
    Director::getInstance().handleInput(e);
    EXPECT_EQ(sceneCalls, 1);
    EXPECT_EQ(panelCalls, 1);
}

TEST_F(GLTest, TouchesGoToTheTopmostClaimerOnly) {
    auto scene = runScene();
    auto below = LayerColor::create({255, 0, 0, 255}, 40, 40);
    auto above = LayerColor::create({0, 255, 0, 255}, 20, 20);
    scene->addChild(below, 0);
    scene->addChild(above, 1);
    Director::getInstance().advance(1.0 / 30); // draw once so the order is known
    std::vector<std::string> got;
    // The node pointer and the name are captured by copy because these parameters are gone when
    // the listeners run; the shared log is captured by reference.
    auto listen = [&](Node* n, const std::string& name) {
        TouchListener l;
        l.onBegan = [=, &got](const Touch& t) {
            // Returning false declines the touch and lets the next listener below try; returning
            // true claims it, along with its later moves and its end or cancellation.
            if (!n->getBoundingBox().contains(t.location)) return false;
            got.push_back(name + ":began");
            return true;
        };
        l.onMoved = [=, &got](const Touch&) { got.push_back(name + ":moved"); };
        l.onEnded = [=, &got](const Touch&) { got.push_back(name + ":ended"); };
        l.onCancelled = [=, &got](const Touch&) { got.push_back(name + ":cancelled"); };
        events().addTouchListener(l, n);
    };
    listen(below.get(), "below");
    listen(above.get(), "above");

    // Both squares contain (10, 10), but "above" has the higher z-order and claims the touch, so
    // "below" logs nothing for it.
    events().touchBegan({10, 10});
    events().touchMoved({12, 12});
    events().touchEnded({12, 12});
    events().touchBegan({30, 30}); // outside "above": falls through to "below"
    events().cancelTouch();
    EXPECT_EQ(got, (std::vector<std::string>{"above:began", "above:moved", "above:ended", "below:began",
                                             "below:cancelled"}));
}

TEST_F(GLTest, ChildListsMayChangeWhileBeingWalked) {
    auto scene = runScene();
    // A node whose entering adds a sibling and removes another: the walk must neither skip
    // nor crash, and the new sibling enters exactly once.
    struct Greedy : Node {
        Node* victim = nullptr;
        int* entered = nullptr;
        void onEnter() override {
            Node::onEnter();
            auto extra = Node::create();
            struct Counter : Node {
                int* n;
                void onEnter() override { Node::onEnter(), ++*n; }
            };
            auto c = makeRef<Counter>();
            // Set before addChild, because entering may happen inside that call and Counter's
            // onEnter writes through this pointer.
            c->n = entered;
            getParent()->addChild(c);
            if (victim) victim->removeFromParent();
        }
    };
    int entered = 0;
    auto holder = Node::create();
    auto greedy = makeRef<Greedy>();
    auto victim = Node::create();
    greedy->victim = victim.get();
    greedy->entered = &entered;
    // Greedy goes in first, so the victim is still ahead in the walk when it is removed.
    holder->addChild(greedy);
    holder->addChild(victim);
    // The holder was outside the running scene until now, so this call starts the walk that the
    // children disturb.
    scene->addChild(holder);
    // A count of 0 would mean the new sibling was skipped, 2 that both addChild and the walk
    // entered it.
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(victim->getParent(), nullptr);
    EXPECT_FALSE(victim->isRunning());
    // Two children joined, one was added and the victim left: Greedy and the Counter remain.
    EXPECT_EQ(holder->getChildren().size(), 2u);
}
