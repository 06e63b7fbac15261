// Drawing through real GL on Mesa: custom shaders and uniforms into render textures, texture
// formats, the texture cache (pictures decoded in the background among them), and survival of
// a lost context.
#include <gtest/gtest.h>

#include "GLFixture.h"
#include "MakePicture.h"
#include "TempDir.h"
#include "WorkerGate.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/gl/Caches.h"
#include "engine/gl/Renderer.h"
#include "engine/scene/Scene.h"

using namespace eng;
using testing_support::GLTest;
using testing_support::pixelAt;
using testing_support::Px;

namespace {

// A picture whose top half is red and bottom half green, so orientation errors show.
Image twoBands(int w, int h) {
    // Row 0 is the top. With h = 4, rows 0 and 1 are red and rows 2 and 3 green; an odd height
    // gives the extra row to green, so h = 5 has two red rows and three green.
    return testing_support::makePicture(
        w, h, [h](int, int y) { return y < h / 2 ? Color4B{255, 0, 0, 255} : Color4B{0, 255, 0, 255}; });
}

// Each half of the sprite sends different uniform types to the colour channels, so that one draw
// checks them all. Of each vector the last component is shown, which a value uploaded with too few
// components would get wrong. The left half takes its alpha from the sprite's texture, which
// proves that u_texture and uExtra are bound to different units.
const char* kUniformShader = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D uExtra;
uniform float uF;
uniform int uI;
uniform vec2 uV2;
uniform vec3 uV3;
uniform vec4 uV4;
void main() {
    vec4 base = texture2D(u_texture, v_texCoord);
    vec4 extra = texture2D(uExtra, vec2(0.5));
    if (v_texCoord.x < 0.5)
        gl_FragColor = vec4(uF, float(uI) / 255.0, uV2.y, base.r);
    else
        gl_FragColor = vec4(uV3.z, uV4.w, extra.b, 1.0);
}
)";

// Draws a sprite of the texture filling an 8x8 render texture and reads it back.
Image drawInto(Texture2D* tex, ProgramState* state, int size = 8) {
    auto rt = RenderTexture::createWithPixels(size, size);
    auto sprite = Sprite::createWithTexture(tex);
    sprite->setContentSize({float(size), float(size)});
    // With the anchor in the corner and the position left at its default, the sprite covers the
    // target exactly. Pixel (x, y) of the result then corresponds to a fixed place in the texture.
    sprite->setAnchorPoint({0, 0});
    sprite->setProgramState(state);
    rt->beginWithClear({0, 0, 0, 0});
    rt->drawNode(sprite);
    rt->end();
    return rt->newImage();
}

// One step of tolerance allows for rounding when a shader's float becomes a byte: 0.5 * 255 is
// 127.5, which may be stored as 127 or 128.
void expectNear(Px p, Px want, const char* where) {
    EXPECT_NEAR(p.r, want.r, 1) << where;
    EXPECT_NEAR(p.g, want.g, 1) << where;
    EXPECT_NEAR(p.b, want.b, 1) << where;
    EXPECT_NEAR(p.a, want.a, 1) << where;
}

} // namespace

