#pragma once

#include <QPointF>

#include <vector>

// A smooth line through chart points that never swings past them: between two neighbours the
// curve stays within their two values, so a flat run of zeros stays at zero and a peak is the
// highest point drawn. The curve is a cubic Hermite spline whose slopes are limited as Fritsch
// and Carlson showed keeps every piece monotone; it is handed to the chart as sampled points,
// since a chart's own spline overshoots.
class MonotoneCurve
{
public:
    // How far the curve bends: the slope at a point is this share of twice the centred slope
    // (0 gives straight segments).
    static constexpr double smoothness = 0.35;
    // Points sampled between two neighbours, the first of them included.
    static constexpr int samplesPerSegment = 12;

    // The sampled curve through `points` (sorted by x, distinct x): the first and the last
    // point included, every given point on it. Fewer than three points are returned as given.
    static std::vector<QPointF> sample(const std::vector<QPointF> &points, double smoothness = MonotoneCurve::smoothness,
                                       int samplesPerSegment = MonotoneCurve::samplesPerSegment);
};
