#include "features/dashboard/ui/widgets/monotone_curve.h"

#include <algorithm>
#include <cmath>

namespace {

// The slope at each point, limited so no piece leaves the band of its two ends.
std::vector<double> limitedSlopes(const std::vector<QPointF> &points, double smoothness)
{
    const std::size_t n = points.size();
    std::vector<double> secants(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i)
        secants[i] = (points[i + 1].y() - points[i].y()) / (points[i + 1].x() - points[i].x());

    std::vector<double> slopes(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double before = i > 0 ? secants[i - 1] : secants[0];
        const double after = i + 1 < n ? secants[i] : secants[n - 2];
        // A turning point or a flat neighbour gets a flat tangent, or the curve would bulge past it.
        if (before * after <= 0)
            continue;
        const double centred = i > 0 && i + 1 < n
                                   ? (points[i + 1].y() - points[i - 1].y()) / (points[i + 1].x() - points[i - 1].x())
                                   : (i == 0 ? after : before);
        double slope = 2 * smoothness * centred;
        // Three times the smaller secant keeps both neighbouring pieces monotone.
        const double bound = 3 * std::min(std::fabs(before), std::fabs(after));
        slope = std::clamp(slope, -bound, bound);
        slopes[i] = slope;
    }
    return slopes;
}

} // namespace

std::vector<QPointF> MonotoneCurve::sample(const std::vector<QPointF> &points, double smoothness,
                                           int samplesPerSegment)
{
    if (points.size() < 3 || samplesPerSegment < 1)
        return points;
    const std::vector<double> slopes = limitedSlopes(points, smoothness);
    std::vector<QPointF> curve;
    curve.reserve((points.size() - 1) * std::size_t(samplesPerSegment) + 1);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const QPointF &a = points[i];
        const QPointF &b = points[i + 1];
        const double h = b.x() - a.x();
        for (int step = 0; step < samplesPerSegment; ++step) {
            const double t = double(step) / samplesPerSegment;
            const double t2 = t * t;
            const double t3 = t2 * t;
            const double y = (2 * t3 - 3 * t2 + 1) * a.y() + (t3 - 2 * t2 + t) * h * slopes[i] +
                             (-2 * t3 + 3 * t2) * b.y() + (t3 - t2) * h * slopes[i + 1];
            curve.emplace_back(a.x() + t * h, y);
        }
    }
    curve.push_back(points.back());
    return curve;
}