TEST_F(GLTest, SpriteThroughCustomShaderGivesExpectedPixels) {
    auto tex = Texture2D::createWithImage(twoBands(4, 4));
    // Four texels are stretched over eight pixels. Linear filtering would blend red into green
    // around the middle; with nearest, output rows 0 to 3 are wholly red and rows 4 to 7 wholly
    // green.
    tex->setNearestFilter(true);
    // A single texel, so the shader's lookup at 0.5 gives blue 200 whatever the filter. The value
    // differs from every other one expected in that channel.
    Image blue;
    blue.width = blue.height = 1;
    blue.pixels = {0, 0, 200, 255};
    auto extra = Texture2D::createWithImage(blue);

    std::string error;
    auto program = GLProgram::create(shaders::spriteVertex, kUniformShader, &error);
    ASSERT_TRUE(program) << error;
    auto state = ProgramState::getOrCreate(program);
    // The expected bytes are these values times 255: 0.25 gives 64, 0.75 gives 191, 0.5 gives 128
    // and 0.6 gives 153. The int is divided by 255 in the shader, so 128 comes back as 128.
    state->setUniformFloat("uF", 0.25f);
    state->setUniformInt("uI", 128);
    state->setUniformVec2("uV2", {0.f, 0.75f});
    state->setUniformVec3("uV3", {0.f, 0.f, 0.5f});
    state->setUniformVec4("uV4", {0.f, 0.f, 0.f, 0.6f});
    state->setUniformTexture("uExtra", extra.get());

    Image out = drawInto(tex.get(), state.get());
    // Left half: the float, int and vec2 uniforms; alpha from the sprite's own texture, red
    // in its top rows (rows of the read-back run top to bottom).
    expectNear(pixelAt(out, 1, 1), {64, 128, 191, 255}, "top left");
    // The bottom rows have no red, so alpha 0: blending leaves the cleared target.
    expectNear(pixelAt(out, 1, 6), {0, 0, 0, 0}, "bottom left");
    // Right half: vec3, vec4 and the extra sampler.
    expectNear(pixelAt(out, 6, 1), {128, 153, 200, 255}, "top right");
}

TEST_F(GLTest, ProgramStateIsSharedPerProgram) {
    auto program = GLProgram::create(shaders::spriteVertex, shaders::spriteFragment);
    ASSERT_TRUE(program);
    auto a = ProgramState::getOrCreate(program);
    auto b = ProgramState::getOrCreate(program);
    // One object per program means that uniforms are shared as well: whoever sets a value through
    // one pointer changes it for every user of that program. Code that needs different values at
    // the same time cannot rely on getOrCreate to keep them apart.
    EXPECT_EQ(a.get(), b.get());
    a->setUniformFloat("x", 1.5f);
    ASSERT_NE(b->findUniform("x"), nullptr);
    EXPECT_EQ(b->findUniform("x")->f[0], 1.5f);
}

TEST_F(GLTest, CompileAndLinkErrorsAreReported) {
    std::string error;
    // The undeclared name must turn up in the message, which shows that the GL compiler's own log
    // is passed on and not just the stage that failed.
    EXPECT_FALSE(GLProgram::create(shaders::spriteVertex, "void main() { gl_FragColor = vec4(oops); }", &error));
    EXPECT_NE(error.find("fragment shader does not compile"), std::string::npos) << error;
    EXPECT_NE(error.find("oops"), std::string::npos) << error;
    // Emptied so that text left from the first failure cannot satisfy the next check.
    error.clear();
    // The missing semicolon breaks the vertex shader; the fragment shader is a good one, so the
    // message must name the right stage.
    EXPECT_FALSE(GLProgram::create("void main() { gl_Position = vec4(1) }", shaders::spriteFragment, &error));
    EXPECT_NE(error.find("vertex shader does not compile"), std::string::npos) << error;
}

TEST_F(GLTest, DefaultPrecisionGoesAfterDirectives) {
    // GLSL ES wants #extension lines before any ordinary statement, and a precision statement is
    // one. Putting the default at the very top of this source would therefore make the directive
    // come too late.
    std::string fs = "#extension GL_OES_standard_derivatives : enable\nvoid main() { gl_FragColor = vec4(1.0); }\n";
    std::string out = GLProgram::withDefaultPrecision(fs);
    EXPECT_LT(out.find("#extension"), out.find("precision"));
    std::string error;
    EXPECT_TRUE(GLProgram::create(shaders::spriteVertex, fs, &error)) << error;
}

