// A 4000 x 3000 picture through the films' 512 x 512 tile-lookup shader into a render texture,
// with and without reading the result back: the cost of the lookup on a 12-megapixel photo
// on the GPU path (llvmpipe when there is no GPU).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/gl/GLView.h"
#include "engine/gl/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace eng;

namespace {

// The film lookup exactly as the effects ship it (assets/effects/shared/lookup.glsl).
std::string lookupShader() {
    // Read when the program runs, so an edited snippet is measured without a rebuild. A file that
    // cannot be opened leaves the text empty, which the check below catches.
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/assets/effects/shared/lookup.glsl");
    std::stringstream snippet;
    snippet << in.rdbuf();
    if (snippet.str().empty()) {
        std::fprintf(stderr, "cannot read assets/effects/shared/lookup.glsl\n");
        std::exit(1);
    }
    // The snippet goes first because GLSL needs lookup() declared before main() calls it.
    return snippet.str() + R"(
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D uLookupTex;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord);
    gl_FragColor = vec4(lookup(uLookupTex, c.rgb), c.a);
}
)";
}

// Members are destroyed in reverse order, so the view, declared first, outlives the textures and
// program made in its context.
struct Fixture {
    std::unique_ptr<HeadlessView> view;
    RefPtr<Texture2D> photo, lut;
    RefPtr<ProgramState> state;
    RefPtr<RenderTexture> target;
    RefPtr<Sprite> sprite;

    Fixture() {
        ViewOptions o;
        // The view can be tiny: the drawing goes to the 4000 x 3000 target, not to its
        // framebuffer.
        o.width = o.height = 16;
        std::string error;
        view = HeadlessView::create(o, &error);
        if (!view) {
            std::fprintf(stderr, "no headless GL: %s\n", error.c_str());
            std::exit(1);
        }
        view->makeCurrent();
        Image img;
        img.width = 4000, img.height = 3000;
        img.pixels.resize(size_t(4000) * 3000 * 4);
        for (int y = 0; y < 3000; ++y)
            for (int x = 0; x < 4000; ++x) {
                uint8_t* p = img.row(y) + size_t(x) * 4;
                // Red and green ramp over the full range (x = 3999 gives 255), while blue wraps
                // every 256 pixels along the diagonals, so lookups spread over many tiles.
                p[0] = uint8_t(x * 255 / 3999), p[1] = uint8_t(y * 255 / 2999), p[2] = uint8_t((x + y) & 255), p[3] = 255;
            }
        photo = Texture2D::createWithImage(img);
        Image cube;
        cube.width = cube.height = 512;
        cube.pixels.resize(size_t(512) * 512 * 4);
        for (int b = 0; b < 64; ++b)
            for (int g = 0; g < 64; ++g)
                for (int r = 0; r < 64; ++r) {
                    // Blue picks one of 8 x 8 tiles, green the row and red the column inside it: b
                    // = 10, g = 5, r = 3 lands on row 69, column 131.
                    uint8_t* p = cube.row((b / 8) * 64 + g) + size_t((b % 8) * 64 + r) * 4;
                    // A warm look: enough arithmetic that the table is not the identity.
                    p[0] = uint8_t(std::min(255.0, r * 4.05 * 1.06));
                    // Green needs no clamp, as 63 * 4.05 = 255.15 truncates to 255. Red does: from
                    // r = 60 its product passes 255 (257.58), too large for a byte.
                    p[1] = uint8_t(g * 4.05);
                    p[2] = uint8_t(b * 4.05 * 0.9);
                    p[3] = 255;
                }
        lut = Texture2D::createWithImage(cube);
        auto program = GLProgram::create(shaders::spriteVertex, lookupShader(), &error);
        if (!program) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        state = ProgramState::getOrCreate(program);
        state->setUniformTexture("uLookupTex", lut.get());
        target = RenderTexture::createWithPixels(4000, 3000);
        sprite = Sprite::createWithTexture(photo.get());
        sprite->setAnchorPoint({0, 0});
        sprite->setProgramState(state.get());
    }

    void draw() {
        target->beginWithClear({0, 0, 0, 0});
        target->drawNode(sprite);
        target->end();
    }
};

// Built on the first call and shared by both benchmarks, which call it before their loops to keep
// the setup out of the timing.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_LookupDraw(benchmark::State& s) {
    Fixture& f = fixture();
    for (auto _ : s) {
        f.draw();
        // GL only queues the draw; without this wait the loop would time the submission, not the
        // lookup.
        glFinish();
    }
    s.SetItemsProcessed(s.iterations() * 4000 * 3000);
}

void BM_LookupDrawAndReadBack(benchmark::State& s) {
    Fixture& f = fixture();
    for (auto _ : s) {
        f.draw();
        // No glFinish here: the pixels cannot be read back until the draw is done.
        Image out = f.target->newImage();
        benchmark::DoNotOptimize(out.pixels.data());
    }
    s.SetItemsProcessed(s.iterations() * 4000 * 3000);
}

} // namespace

// Wall time, because the GPU or llvmpipe's threads do work that the main thread's CPU time misses.
BENCHMARK(BM_LookupDraw)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LookupDrawAndReadBack)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_MAIN();
