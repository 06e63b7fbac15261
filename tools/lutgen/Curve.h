#pragma once
// A tone curve through control points: a monotone cubic (piecewise Hermite with tangents
// that never overshoot), so a curve drawn through rising points rises everywhere, has no
// kinks, and never bands the way a clipped or piecewise-linear curve does.
#include <initializer_list>
#include <utility>
#include <vector>

namespace lutgen {

class Curve {
public:
    // The identity.
    Curve() = default;
    // Points (x, y) with x rising; inputs outside the first and last x take their end values.
    Curve(std::initializer_list<std::pair<double, double>> points);

    double operator()(double x) const;
    bool isIdentity() const { return x_.empty(); }

private:
    std::vector<double> x_, y_, slope_;
};

} // namespace lutgen