TEST_F(GLTest, LuminanceFormatsAndSubUploads) {
    const char* showChannels = R"(
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() { vec4 t = texture2D(u_texture, v_texCoord); gl_FragColor = vec4(t.r, t.g, t.b, t.a); }
)";
    auto program = GLProgram::create(shaders::spriteVertex, showChannels);
    ASSERT_TRUE(program);
    auto state = ProgramState::getOrCreate(program);

    // One byte per texel, so a row is two bytes long. GL's default unpack alignment of 4 would
    // look for the second row at byte 4, past the end of this array; the upload has to allow for
    // tightly packed rows.
    const uint8_t lum[4] = {10, 20, 30, 40};
    auto l8 = Texture2D::create();
    ASSERT_TRUE(l8->initWithData(lum, PixelFormat::L8, 2, 2));
    l8->setNearestFilter(true);
    const uint8_t patch[1] = {250};
    // Replaces the bottom right texel, 40, with 250. The top left is checked afterwards as well,
    // so a patch that landed in the wrong place would be noticed.
    ASSERT_TRUE(l8->updateSubData(patch, 1, 1, 1, 1));
    // Columns are 0 and 1, so x = 2 lies just beyond the edge. Such an update must be refused by
    // the return value and leave the texture as it was.
    EXPECT_FALSE(l8->updateSubData(patch, 2, 0, 1, 1)); // outside
    Image out = drawInto(l8.get(), state.get(), 2);
    expectNear(pixelAt(out, 0, 0), {10, 10, 10, 255}, "L8 top left");
    expectNear(pixelAt(out, 1, 1), {250, 250, 250, 255}, "L8 patched texel");

    // Pairs of luminance and alpha. Only the first texel is set, and drawing at size 2 gives each
    // texel one pixel of its own.
    const uint8_t la[8] = {100, 200, 0, 0, 0, 0, 0, 0};
    auto la88 = Texture2D::create();
    ASSERT_TRUE(la88->initWithData(la, PixelFormat::LA88, 2, 2));
    la88->setNearestFilter(true);
    out = drawInto(la88.get(), state.get(), 2);
    // Luminance 100 with alpha 200, blended over cleared black: colour 100 * 200/255,
    // alpha written as is.
    expectNear(pixelAt(out, 0, 0), {78, 78, 78, 200}, "LA88 texel");
}

TEST_F(GLTest, TextureCacheKeepsTheFirstTextureForAKey) {
    auto& cache = TextureCache::getInstance();
    // The two pictures differ in width, 2 against 4, so the width alone tells which of them the
    // cache is holding.
    Texture2D* first = cache.addImage(twoBands(2, 2), "lookupTex");
    ASSERT_TRUE(first);
    Texture2D* second = cache.addImage(twoBands(4, 4), "lookupTex");
    EXPECT_EQ(first, second);
    EXPECT_EQ(cache.getTextureForKey("lookupTex")->getPixelsWide(), 2);
    // Removal is the way to change the picture under a key: once the key is free, the 4 pixel wide
    // picture is taken where it was ignored before.
    cache.removeTextureForKey("lookupTex");
    EXPECT_EQ(cache.getTextureForKey("lookupTex"), nullptr);
    EXPECT_EQ(cache.addImage(twoBands(4, 4), "lookupTex")->getPixelsWide(), 4);
}

TEST_F(GLTest, SpritesSharingTextureAndStateDrawInOneCall) {
    auto tex = Texture2D::createWithImage(twoBands(4, 4));
    auto rt = RenderTexture::createWithPixels(32, 32);
    auto root = Node::create();
    for (int i = 0; i < 10; ++i) {
        auto s = Sprite::createWithTexture(tex.get());
        // The positions differ on purpose: moving a sprite must not break the batch, as the
        // texture and the program state are what decide it.
        s->setPosition(float(i * 3), 8);
        root->addChild(s);
    }
    Renderer& r = Renderer::getInstance();
    rt->beginWithClear({0, 0, 0, 0});
    // The counter runs over the whole frame, so only the difference counts. It is read again after
    // end(), so that a batch held back until then is included.
    int before = r.drawCallsThisFrame();
    rt->drawNode(root);
    rt->end();
    EXPECT_EQ(r.drawCallsThisFrame() - before, 1);
}

