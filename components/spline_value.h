#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

// One point of a spline. The handles follow from the points and the end
// mode; files carry only x, y and the two flags.
struct SplinePoint {
    float x = 0.0f;
    float y = 0.0f;
    // Tangent handle towards the previous point.
    float inHandleX = 0.0f;
    float inHandleY = 0.0f;
    // Tangent handle towards the next point.
    float outHandleX = 0.0f;
    float outHandleY = 0.0f;
    // The segment towards the previous (next) point leaves this point in the
    // straight direction of that segment.
    bool inStraight = false;
    bool outStraight = false;
};

// A curve y(x) shaped by points, owned by its component node, that the
// node's component samples at will (for example as a remapping curve).
// Points stay sorted by x; points with equal x keep their insertion order.
class SplineValue {
  public:
    // How the curve goes on outside its points.
    enum EndMode : int32_t {
        kHold = 0,    // the end values
        kRepeat = 1,  // repeats with the period last x - first x
        kMirror = 2,  // repeats mirrored
    };

    // Empty, HOLD.
    SplineValue() = default;

    int32_t Mode() const { return mode_; }
    // Stores the mode, then brings the ends in line with it (REPEAT: the
    // last point takes the first's y; both modes adjust the end flags) and
    // recomputes every handle.
    void SetMode(int32_t mode);

    // Inserts a copy after every point whose x is not greater, then (REPEAT)
    // makes the other end take the y of the end just added, then recomputes
    // every handle. None counts as success; false when the copy cannot be
    // stored or its x or y is not a finite number.
    bool AddPoint(const SplinePoint* point);

    // y at x: 0.5 without points; outside the points as the mode says.
    float Evaluate(float x) const;

    // Points (handles included) and mode of the other spline. False, with
    // this spline unchanged, when memory ran out.
    bool CopyFrom(const SplineValue& other);

    int32_t Count() const { return static_cast<int32_t>(points_.size()); }
    // The point at index (0 to Count() - 1), in x order; none out of range.
    const SplinePoint* Point(int32_t index) const;
    const std::vector<SplinePoint>& Points() const { return points_; }

    // Maps every x from a1..a2 onto b1..b2 (a scale about the first point's
    // x, then a shift, each clamping x to -64000..64000 and y to 0..1) and
    // recomputes the handles. Nothing happens unless a2 > a1.
    void Remap(uint32_t a1, uint32_t a2, uint32_t b1, uint32_t b2);

    // Reads the spline's lines, firstLine being its "B-Spline" end-mode line;
    // the "B-Spline-NP" count line and that many "B-Spline-P" point lines
    // follow in the stream. Points are added to those already held. Returns
    // a read status: 0 when nothing was reported, else the first problem's.
    int32_t Read(const char* firstLine, std::istream& stream);
    // Writes the "B-Spline", "B-Spline-NP" and "B-Spline-P" lines with the
    // given indent. Returns 0 (2 only when memory ran out).
    int32_t Write(std::ostream& stream, int indent) const;

  private:
    void ComputeHandles();
    void ComputeHandles(size_t index);

    int32_t mode_ = kHold;
    std::vector<SplinePoint> points_;
};
