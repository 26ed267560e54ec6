#pragma once

#include <vector>

namespace kest {
namespace legacy {

/// The centre (three values, replacing `centre`) and the radius of the circle through three
/// points (each: its first three values). False, with `centre` and `radius` untouched, for points
/// that make no circle: fewer than three values, p2 or p3 within 1e-12 of p1, or so near one
/// line that the sine of the angle at p1 is below 1e-9.
bool circleCentreAndRadius(const std::vector<double> &p1, const std::vector<double> &p2,
                           const std::vector<double> &p3, std::vector<double> &centre, double &radius);

} // namespace legacy
} // namespace kest