TEST_F(GLTest, RenderTextureReadsBackTopRowFirstAndShowsUpright) {
    // Draw the bands into a render texture, then show that render texture on the screen.
    auto tex = Texture2D::createWithImage(twoBands(4, 4));
    auto rt = RenderTexture::createWithPixels(16, 16);
    auto sprite = Sprite::createWithTexture(tex.get());
    sprite->setAnchorPoint({0, 0});
    sprite->setContentSize({16, 16});
    rt->beginWithClear({0, 0, 0, 0});
    rt->drawNode(sprite);
    rt->end();
    Image back = rt->newImage();
    // The 4 rows are stretched to 16, so red fills rows 0 to 7 and green rows 8 to 15. Rows 2 and
    // 13 lie well away from the seam, where filtering could mix the two.
    EXPECT_EQ(pixelAt(back, 8, 2).r, 255);
    EXPECT_EQ(pixelAt(back, 8, 13).g, 255);

    auto scene = Scene::create();
    rt->setPosition(0, 0);
    scene->addChild(rt);
    Director::getInstance().runWithScene(scene);
    Director::getInstance().advance(1.0 / 30);
    Image screen = Director::getInstance().captureScreen();
    // The 64x64 screen: the render texture sits at the bottom left, 16 pixels square.
    EXPECT_EQ(pixelAt(screen, 8, 64 - 14).r, 255) << "top of the shown render texture";
    EXPECT_EQ(pixelAt(screen, 8, 64 - 2).g, 255) << "bottom of the shown render texture";
}

TEST_F(GLTest, ContextRecreationKeepsProgramStatesAndTextures) {
    // The texture goes through the cache and not straight from createWithImage, because the cache
    // keeps the pixels that are needed to fill it again in a new context.
    Texture2D* tex = TextureCache::getInstance().addImage(twoBands(4, 4), "bands");
    ASSERT_TRUE(tex);
    // The filter is part of what has to survive. If it fell back to linear, the rows beside the
    // seam would come out different in the comparison below.
    tex->setNearestFilter(true);
    std::string error;
    auto program = GLProgram::create(shaders::spriteVertex, kUniformShader, &error);
    ASSERT_TRUE(program) << error;
    auto state = ProgramState::getOrCreate(program);
    state->setUniformFloat("uF", 0.5f);
    state->setUniformInt("uI", 64);
    state->setUniformVec2("uV2", {0.f, 0.25f});
    state->setUniformVec3("uV3", {0.f, 0.f, 1.f});
    state->setUniformVec4("uV4", {0.f, 0.f, 0.f, 0.5f});
    Image before = drawInto(tex, state.get());

    int notified = 0;
    auto& events = Director::getInstance().getEventDispatcher();
    auto id = events.addCustomEventListenerWithFixedPriority(kEventRendererRecreated,
                                                             [&](EventCustom*) { ++notified; }, -1);
    GLuint oldProgram = program->getProgram();
    // The order matters: first the context is replaced, which takes all GL objects with it, then
    // the director is told, so that programs and textures are rebuilt in the new one. The listener
    // must hear of it exactly once.
    ASSERT_TRUE(view()->recreateContext());
    Director::getInstance().onContextRecreated();
    EXPECT_EQ(notified, 1);
    // A new context may hand out the same number again, so a changed name cannot be demanded, only
    // one that is not zero.
    EXPECT_NE(program->getProgram(), 0u);
    (void)oldProgram;

    // Drawn with the same texture pointer and the same state, and without setting a uniform again:
    // objects held by callers must stay valid and keep their values.
    Image after = drawInto(tex, state.get());
    ASSERT_EQ(before.pixels.size(), after.pixels.size());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Compared exactly, without the usual tolerance, since the same draw on the same GL
            // should round in the same way. The loops run to 8, the default size in drawInto.
            Px a = pixelAt(before, x, y), b = pixelAt(after, x, y);
            ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a) << "pixel " << x << "," << y;
        }
    // The listener holds a reference to the local counter and the dispatcher outlives this test,
    // so it has to be removed before the counter goes away.
    events.removeListener(id);
}

