/*
 * Supplies the default behaviour of a graph node: evaluations give neutral results, lookups find
 * nothing, and cloning or relinking does nothing and returns 0. What the base really does is carry
 * the node's layout line through reading and writing, and copy the common data between nodes.
 * Those three steps each run inside a BlockReport opened on the node, whose Close supplies the
 * status unless a fatal one is returned first.
 */
#include "model/zeph_node.h"

#include <istream>
#include <ostream>
#include <string>

#include "fileformat/block_report.h"
#include "fileformat/line_reader.h"
#include "fileformat/message_list.h"
#include "fileformat/text_scan.h"

ZephNode::ZephNode(int32_t type, int32_t source) : type_(type), source_(source) {}

int32_t ZephNode::Read(std::istream& stream, StreamContext) {
    return ReadLayoutLine(stream);
}

int32_t ZephNode::Write(std::ostream& stream, StreamContext) {
    return WriteLayoutLine(stream);
}

int32_t ZephNode::BindDocument(ZephNode*) {
    return 0;
}

int32_t ZephNode::Clone(NodeMap*, int32_t, int32_t, int32_t) {
    return 0;
}

// A null source returns 1 before a report is opened, so this node keeps its values. Only the two
// indices and the four layout values are copied; links and the type stay as they are.
int32_t ZephNode::CopyCommon(ZephNode* other, NodeMap*, int32_t) {
    if (other == nullptr) {
        return 1;
    }
    BlockReport report;
    if (report.Open(BlockReport::kCopy, this, "ZephData:", -1) == kStatusFatal) {
        return kStatusFatal;
    }
    classIndex_ = other->classIndex_;
    componentIndex_ = other->componentIndex_;
    layoutColumn_ = other->layoutColumn_;
    layoutRow_ = other->layoutRow_;
    layoutValueA_ = other->layoutValueA_;
    layoutValueB_ = other->layoutValueB_;
    return report.Close();
}

int32_t ZephNode::CopyFrom(ZephNode*, NodeMap*, int32_t) {
    return 0;
}

int32_t ZephNode::RedirectLinks(HookupServer*, HookupServer*) {
    return 0;
}

void ZephNode::SetTransform(const Transform&) {}

// The default constructor draws a fresh stamp, so two calls give identity transforms with
// different stamps, and a cache keyed on the stamp sees a change each time.
Transform ZephNode::GetTransform() {
    return Transform();
}

ColorRGB ZephNode::EvaluateColor(SampleRecord*) {
    return ColorRGB{};
}

// Goes through the virtual EvaluateColor, so a node that overrides only that one gets a matching
// unit colour.
ColorRGB ZephNode::EvaluateUnitColor(SampleRecord* sample) {
    return ColorToUnit(EvaluateColor(sample));
}

float ZephNode::EvaluatePercent(SampleRecord*) {
    return 0.0f;
}

float ZephNode::EvaluateBump(SampleRecord*) {
    return 0.0f;
}

Vec3 ZephNode::EvaluateNormal(SampleRecord*, float, float) {
    return Vec3{0.0f, 0.0f, -1.0f};
}

float ZephNode::EvaluateSamplePercent(SampleRecord*) {
    return 0.0f;
}

bool ZephNode::IsInputLinked() {
    return false;
}

float ZephNode::EvaluateRestPercent() {
    return 0.0f;
}

void ZephNode::RemapSplineAxis(float, float, float, float) {}

const NodeSchema* ZephNode::Schema() const {
    return nullptr;
}

DataFlow* ZephNode::Holder(int32_t) {
    return nullptr;
}

void* ZephNode::PlainValue(int32_t) {
    return nullptr;
}

namespace {

// "%*s %d , %d , %d": how many of the three numbers were read; a number
// outside 32 bits is saturated.
int ScanLayoutNumbers(const char* line, int* column, int* row, int* version) {
    TextScan scan(line);
    int32_t values[3] = {0, 0, 0};
    int count = 0;
    if (scan.SkipWord()) {
        while (count < 3) {
            if (count > 0) {
                scan.Space();
                if (!scan.Literal(',')) {
                    break;
                }
            }
            if (!scan.SaturatedInt(&values[count])) {
                break;
            }
            ++count;
        }
    }
    // Outputs past the count stay untouched, so the caller's defaults survive: "ZephData: 3, 5"
    // sets column 3 and row 5, returns 2 and leaves the version alone.
    int* out[3] = {column, row, version};
    for (int i = 0; i < count; ++i) {
        *out[i] = values[i];
    }
    return count;
}

}  // namespace

int32_t ZephNode::ReadLayoutLine(std::istream& stream) {
    BlockReport report;
    if (report.Open(BlockReport::kRead, this, "ZephData:", -1) == kStatusFatal) {
        return kStatusFatal;
    }
    char line[kLineBufferSize];
    if (!ReadLine(stream, line)) {
        // The buffer starts uninitialised; after a failed read the word match must still see a
        // terminated string.
        line[0] = '\0';
    }
    const int32_t status = MatchWord(line, "ZephData:", 1);
    if (status == kStatusFatal) {
        // The report was opened, so it is closed here too, but the fatal status outranks its
        // result.
        report.Close();
        return kStatusFatal;
    }
    report.Count(status);
    int column = -1;
    int row = -1;
    int version = 100;
    // Numbers are taken only from a real layout line: another line's
    // numbers must not place the node.
    const int count = status == 0 ? ScanLayoutNumbers(line, &column, &row, &version) : 0;
    // A position needs both numbers: "ZephData: 7" has already set column to 7, which goes back to
    // -1 along with the row.
    if (count < 2) {
        column = -1;
        row = -1;
    }
    if (count < 3) {
        version = 100;
    }
    layoutColumn_ = column;
    layoutRow_ = row;
    layoutValueB_ = version;
    return report.Close();
}

int32_t ZephNode::WriteLayoutLine(std::ostream& stream) {
    BlockReport report;
    if (report.Open(BlockReport::kWrite, this, "ZephData:", -1) == kStatusFatal) {
        return kStatusFatal;
    }
    // Plain decimal integers are the same in every locale.
    stream << "        ZephData: " << std::to_string(layoutColumn_) << ", "
           << std::to_string(layoutRow_) << ", " << std::to_string(layoutValueA_) << '\n';
    return report.Close();
}
