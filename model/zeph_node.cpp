#include "model/zeph_node.h"

ZephNode::ZephNode(int32_t type, int32_t source) : type_(type), source_(source) {}

int32_t ZephNode::Read(std::istream& stream, void*) {
    return ReadLayoutLine(stream);
}

int32_t ZephNode::Write(std::ostream& stream, void*) {
    return WriteLayoutLine(stream);
}

int32_t ZephNode::BindDocument(ZephNode*) {
    return 0;
}

int32_t ZephNode::Clone(NodeMap*, int32_t, int32_t, int32_t) {
    return 0;
}

int32_t ZephNode::CopyCommon(ZephNode* other, NodeMap*, int32_t) {
    if (other == nullptr) {
        return 1;
    }
    classIndex_ = other->classIndex_;
    componentIndex_ = other->componentIndex_;
    layoutColumn_ = other->layoutColumn_;
    layoutRow_ = other->layoutRow_;
    layoutValueA_ = other->layoutValueA_;
    layoutValueB_ = other->layoutValueB_;
    return 0;
}

int32_t ZephNode::CopyFrom(ZephNode*, NodeMap*, int32_t) {
    return 0;
}

int32_t ZephNode::RedirectLinks(HookupServer*, HookupServer*) {
    return 0;
}

void ZephNode::SetTransform(const Transform&) {}

Transform ZephNode::GetTransform() {
    return Transform();
}

ColorRGB ZephNode::EvaluateColor(SampleRecord*) {
    return ColorRGB{};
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

// The layout line needs the file machinery; until it is in, reading or
// writing a node is refused as fatal rather than pretending to succeed.
int32_t ZephNode::ReadLayoutLine(std::istream&) {
    return 2;
}

int32_t ZephNode::WriteLayoutLine(std::ostream&) {
    return 2;
}
