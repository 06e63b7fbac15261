/*
 * Fits a smooth curve through control points and evaluates it. The constructor checks the points,
 * takes the secant of each segment and derives one tangent per point. Evaluation finds the segment
 * around x and blends its two end values with its two tangents. A default curve holds no points
 * and hands x back unclamped.
 */
#include "lutgen/Curve.h"

#include <cmath>
#include <stdexcept>

namespace lutgen {

namespace {

bool sameSign(double a, double b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }

} // namespace

Curve::Curve(std::initializer_list<std::pair<double, double>> points) {
    for (const auto& [x, y] : points) {
        if (!x_.empty() && x <= x_.back()) throw std::invalid_argument("curve points must rise in x");
        x_.push_back(x);
        y_.push_back(y);
    }
    const size_t n = x_.size();
    if (n < 2) throw std::invalid_argument("a curve needs two points");
    std::vector<double> h(n - 1), d(n - 1);
    for (size_t k = 0; k + 1 < n; ++k) {
        h[k] = x_[k + 1] - x_[k];
        d[k] = (y_[k + 1] - y_[k]) / h[k];
    }
    slope_.assign(n, 0.0);
    if (n == 2) {
        slope_[0] = slope_[1] = d[0];
        return;
    }
    // Interior tangents: the weighted harmonic mean of the neighbouring secants (zero at a
    // local extremum), which keeps every segment monotone.
    for (size_t k = 1; k + 1 < n; ++k) {
        // A flat secant fails this test too, so the tangent stays 0 and the division below meets
        // no zero secant.
        if (!sameSign(d[k - 1], d[k])) continue;
        const double w1 = 2 * h[k] + h[k - 1], w2 = h[k] + 2 * h[k - 1];
        // Gaps of 1 with secants 1 and 3 give 6 / (3 + 1) = 1.5, nearer the flatter side.
        slope_[k] = (w1 + w2) / (w1 / d[k - 1] + w2 / d[k]);
    }
    // End tangents from the three-point difference, held to the shape of the data.
    auto endSlope = [](double h0, double h1, double d0, double d1) {
        double m = ((2 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
        if (!sameSign(m, d0)) return 0.0;
        // With gaps of 1, d0 = 1 and d1 = -4 the difference gives 3.5, which is cut to 3.
        if (!sameSign(d0, d1) && std::fabs(m) > 3 * std::fabs(d0)) return 3 * d0;
        return m;
    };
    slope_[0] = endSlope(h[0], h[1], d[0], d[1]);
    slope_[n - 1] = endSlope(h[n - 2], h[n - 3], d[n - 2], d[n - 3]);
}

double Curve::operator()(double x) const {
    if (x_.empty()) return x;
    if (x <= x_.front()) return y_.front();
    if (x >= x_.back()) return y_.back();
    // x is below the last point here, so the search ends at segment n - 2 at the latest.
    size_t k = 0;
    while (x > x_[k + 1]) ++k;
    const double h = x_[k + 1] - x_[k];
    const double t = (x - x_[k]) / h;
    const double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * y_[k] + (t3 - 2 * t2 + t) * h * slope_[k] + (-2 * t3 + 3 * t2) * y_[k + 1] +
           (t3 - t2) * h * slope_[k + 1];
}

} // namespace lutgen