TEST_F(GLTest, RenderTargetsUsedBeforeTheFirstFrameComeOffTheStack) {
    // Batch work draws off-screen before the director has drawn any frame: after the pop, the
    // target must no longer be bound (it may be destroyed next).
    Renderer& r = Renderer::getInstance();
    for (int i = 0; i < 3; ++i) {
        auto target = RenderTarget::create(8, 8);
        ASSERT_TRUE(target);
        r.pushTarget(target.get());
        r.clear({1, 0, 0, 1});
        r.popTarget();
        // GL itself is asked, not the renderer's own record, as the two could disagree. Several
        // rounds are run so that a target left over from one would be met by the next.
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_NE(GLuint(bound), target->getFramebuffer()) << "round " << i;
    }
    // A frame afterwards draws to the screen.
    auto scene = Scene::create();
    scene->addChild(LayerColor::create({0, 0, 255, 255}, 64, 64));
    Director::getInstance().runWithScene(scene);
    Director::getInstance().advance(1.0 / 30);
    EXPECT_EQ(pixelAt(Director::getInstance().captureScreen(), 32, 32).b, 255);
}

// --- pictures decoded in the background

namespace {

// PNG is lossless, so the tests can ask for exactly 255 and 0 after decoding.
Bytes bandsPNG(int w, int h) { return encodePNG(twoBands(w, h)); }

// Draws the texture with the sprite's own program filling an 8x8 render texture.
Image drawPlain(Texture2D* tex) {
    auto rt = RenderTexture::createWithPixels(8, 8);
    auto sprite = Sprite::createWithTexture(tex);
    sprite->setContentSize({8, 8});
    sprite->setAnchorPoint({0, 0});
    rt->beginWithClear({0, 0, 0, 0});
    rt->drawNode(sprite);
    rt->end();
    return rt->newImage();
}

// Samples rows 1 and 6 of 8, far enough from the seam at row 4 for exact colours even with linear
// filtering. From a picture 4 rows high, row 1 is read at 0.75, between two red texels. A
// transparent result fails too, as both samples need a 255.
bool drawsAsTwoBands(Texture2D* tex) {
    Image back = drawPlain(tex);
    return pixelAt(back, 4, 1).r == 255 && pixelAt(back, 4, 1).g == 0 && pixelAt(back, 4, 6).g == 255 &&
           pixelAt(back, 4, 6).r == 0;
}

} // namespace

TEST_F(GLTest, APictureDecodedInTheBackgroundHasItsSizeAtOnceAndItsPixelsWhenDrawn) {
    auto& cache = TextureCache::getInstance();
    Texture2D* tex = cache.addImageInBackground(bandsPNG(6, 4), "pending");
    ASSERT_TRUE(tex);
    // The size comes from the PNG header, which is read during the call; 6 by 4 also shows that
    // width and height are not exchanged.
    EXPECT_EQ(tex->getPixelsWide(), 6);
    EXPECT_EQ(tex->getPixelsHigh(), 4);
    // The decoded pixels can be read without uploading them.
    const Image* pixels = tex->keptPixels();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixelAt(*pixels, 0, 0).r, 255);
    EXPECT_EQ(pixelAt(*pixels, 0, 3).g, 255);
    // Pending means not yet uploaded, which is not the same as not yet decoded: the pixels were
    // read just above, and still it takes the draw to end this state.
    EXPECT_TRUE(tex->isPending());
    EXPECT_TRUE(drawsAsTwoBands(tex));
    EXPECT_FALSE(tex->isPending());
    // The cache keeps the pixels for a lost context, without a second copy.
    ASSERT_TRUE(tex->keptPixels());
    EXPECT_EQ(tex->keptPixels()->width, 6);
    // The first texture under a key wins, as for every other way in.
    EXPECT_EQ(cache.addImageInBackground(bandsPNG(2, 2), "pending"), tex);
    cache.removeTextureForKey("pending");
}

