// The preview pipe and its sprite, the full-size pipe's programs, and ImageManager's
// placeholder, through real GL on Mesa.
#include <gtest/gtest.h>

#include "GLFixture.h"
#include "Pictures.h"
#include "TempDir.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/gl/Caches.h"
#include "fx/render/ImageManager.h"
#include "fx/render/RenderFX.h"
#include "fx/render/RenderManager.h"
#include "fx/render/RenderPipe.h"

using testing_support::GLTest;
using testing_support::pixelAt;
using testing_support::Px;

namespace {

// Reads every input a preview effect has: both camera planes, a cached texture and values.
const char* kProbeShader = R"(
uniform sampler2D uTextureY;
uniform sampler2D uTextureVU;
uniform sampler2D uLookup;
uniform float uGain;
uniform int uLevel;
uniform vec2 uPair;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    float y = texture2D(uTextureY, v_texCoord).r;
    float u = texture2D(uTextureVU, v_texCoord).a;
    float lut = texture2D(uLookup, vec2(0.5)).b;
    gl_FragColor = vec4(y * uGain, u, lut * float(uLevel) / 255.0, uPair.y);
}
)";

// Reads no uniform and no texture, so the colour on screen depends only on which program is bound.
const char* kRedShader = "varying vec2 v_texCoord; void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }";

// Makes one camera plane from raw bytes; the vector has to hold w * h pixels, at one byte each for
// L8 and two for LA88. The data is kept so that the plane can be filled again after a context
// loss, and the flag is set before the bytes arrive. EXPECT is used because gtest's ASSERT macros
// cannot stand in a function that returns a value.
eng::RefPtr<eng::Texture2D> plane(eng::PixelFormat format, std::vector<uint8_t> bytes, int w, int h) {
    auto t = eng::Texture2D::create();
    t->setKeepDataForRecreate(true);
    EXPECT_TRUE(t->initWithData(bytes.data(), format, w, h));
    return t;
}

// The sprite's own picture is black, a colour none of the tests expects, so a sprite that ignores
// its effect fails the check. With the anchor at its corner it covers a target of the same size
// completely.
eng::RefPtr<RenderFX> previewSprite(int size) {
    auto tex = eng::Texture2D::createWithImage(
        fxtest::makePicture(size, size, [](int, int) { return eng::Color4B{0, 0, 0, 255}; }));
    auto sprite = RenderFX::createWithTexture(tex.get());
    sprite->setAnchorPoint({0, 0});
    return sprite;
}

// Compares all pixels, each channel within the tolerance on the 0 to 255 scale. ASSERT stops at
// the first wrong pixel instead of reporting thousands, but it only leaves this function: the
// calling test goes on.
void expectEverywhere(const eng::Image& img, Px want, int tolerance, const char* what) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            Px p = pixelAt(img, x, y);
            ASSERT_TRUE(std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
                        std::abs(p.b - want.b) <= tolerance && std::abs(p.a - want.a) <= tolerance)
                << what << " at " << x << "," << y << ": " << p.r << " " << p.g << " " << p.b << " " << p.a;
        }
}

// A preview pipe with the probe shader and every kind of input bound.
struct ProbePipe {
    // The fields own the pipe and both planes, so these live as long as the probe does. The vu
    // bytes are pairs of luminance 10 and alpha 60; the probe shader reads only the alpha.
    eng::RefPtr<RenderPipeFX> pipe = RenderPipeFX::create();
    eng::RefPtr<eng::Texture2D> y = plane(eng::PixelFormat::L8, std::vector<uint8_t>(16, 200), 4, 4);
    eng::RefPtr<eng::Texture2D> vu = plane(eng::PixelFormat::LA88, {10, 60, 10, 60, 10, 60, 10, 60}, 2, 2);

    // The order matters: the lookup picture must be in the cache before set3dLut asks for its key,
    // because a key that is not cached binds nothing. The program is set first, so the inputs go
    // to the effect that reads them. set3dLut is what fills uLookup here.
    ProbePipe() {
        eng::TextureCache::getInstance().addImage(
            fxtest::makePicture(2, 2, [](int, int) { return eng::Color4B{0, 0, 255, 255}; }), "probe_lut");
        EXPECT_TRUE(pipe->setGLProgram(kProbeShader));
        pipe->setTextureYUV(y.get(), vu.get());
        pipe->set3dLut("probe_lut");
        pipe->setUniformFloat("uGain", 0.5f);
        pipe->setUniformInt("uLevel", 128);
        pipe->setUniformVec2("uPair", {0.f, 1.f});
    }
};

