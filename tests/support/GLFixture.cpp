#include "GLFixture.h"

namespace testing_support {

void GLTest::SetUp() {
    eng::ViewOptions o;
    o.width = frameWidth;
    o.height = frameHeight;
    std::string error;
    auto v = eng::HeadlessView::create(o, &error);
    ASSERT_TRUE(v) << error;
    view_ = v.get();
    v->setDesignResolutionSize(float(frameWidth), float(frameHeight), eng::ResolutionPolicy::FixedWidth);
    eng::Director& d = eng::Director::getInstance();
    d.setOpenGLView(std::move(v));
    d.setContentScaleFactor(1);
    d.setAnimationInterval(1.0 / 30);
}

void GLTest::TearDown() { eng::Director::getInstance().shutdown(); }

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
