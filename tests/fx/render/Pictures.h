#pragma once
// Pictures made by the tests and a read-back of any texture, for the render pipe tests.
#include "MakePicture.h"
#include "engine/gl/Renderer.h"
#include "engine/gl/Texture2D.h"
#include "engine/image/Image.h"
#include "engine/scene/Scene.h"

namespace fxtest {

using testing_support::makePicture;

// Every pixel tells its own row and column: red and green the row, blue the column.
inline eng::Image rowCoded(int w, int h) {
    return makePicture(w, h, [](int x, int y) {
        return eng::Color4B{uint8_t(y & 255), uint8_t(y >> 8), uint8_t(x & 255), 255};
    });
}

inline int codedRow(const uint8_t* p) { return p[0] + 256 * p[1]; }

// Quadrants: red top left, green top right, blue bottom left, white bottom right.
inline eng::Color4B quadrant(int x, int y, int w, int h) {
    const bool left = x < w / 2, top = y < h / 2;
    if (top) return left ? eng::Color4B{255, 0, 0, 255} : eng::Color4B{0, 255, 0, 255};
    return left ? eng::Color4B{0, 0, 255, 255} : eng::Color4B{255, 255, 255, 255};
}

// The texture as a plain sprite shows it (rows top to bottom), copied without blending.
inline eng::Image readTexture(eng::Texture2D* texture, eng::ProgramState* state = nullptr) {
    auto target = eng::RenderTexture::createWithPixels(texture->getPixelsWide(), texture->getPixelsHigh());
    auto sprite = eng::Sprite::createWithTexture(texture);
    sprite->setAnchorPoint({0, 0});
    sprite->setBlendMode(eng::BlendMode::Opaque);
    sprite->setProgramState(state);
    sprite->setContentSize(target->getContentSize());
    target->beginWithClear({0, 0, 0, 0});
    target->drawNode(sprite.get());
    target->end();
    return target->newImage();
}

// Draws a node into a fresh w x h pixel target and reads it back.
inline eng::Image drawNode(eng::Node* node, int w, int h) {
    auto target = eng::RenderTexture::createWithPixels(w, h);
    target->beginWithClear({0, 0, 0, 0});
    target->drawNode(node);
    target->end();
    return target->newImage();
}

} // namespace fxtest