// Worked out from the probe's inputs: red is 200 * 0.5 = 100, green is the alpha byte 60, blue is
// 255 * 128 / 255 = 128, and alpha is uPair.y = 1, stored as 255. Each input moves one channel, so
// a wrong channel tells which binding was lost.
const Px kProbeColour{100, 60, 128, 255};

} // namespace

TEST_F(GLTest, PreviewPipeDrawsWhiteUntilAnEffectIsLoadedAndThenItsInputs) {
    testing_support::runScene();
    auto white = RenderPipeFX::create();
    ASSERT_TRUE(white);
    // The default source is compared character for character, so any edit to it has to be repeated
    // here. Its 255 values are clamped to 1 when written to the target, which gives plain white.
    EXPECT_EQ(white->getFragmentSource(),
              "varying vec4 v_fragmentColor;  varying vec2 v_texCoord; void main() {gl_FragColor = vec4(255, 255, "
              "255, 1);}");
    auto sprite = previewSprite(8);
    sprite->setEffect(white.get());
    expectEverywhere(fxtest::drawNode(sprite.get(), 8, 8), {255, 255, 255, 255}, 0, "default preview");

    ProbePipe probe;
    sprite->setEffect(probe.pipe.get());
    expectEverywhere(fxtest::drawNode(sprite.get(), 8, 8), kProbeColour, 1, "probe effect");

    // Keys that are not cached bind nothing: the lookup bound before stays.
    probe.pipe->set3dLut("no_such_key");
    // Both ways of binding by key are tried. The full-size pipe behaves differently: there a
    // missing key clears the uniform's texture.
    probe.pipe->setUniformTexture("uLookup", "no_such_key");
    expectEverywhere(fxtest::drawNode(sprite.get(), 8, 8), kProbeColour, 1, "after binding missing keys");
}

TEST_F(GLTest, ShaderThatIsEmptyOrDoesNotCompileKeepsThePreviousProgram) {
    testing_support::runScene();
    auto pipe = RenderPipeFX::create();
    ASSERT_TRUE(pipe->setGLProgram(kRedShader));
    // The state pointer is taken after a successful load. Each refused source must leave this same
    // object in place, along with the source text that belongs to it.
    eng::ProgramState* before = pipe->getProgramState();
    const struct {
        const char* what;
        const char* source;
        const char* logged;
    } cases[] = {
        {"empty", "", "empty"},
        {"syntax error", "void main() { gl_FragColor = vec4(1.0) }", "does not compile"},
        {"unknown function", "void main() { gl_FragColor = colourOf(1.0); }", "does not compile"},
    };
    for (const auto& c : cases) {
        // Counting the lines before the call lets the test demand exactly one new message; the
        // last line is then surely the one this call wrote.
        const size_t logged = eng::log::lines().size();
        EXPECT_FALSE(pipe->setGLProgram(c.source)) << c.what;
        EXPECT_EQ(pipe->getProgramState(), before) << c.what;
        EXPECT_EQ(pipe->getFragmentSource(), kRedShader) << c.what;
        ASSERT_EQ(eng::log::lines().size(), logged + 1) << c.what;
        EXPECT_NE(eng::log::lines().back().find(c.logged), std::string::npos) << eng::log::lines().back();
    }
    // Drawing red at the end shows that the kept program still works, which the unchanged pointer
    // alone would not prove.
    auto sprite = previewSprite(4);
    sprite->setEffect(pipe.get());
    expectEverywhere(fxtest::drawNode(sprite.get(), 4, 4), {255, 0, 0, 255}, 0, "kept program");
}

// A successful setGLProgram gives the pipe a new program state, while the sprite holds on to the
// one it took earlier. Passing the pipe it already has to setEffect neither refreshes that state
// nor adds a reference; updateEffect is the call that fetches the new state.
TEST_F(GLTest, SettingTheSamePipeAgainChangesNothing) {
    testing_support::runScene();
    auto pipe = RenderPipeFX::create();
    auto sprite = previewSprite(4);
    sprite->setEffect(pipe.get());
    eng::ProgramState* white = sprite->getProgramState();
    const int references = pipe->referenceCount();

    ASSERT_TRUE(pipe->setGLProgram(kRedShader));
    sprite->setEffect(pipe.get());
    EXPECT_EQ(sprite->getProgramState(), white) << "the sprite must not pick up the new program by itself";
    EXPECT_EQ(pipe->referenceCount(), references);
    expectEverywhere(fxtest::drawNode(sprite.get(), 4, 4), {255, 255, 255, 255}, 0, "before updateEffect");

    sprite->updateEffect();
    EXPECT_EQ(sprite->getProgramState(), pipe->getProgramState());
    expectEverywhere(fxtest::drawNode(sprite.get(), 4, 4), {255, 0, 0, 255}, 0, "after updateEffect");

    // The count was taken while the sprite held the pipe, so letting go must lower it by exactly
    // one. The sprite also drops the program state and so has no effect shader left.
    sprite->setEffect(nullptr);
    EXPECT_EQ(pipe->referenceCount(), references - 1) << "the sprite released the pipe";
    EXPECT_EQ(sprite->getProgramState(), nullptr);
}

