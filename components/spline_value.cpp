/*
 * Holds a curve as points in ascending x with a handle on either side of each, and evaluates it as
 * a cubic between neighbours. Adding a point, changing the end mode and remapping all finish by
 * computing the handles afresh, since Evaluate reads them as they stand. Copying takes the handles
 * along with the points. The end mode decides both how the outer handles lie and what x beyond the
 * ends gives: the curve again, its mirror image, or the end value.
 */
#include "components/spline_value.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Neighbours closer than this in x give flat (zero-length) handles.
constexpr float kMinimumSpan = 0.00005f;
// Handle length as a share of the segment; stored files were shaped with
// 0.333, not one third.
constexpr float kHandleShare = 0.333f;

// Bounds x on both sides, but only in Remap; AddPoint takes any finite x.
constexpr float kRemapLimitX = 64000.0f;

struct Place {
    float x;
    float y;
};

// The handle offset along slope s over dx; flat when the slope is not a
// number (a straight segment of zero length).
Place Handle(const SplinePoint& p, float s, float dx, float direction) {
    // This also catches the infinite slope of two points with equal x and different y.
    if (!std::isfinite(s)) {
        return Place{p.x, p.y};
    }
    // For p at (1, 0.2), slope 0.5, dx 2 and direction 1, the length is 0.666 and the handle lies
    // at (1.666, 0.533).
    const float length = dx * kHandleShare;
    return Place{p.x + direction * length, p.y + direction * s * length};
}

float ClampRemapX(float x) {
    return std::clamp(x, -kRemapLimitX, kRemapLimitX);
}

float ClampRemapY(float y) {
    return std::clamp(y, 0.0f, 1.0f);
}

}  // namespace

void SplineValue::SetMode(int32_t mode) {
    mode_ = mode;
    if (!points_.empty()) {
        SplinePoint& first = points_.front();
        SplinePoint& last = points_.back();
        if (mode_ == kRepeat) {
            // In repeat mode both ends are the same place on the curve, so they need one y. Here
            // the first point decides; in AddPoint a new end point does.
            last.y = first.y;
            first.inStraight = last.inStraight;
            last.outStraight = first.outStraight;
        } else if (mode_ == kMirror) {
            // Beyond an end the mirrored curve runs back along the same segment, so the outer side
            // has to be as straight as the inner one.
            first.inStraight = first.outStraight;
            last.outStraight = last.inStraight;
        }
    }
    ComputeHandles();
}