TEST_F(GLTest, BackgroundPicturesRefusedByTheirHeaderOrBrokenBehindIt) {
    auto& cache = TextureCache::getInstance();
    EXPECT_EQ(cache.addImageInBackground(Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}, "bad"), nullptr);
    EXPECT_EQ(cache.addImageInBackground({}, "bad"), nullptr);
    // The limit belongs to the whole process, so it is saved here and put back before the next
    // picture, which has 4096 pixels and would be refused under a limit of 10.
    const uint64_t limit = imagePixelLimit();
    setImagePixelLimit(10);
    // 6 * 4 is 24 pixels, over the limit of 10, and the header is enough to tell. The refusal
    // comes at once as a null pointer, and no entry may be left under the key.
    EXPECT_EQ(cache.addImageInBackground(bandsPNG(6, 4), "bad"), nullptr) << "more pixels than the limit";
    setImagePixelLimit(limit);
    EXPECT_EQ(cache.getTextureForKey("bad"), nullptr);

    // A header that promises a picture whose data is cut off: the texture draws transparent
    // and the log says why.
    Bytes truncated = bandsPNG(64, 64);
    // The first half still holds the whole header, so the call can give a texture its size and
    // return it. The damage is found only by the decoder.
    truncated.resize(truncated.size() / 2);
    Texture2D* tex = cache.addImageInBackground(std::move(truncated), "broken");
    ASSERT_TRUE(tex);
    // Counted just before the draw, since the message is expected when the texture is completed
    // for drawing, not when it is added.
    const size_t logged = log::lines().size();
    Image back = drawPlain(tex);
    EXPECT_EQ(pixelAt(back, 4, 4).a, 0);
    ASSERT_GT(log::lines().size(), logged);
    EXPECT_NE(log::lines().back().find("did not decode"), std::string::npos) << log::lines().back();
    cache.removeTextureForKey("broken");
}

TEST_F(GLTest, APendingPictureSurvivesALostContextBeforeItIsDrawn) {
    Texture2D* tex = TextureCache::getInstance().addImageInBackground(bandsPNG(8, 8), "pending-lost");
    ASSERT_TRUE(tex);
    // The context goes while the texture has never been uploaded, so there is nothing in GL to
    // restore. The pixels have to come from the decode still under way or just finished, and be
    // uploaded to the new context.
    ASSERT_TRUE(view()->recreateContext());
    Director::getInstance().onContextRecreated();
    EXPECT_TRUE(drawsAsTwoBands(tex));
    TextureCache::getInstance().removeTextureForKey("pending-lost");
}

TEST_F(GLTest, APictureFileReadInTheBackgroundIsShownOnlyOnceDecodedWithoutWaiting) {
    testing_support::TempDir dir;
    const std::string path = dir / "bands.png";
    ASSERT_TRUE(FileUtils::getInstance().writeDataToFile(bandsPNG(6, 4), path));
    auto& cache = TextureCache::getInstance();
    Texture2D* tex = nullptr;
    {
        // While the gate is in scope the workers are held, so the checks inside do not depend on
        // how fast a file is decoded. Nothing that waits for the picture is asked until the block
        // has ended.
        testing_support::WorkerGate gate;
        tex = cache.addImageInBackground(path);
        ASSERT_TRUE(tex);
        EXPECT_EQ(cache.addImageInBackground(path), tex) << "the first texture under a name wins";
        // Neither read nor decoded while the workers are busy, and asking does not do it here.
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(tex->completeIfDecoded());
        EXPECT_TRUE(tex->isPending());
    }
    ASSERT_TRUE(tex->keptPixels()) << "waits for the decode without uploading";
    EXPECT_TRUE(tex->isPending());
    // The non-waiting call now finds the decoded picture, uploads it and returns true. This is how
    // a caller can poll once a frame without stalling.
    EXPECT_TRUE(tex->completeIfDecoded());
    EXPECT_FALSE(tex->isPending());
    EXPECT_EQ(tex->getPixelsWide(), 6);
    EXPECT_EQ(tex->getPixelsHigh(), 4);
    EXPECT_TRUE(drawsAsTwoBands(tex));

    // Asking for the size of a picture not yet decoded waits for it.
    const std::string other = dir / "other.png";
    ASSERT_TRUE(FileUtils::getInstance().writeDataToFile(bandsPNG(3, 5), other));
    Texture2D* waited = cache.addImageInBackground(other);
    ASSERT_TRUE(waited);
    // Unlike a picture given as bytes, one given by path has no size until a worker has read the
    // file. Asking for it waits and completes the texture too, which is why it is no longer
    // pending below.
    EXPECT_EQ(waited->getPixelsWide(), 3);
    EXPECT_EQ(waited->getContentSize(), Size(3, 5));
    EXPECT_FALSE(waited->isPending());
    cache.removeTextureForKey(path);
    cache.removeTextureForKey(other);
}