TEST_F(GLTest, PreviewPipeDrawsItsEffectAgainAfterTheContextIsRecreated) {
    testing_support::runScene();
    auto& events = eng::Director::getInstance().getEventDispatcher();
    // Taken before the pipe exists, so the test can show that a pipe adds exactly one listener and
    // takes it away again, whatever else is listening.
    const int listenersBefore = events.countListeners(eng::kEventRendererRecreated);
    {
        // The inner block ends the life of the probe and the sprite before the last count. A
        // listener left behind would be called for a pipe that no longer exists.
        ProbePipe probe;
        EXPECT_EQ(events.countListeners(eng::kEventRendererRecreated), listenersBefore + 1);
        auto sprite = previewSprite(8);
        sprite->setEffect(probe.pipe.get());
        expectEverywhere(fxtest::drawNode(sprite.get(), 8, 8), kProbeColour, 1, "before the context is lost");

        // The sprite is not given the effect again after the context loss, so the pipe has to
        // rebuild the program inside this same state object. A new state would leave the sprite
        // drawing with the old one.
        eng::ProgramState* state = probe.pipe->getProgramState();
        // The new context comes first and the director is told afterwards, because whoever
        // rebuilds programs and textures needs a current context to do it in.
        ASSERT_TRUE(view()->recreateContext());
        eng::Director::getInstance().onContextRecreated();
        EXPECT_EQ(probe.pipe->getProgramState(), state) << "state and values stay the pipe's";
        // GL uses the name 0 for no program, so a nonzero name means a program exists again.
        EXPECT_NE(state->getProgram()->getProgram(), 0u);
        expectEverywhere(fxtest::drawNode(sprite.get(), 8, 8), kProbeColour, 1, "after the context came back");
    }
    EXPECT_EQ(events.countListeners(eng::kEventRendererRecreated), listenersBefore) << "listener removed with the pipe";
}

// Creating the sprite gives the pipe a program state and caches its program, but the sprite still
// draws with the engine's shader. Only a successful setGLProgram hands the pipe's state to the
// sprite, and the cache entry must then follow to the new program. The picture is green, so red
// can only come from the effect.
TEST_F(GLTest, FullSizePipeKeepsTheSpriteShaderUntilAnEffectShaderIsSet) {
    testing_support::runScene();
    ASSERT_TRUE(ImageManager::getInstance().setWorkingTexture(
        fxtest::makePicture(4, 4, [](int, int) { return eng::Color4B{0, 255, 0, 255}; })));
    RenderManager pipe;
    auto sprite = pipe.createRenderSprite(ImageManager::getInstance().getWorkingTexture());
    ASSERT_TRUE(sprite);
    EXPECT_EQ(pipe.getRenderSprite(), sprite.get());
    EXPECT_EQ(sprite->getProgramState(), nullptr) << "the engine's sprite shader";
    ASSERT_TRUE(pipe.getProgramState());
    EXPECT_EQ(eng::ProgramCache::getInstance().getProgram(kRenderProgramKey), pipe.getProgramState()->getProgram());

    ASSERT_TRUE(pipe.setGLProgram(kRedShader));
    EXPECT_EQ(sprite->getProgramState(), pipe.getProgramState());
    EXPECT_EQ(eng::ProgramCache::getInstance().getProgram(kRenderProgramKey), pipe.getProgramState()->getProgram());
    sprite->setAnchorPoint({0, 0});
    expectEverywhere(fxtest::drawNode(sprite.get(), 4, 4), {255, 0, 0, 255}, 0, "effect shader");

    // After a source that does not compile and an empty one, the pipe and its sprite must still
    // share the state they had; if only one of them kept it, later uniforms would not reach the
    // drawn sprite.
    eng::ProgramState* kept = pipe.getProgramState();
    EXPECT_FALSE(pipe.setGLProgram("void main() { oops }"));
    EXPECT_FALSE(pipe.setGLProgram(""));
    EXPECT_EQ(pipe.getProgramState(), kept);
    EXPECT_EQ(sprite->getProgramState(), kept);
}

