// The director's overlay: drawn over the running scene and over transitions, kept when scenes
// are replaced, and no obstacle to touches meant for the scene below.
#include <gtest/gtest.h>

#include "GLFixture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace eng;
using testing_support::GLTest;
using testing_support::pixelAt;

namespace {

RefPtr<Scene> sceneOf(Color4B colour) {
    auto scene = Scene::create();
    scene->addChild(LayerColor::create(colour, 64, 64).get());
    return scene;
}

} // namespace

TEST_F(GLTest, OverlayStaysOverEverySceneAndTransitionAndTakesNoTouches) {
    Director& d = Director::getInstance();
    auto first = sceneOf({255, 0, 0, 255});
    d.runWithScene(first);
    // The left half of the window is the overlay's.
    d.getOverlay()->addChild(LayerColor::create({0, 0, 255, 255}, 32, 64).get(), 0, "band");
    d.advance(d.getAnimationInterval());
    EXPECT_EQ(pixelAt(d.captureScreen(), 16, 32).b, 255);
    EXPECT_EQ(pixelAt(d.captureScreen(), 48, 32).r, 255);

    // A touch on the overlay's half reaches the scene below.
    int touches = 0;
    TouchListener listener;
    listener.onBegan = [&](const Touch&) { return ++touches, true; };
    d.getEventDispatcher().addTouchListener(listener, first.get());
    d.getEventDispatcher().touchBegan({16, 32});
    d.getEventDispatcher().touchEnded({16, 32});
    EXPECT_EQ(touches, 1);

    d.replaceSceneWithFade(sceneOf({0, 255, 0, 255}), 1.0f);
    d.advance(0.5); // the fade covers the scenes, not the overlay
    EXPECT_TRUE(d.isInTransition());
    EXPECT_EQ(pixelAt(d.captureScreen(), 16, 32).b, 255);
    EXPECT_LE(pixelAt(d.captureScreen(), 48, 32).g, 20);
    d.advance(1);
    d.replaceScene(sceneOf({255, 255, 255, 255}));
    d.advance(d.getAnimationInterval());
    EXPECT_EQ(pixelAt(d.captureScreen(), 16, 32).r, 0);
    EXPECT_EQ(pixelAt(d.captureScreen(), 48, 32).r, 255);
    ASSERT_NE(d.getOverlay()->getChildByName("band"), nullptr);

    // Its nodes run their actions like a scene's.
    Node* band = d.getOverlay()->getChildByName("band");
    band->runAction(FadeOut::create(0.1f));
    d.advance(0.2);
    EXPECT_EQ(band->getOpacity(), 0);
    d.shutdown();
}