// Null counts as success and changes nothing; false means that the point was not added.
bool SplineValue::AddPoint(const SplinePoint* point) {
    if (point == nullptr) {
        return true;
    }
    // A point that is not a number would break the x order and poison the
    // handles of its neighbours.
    if (!std::isfinite(point->x) || !std::isfinite(point->y)) {
        return false;
    }
    // A point with an x already present goes after its equals, so points of equal x keep the order
    // in which they were added.
    auto at = std::upper_bound(points_.begin(), points_.end(), point->x,
                               [](float x, const SplinePoint& p) { return x < p.x; });
    size_t index = 0;
    try {
        // The insert may move the points: take begin() only after it.
        const auto inserted = points_.insert(at, *point);
        index = static_cast<size_t>(inserted - points_.begin());
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (mode_ == kRepeat && points_.size() > 1) {
        SplinePoint& first = points_.front();
        SplinePoint& last = points_.back();
        // A new end point sets the y of both ends: with ends (0, 0.2) and (1, 0.2), adding (2,
        // 0.7) lifts the first to 0.7. An inner point leaves them alone.
        bool endChanged = true;
        if (index + 1 == points_.size()) {
            first.y = last.y;
        } else if (index == 0) {
            last.y = first.y;
        } else {
            endChanged = false;
        }
        if (endChanged) {
            first.inStraight = last.inStraight;
            last.outStraight = first.outStraight;
        }
    }
    ComputeHandles();
    return true;
}

void SplineValue::ComputeHandles() {
    for (size_t i = 0; i < points_.size(); ++i) {
        ComputeHandles(i);
    }
}

// Takes the slope from the neighbour before to the neighbour after and lays both handles along it.
// An end point has just one real neighbour, so the other is made up according to the mode.
void SplineValue::ComputeHandles(size_t index) {
    SplinePoint& p = points_[index];
    const size_t count = points_.size();
    if (count == 1) {
        // A lone point must leave here, because the code below reads points_[1].
        p.inHandleX = p.x - 1.0f;
        p.inHandleY = p.y;
        p.outHandleX = p.x + 1.0f;
        p.outHandleY = p.y;
        return;
    }
    const SplinePoint& first = points_.front();
    const SplinePoint& last = points_.back();
    Place a{};
    Place b{};
    if (index == 0) {
        const SplinePoint& next = points_[1];
        b = Place{next.x, next.y};
        if (mode_ == kRepeat) {
            const SplinePoint& beforeLast = points_[count - 2];
            // The last segment is placed before the first point: with x at 0, 3 and 4, the
            // neighbour lies at -1 with the y of the point at 3.
            a = Place{first.x - (last.x - beforeLast.x), beforeLast.y};
        } else if (mode_ == kMirror) {
            // Equal y on both sides gives slope 0, so the curve is level where it turns back,
            // unless the straight flags are set.
            a = Place{2.0f * p.x - b.x, b.y};
        } else {
            // Continues the end segment in a line: p (0, 0) and b (1, 0.5) give a (-1, -0.5) and
            // slope 0.5.
            a = Place{2.0f * p.x - b.x, 2.0f * p.y - b.y};
        }
    } else if (index + 1 == count) {
        const SplinePoint& previous = points_[index - 1];
        a = Place{previous.x, previous.y};
        if (mode_ == kRepeat) {
            const SplinePoint& second = points_[1];
            b = Place{last.x + (second.x - first.x), second.y};
        } else if (mode_ == kMirror) {
            b = Place{2.0f * p.x - a.x, a.y};
        } else {
            b = Place{2.0f * p.x - a.x, 2.0f * p.y - a.y};
        }
    } else {
        a = Place{points_[index - 1].x, points_[index - 1].y};
        b = Place{points_[index + 1].x, points_[index + 1].y};
    }

    if (b.x - a.x < kMinimumSpan) {
        p.inHandleX = p.outHandleX = p.x;
        p.inHandleY = p.outHandleY = p.y;
        return;
    }
    const float slope = (b.y - a.y) / (b.x - a.x);
    // A straight side uses the slope of its own segment, so the handle points right at the
    // neighbour.
    const float inSlope = p.inStraight ? (p.y - a.y) / (p.x - a.x) : slope;
    const float outSlope = p.outStraight ? (b.y - p.y) / (b.x - p.x) : slope;
    const Place in = Handle(p, inSlope, p.x - a.x, -1.0f);
    const Place out = Handle(p, outSlope, b.x - p.x, 1.0f);
    p.inHandleX = in.x;
    p.inHandleY = in.y;
    p.outHandleX = out.x;
    p.outHandleY = out.y;
}

float SplineValue::Evaluate(float x) const {
    if (points_.empty()) {
        return 0.5f;
    }
    const float lo = points_.front().x;
    const float hi = points_.back().x;
    const float span = hi - lo;
    // Without a span there is no period; the walk below then holds the ends.
    if ((x < lo || x > hi) && span > 0.0f) {
        if (mode_ == kRepeat) {
            // With ends 0 and 4, x 5 leaves r 1 and becomes 1, while x -1 also leaves r 1 but
            // becomes 3.
            const float r = std::fabs(std::fmod(x - lo, span));
            x = x >= lo ? lo + r : lo + span - r;
        } else if (mode_ == kMirror) {
            float r = std::fabs(std::fmod(x - lo, span));
            // The parity of the period, in floating point so that far-off x
            // cannot overflow an integer.
            const double period = std::floor(static_cast<double>(x - lo) / span);
            // Odd periods run backwards: with ends 0 and 4, x 5 has r 1 in period 1 and becomes 3.
            // Below lo a second flip undoes the sign lost in fabs, so x -1 goes from 1 to 3 and
            // back to 1.
            if (std::fmod(period, 2.0) != 0.0) {
                r = span - r;
            }
            if (x < lo) {
                r = span - r;
            }
            x = lo + r;
        }
    }

    size_t above = 0;
    while (above < points_.size() && points_[above].x <= x) {
        ++above;
    }
    const SplinePoint& a = points_[above == 0 ? 0 : above - 1];
    const SplinePoint& b = points_[above == points_.size() ? above - 1 : above];
    // Before the first point, and at or past the last, a and b are the same point; its y is the
    // result and the division by zero below is avoided.
    if (a.x == b.x) {
        return a.y;
    }
    // t is simply the share of x between the points, so only the y of the handles counts. At t 0.5
    // the weights are 1/8, 3/8, 3/8 and 1/8.
    const float t = (x - a.x) / (b.x - a.x);
    const float u = 1.0f - t;
    return u * u * u * a.y + 3.0f * t * u * u * a.outHandleY + 3.0f * t * t * u * b.inHandleY +
           t * t * t * b.y;
}

bool SplineValue::CopyFrom(const SplineValue& other) {
    if (&other == this) {
        return true;
    }
    try {
        // Copying first and swapping after leaves the old points and mode intact if memory runs
        // out.
        std::vector<SplinePoint> points = other.points_;
        points_.swap(points);
    } catch (const std::bad_alloc&) {
        return false;
    }
    mode_ = other.mode_;
    return true;
}

// The pointer leads into the vector, so adding a point or copying another spline in can leave it
// dangling.
const SplinePoint* SplineValue::Point(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= points_.size()) {
        return nullptr;
    }
    return &points_[static_cast<size_t>(index)];
}

// Carries x from the range a1 to a2 over to b1 to b2; an empty or backward source range changes
// nothing. From 0..100 to 50..250 the factor is 2: points at 10 and 60 are first scaled about 10
// to 10 and 110, then shifted by 60 to 70 and 170.
void SplineValue::Remap(uint32_t a1, uint32_t a2, uint32_t b1, uint32_t b2) {
    if (a2 <= a1) {
        return;
    }
    if (!points_.empty()) {
        // Differences are taken as signed numbers: a target range that runs
        // backwards mirrors the points rather than wrapping round.
        double targetWidth = static_cast<double>(b2) - static_cast<double>(b1);
        // A target of no width counts as 1 wide, since a factor of 0 would put all points on one
        // x.
        if (targetWidth == 0.0) {
            targetWidth = 1.0;
        }
        const double factor = targetWidth / (static_cast<double>(a2) - static_cast<double>(a1));
        const double pivot = points_.front().x;
        for (SplinePoint& p : points_) {
            p.x = ClampRemapX(static_cast<float>(pivot + (p.x - pivot) * factor));
            p.y = ClampRemapY(p.y);
        }
        const double shift =
            static_cast<double>(b1) + (pivot - static_cast<double>(a1)) * factor - pivot;
        for (SplinePoint& p : points_) {
            p.x = ClampRemapX(static_cast<float>(p.x + shift));
            p.y = ClampRemapY(p.y);
        }
        // A negative factor reverses the order, and both AddPoint and Evaluate need ascending x.
        if (factor < 0.0) {
            std::stable_sort(points_.begin(), points_.end(),
                             [](const SplinePoint& l, const SplinePoint& r) { return l.x < r.x; });
        }
    }
    ComputeHandles();
}