TEST_F(GLTest, WaitingForTheWorkersEndsOnceEveryBackgroundPictureIsDecoded) {
    testing_support::TempDir dir;
    const std::string path = dir / "bands.png";
    ASSERT_TRUE(FileUtils::getInstance().writeDataToFile(bandsPNG(6, 4), path));
    Texture2D* tex = nullptr;
    {
        testing_support::WorkerGate gate;
        tex = TextureCache::getInstance().addImageInBackground(path);
        ASSERT_TRUE(tex);
        // Held workers cannot finish, so the wait must run out and return false. The timeout is
        // short because this branch always takes all of it.
        EXPECT_FALSE(PendingImage::waitForWorkers(std::chrono::milliseconds(20))) << "the workers are held";
    }
    // Ten seconds is only an upper bound for a slow machine; the wait returns as soon as the work
    // is done. It does not complete the texture, which is left to the next call.
    ASSERT_TRUE(PendingImage::waitForWorkers(std::chrono::seconds(10)));
    EXPECT_TRUE(tex->completeIfDecoded()) << "decoded without anybody waiting for it";
    TextureCache::getInstance().removeTextureForKey(path);
}

TEST_F(GLTest, APictureFileThatCannotBeReadOrDecodedLeavesAnEmptyTexture) {
    testing_support::TempDir dir;
    const std::string garbage = dir / "garbage.png";
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile("not a picture", garbage));
    auto& cache = TextureCache::getInstance();
    for (const std::string& path : {garbage, dir / "missing.png"}) {
        SCOPED_TRACE(path);
        Texture2D* tex = cache.addImageInBackground(path);
        ASSERT_TRUE(tex) << "whether the file is there is the worker's to find out";
        // Waits for the worker, then gives null because there is no picture. After this the
        // outcome is known, and the checks below do not depend on timing.
        EXPECT_EQ(tex->keptPixels(), nullptr);
        const size_t logged = log::lines().size();
        // True means finished, not successful: a failed picture must stop being pending, or a
        // caller polling it would go on for ever. The failure shows in the zero size, the GL name
        // 0 and the log.
        EXPECT_TRUE(tex->completeIfDecoded());
        EXPECT_EQ(tex->getPixelsWide(), 0);
        EXPECT_EQ(tex->getPixelsHigh(), 0);
        EXPECT_EQ(tex->getName(), 0u);
        ASSERT_GT(log::lines().size(), logged);
        EXPECT_NE(log::lines().back().find("did not decode"), std::string::npos) << log::lines().back();
        cache.removeTextureForKey(path);
    }
    // A relative name is looked up during the call, so a failed search gives null at once. The
    // full path above was accepted unseen and failed later, on the worker; callers have to handle
    // both.
    EXPECT_EQ(cache.addImageInBackground("no-such-picture-anywhere.png"), nullptr) << "a relative name found nowhere";
}
