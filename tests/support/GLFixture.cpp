/*
 * Gives each test a windowless view owned through the director, and shuts the director down
 * afterwards. The window fixture runs the base set-up first and then replaces its design size and
 * content scale.
 */
#include "GLFixture.h"

#include <cstdlib>

namespace testing_support {

void GLTest::SetUp() {
    eng::ViewOptions o;
    o.width = frameWidth;
    o.height = frameHeight;
    std::string error;
    auto v = eng::HeadlessView::create(o, &error);
    ASSERT_TRUE(v) << error;
    // Taken while v still holds the view: the move below gives it away, and view_ stays a plain
    // non-owning pointer.
    view_ = v.get();
    v->setDesignResolutionSize(float(frameWidth), float(frameHeight), eng::ResolutionPolicy::FixedWidth);
    eng::Director& d = eng::Director::getInstance();
    d.setOpenGLView(std::move(v));
    d.setContentScaleFactor(1);
    d.setAnimationInterval(1.0 / 30);
}

void GLTest::TearDown() { eng::Director::getInstance().shutdown(); }

void DefaultWindowTest::SetUp() {
    GLTest::SetUp();
    // A failed ASSERT leaves only the base SetUp; without this check view() could be null below.
    if (HasFatalFailure()) return;
    view()->setDesignResolutionSize(1080, 1920, eng::ResolutionPolicy::FixedWidth);
    // The content scale of the 1280-high pictures the application ships for this design.
    eng::Director::getInstance().setContentScaleFactor(1280.f / 1920.f);
    // Both take precedence over LANG, so they must go for LANG to decide.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "en_US.UTF-8", 1);
}

eng::RefPtr<eng::Scene> runScene() {
    auto scene = eng::Scene::create();
    eng::Director::getInstance().runWithScene(scene);
    eng::Director::getInstance().advance(eng::Director::getInstance().getAnimationInterval());
    return scene;
}

Px pixelAt(const eng::Image& img, int x, int y) {
    const uint8_t* p = img.row(y) + size_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

} // namespace testing_support
