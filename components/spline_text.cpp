// The spline's lines inside a component node's "Common:" block: the end
// mode, the point count and one line per point. Handles are never stored;
// they follow from the points as each one is added.

#include <cmath>
#include <istream>
#include <ostream>
#include <string>

#include "components/spline_value.h"
#include "fileformat/line_reader.h"
#include "fileformat/message_list.h"
#include "fileformat/value_text.h"

namespace {

constexpr const char* kModeName = "B-Spline";
constexpr const char* kCountName = "B-Spline-NP";
constexpr const char* kPointName = "B-Spline-P";

}  // namespace

int32_t SplineValue::Read(const char* firstLine, std::istream& stream) {
    int32_t status = kStatusClean;
    // Keeps the first problem's status, or 2 once anything was fatal.
    auto note = [&status](int32_t result) {
        if (result == kStatusFatal) {
            status = kStatusFatal;
        } else if (result != kStatusClean && status == kStatusClean) {
            status = result;
        }
        return result != kStatusFatal;
    };

    const int32_t match = MatchWord(firstLine, kModeName, 1);
    if (!note(match)) {
        return status;
    }
    if (match == 0) {
        int32_t mode = mode_;
        const int32_t read = ReadEndMode(firstLine, kModeName, &mode);
        if (!note(read)) {
            return status;
        }
        if (read == kStatusClean) {
            SetMode(mode);
        }
    }

    char line[kLineBufferSize];
    bool more = ReadLine(stream, line);
    int32_t count = 0;
    if (!note(ReadWholeNumber(line, kCountName, &count))) {
        return status;
    }

    // Flag words that are neither TRUE nor FALSE keep what the previous
    // point line of the block left.
    SplinePointText text;
    for (int32_t i = 0; i < count && more; ++i) {
        // A count beyond the lines left ends at the end of the stream: the
        // empty line there is reported once.
        more = ReadLine(stream, line);
        const int32_t read = ReadSplinePoint(line, kPointName, &text);
        if (!note(read)) {
            return status;
        }
        if (read != kStatusClean) {
            continue;
        }
        if (!std::isfinite(text.x) || !std::isfinite(text.y)) {
            if (!note(PostMessage(kCodeRead, std::string(kPointName) +
                                                 ", Expecting 'x, y, bool, bool values.'"))) {
                return status;
            }
            continue;
        }
        SplinePoint point;
        point.x = text.x;
        point.y = text.y;
        point.inStraight = text.inStraight;
        point.outStraight = text.outStraight;
        // Only running out of memory refuses a finite point.
        if (!AddPoint(&point)) {
            return kStatusFatal;
        }
    }
    return status;
}

int32_t SplineValue::Write(std::ostream& stream, int indent) const {
    if (WriteEndMode(stream, kModeName, mode_, indent) == kStatusFatal ||
        WriteWholeNumber(stream, kCountName, Count(), indent) == kStatusFatal) {
        return kStatusFatal;
    }
    for (const SplinePoint& point : points_) {
        SplinePointText text;
        text.x = point.x;
        text.y = point.y;
        text.inStraight = point.inStraight;
        text.outStraight = point.outStraight;
        if (WriteSplinePoint(stream, kPointName, text, indent) == kStatusFatal) {
            return kStatusFatal;
        }
    }
    return kStatusClean;
}
