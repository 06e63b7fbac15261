#pragma once
// 2D affine transforms: x' = a*x + c*y + tx, y' = b*x + d*y + ty. Nodes compose these; the
// renderer turns the projection into a 4x4 column-major matrix for the shaders.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/base/Types.h"

namespace eng {

struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr Affine identity() { return {}; }
    static Affine translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Degrees, clockwise on screen (y up), as node rotations are given.
    static Affine rotation(float degrees) {
        float r = -degrees * 3.14159265358979f / 180.f;
        float cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }

    // (this * o)(p) = this(o(p))
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine inverse() const {
        float det = a * d - b * c;
        if (det == 0) return identity();
        float id = 1.f / det;
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
};

// The axis-aligned rectangle that holds the box (0,0)-(size) once transformed: what a clip
// to a node's box can cut, rotated or not.
inline Rect transformedBounds(const Affine& t, Size size) {
    const Vec2 corners[4] = {t.apply({0, 0}), t.apply({size.width, 0}), t.apply({0, size.height}),
                             t.apply({size.width, size.height})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners)
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Orthographic projection of the rectangle (0,0)-(w,h) onto clip space, column-major.
inline std::array<float, 16> orthoProjection(float w, float h) {
    return {2.f / w, 0, 0, 0, 0, 2.f / h, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
}

} // namespace eng