TEST_F(GLTest, FullSizeDefaultShaderShowsTheCutAsItIs) {
    testing_support::runScene();
    const eng::Image picture = fxtest::rowCoded(6, 8);
    ASSERT_TRUE(ImageManager::getInstance().setWorkingTexture(picture));
    RenderManager pipe;
    auto sprite = pipe.createRenderSprite(ImageManager::getInstance().getWorkingTexture());
    ASSERT_TRUE(pipe.setGLProgram(pipe.getDefaultFragmentSource()));
    // With no window the cut is the whole 6 x 8 picture, so the default shader has to give back
    // each byte unchanged. Opaque blending keeps the cleared target from mixing in.
    ASSERT_TRUE(pipe.setUniformTextureCutted("uTexture", true, {}, {}));
    sprite->setAnchorPoint({0, 0});
    sprite->setBlendMode(eng::BlendMode::Opaque);
    EXPECT_EQ(fxtest::drawNode(sprite.get(), 6, 8).pixels, picture.pixels);
}

TEST_F(GLTest, FullSizeBindingOfAMissingKeyLeavesTheUniformWithoutTexture) {
    testing_support::runScene();
    RenderManager pipe;
    // No sprite is created in this test, so the program state that the uniforms are stored in has
    // to be set up by hand.
    ASSERT_TRUE(pipe.initGLProgramState());
    eng::TextureCache::getInstance().addImage(fxtest::rowCoded(2, 2), "present");
    pipe.setUniformTexture("uLookupTex", "present");
    EXPECT_EQ(pipe.getProgramState()->findUniform("uLookupTex")->texture.get(),
              eng::TextureCache::getInstance().getTextureForKey("present"));
    // The uniform itself stays, as findUniform still returns it, but its texture becomes null. An
    // effect therefore cannot go on using the lookup of the one before.
    pipe.setUniformTexture("uLookupTex", "absent");
    EXPECT_EQ(pipe.getProgramState()->findUniform("uLookupTex")->texture.get(), nullptr);

    pipe.setUniformFloat("uF", 0.25f);
    pipe.setUniformInt("uI", 3);
    pipe.setUniformVec2("uV2", {1, 2});
    pipe.setUniformVec3("uV3", {1, 2, 3});
    // The pointer is asserted before it is read. The third component is checked because it is the
    // one a vec3 stored as a vec2 would lose.
    const eng::ProgramState::Uniform* v3 = pipe.getProgramState()->findUniform("uV3");
    ASSERT_TRUE(v3);
    EXPECT_EQ(v3->f[2], 3.f);
    EXPECT_EQ(pipe.getProgramState()->findUniform("uI")->i, 3);
}

TEST_F(GLTest, ResetTexturesPutsThePlaceholderIntoAllThree) {
    testing_support::runScene();
    testing_support::TempDir dir;
    ImageManager& images = ImageManager::getInstance();
    ASSERT_TRUE(images.setRenderTexture(fxtest::rowCoded(30, 40)));
    eng::Texture2D* render = images.getRenderTexture();
    // The search path points at a fresh, empty directory, so the placeholder cannot be found. The
    // failed reset must leave the picture loaded before in place.
    eng::FileUtils::getInstance().setSearchPaths({dir.path()});
    EXPECT_FALSE(images.resetTextures()) << "no placeholder yet";
    EXPECT_EQ(images.getRenderTexture(), render);

    const eng::Bytes png = eng::encodePNG(fxtest::rowCoded(5, 7));
    ASSERT_TRUE(eng::FileUtils::getInstance().writeDataToFile(png, dir / "render_dummy.png"));
    ASSERT_TRUE(images.resetTextures());
    ASSERT_TRUE(images.getRenderTexture());
    EXPECT_EQ(images.getRenderTexture()->getPixelsWide(), 5);
    // All three getters return one and the same texture, not copies. The 5 pixel width differs
    // from the 30 of the earlier picture, so an old texture cannot pass for the placeholder.
    EXPECT_EQ(images.getWorkingTexture(), images.getRenderTexture());
    EXPECT_EQ(images.getCuttedRenderTexture(), images.getRenderTexture());
}

TEST_F(GLTest, PreviewSpriteFromAPictureFile) {
    testing_support::runScene();
    testing_support::TempDir dir;
    ASSERT_TRUE(eng::FileUtils::getInstance().writeDataToFile(eng::encodePNG(fxtest::rowCoded(12, 9)), dir / "p.png"));
    // A new sprite has no effect until setEffect is called, and a file that cannot be found gives
    // a null pointer, which callers have to check.
    auto sprite = RenderFX::create(dir / "p.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getContentSize(), eng::Size(12, 9));
    EXPECT_EQ(sprite->getEffect(), nullptr);
    EXPECT_FALSE(RenderFX::create(dir / "missing.png"));
}
