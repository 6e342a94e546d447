/*
 * Implements a texture node: it offers colour, percent, bump and point outputs, and places samples
 * in its own space through a transform. Consumers link by listing an interface and asking for a
 * hookup with its id, which is then tied to the consumer's sample. For evaluation the incoming
 * sample is copied into currentSample_, its transform is combined with ownTransform_, and the
 * texture point follows from the product, which is cached under the stamps of its two factors. The
 * transform is read from a file as three parts or as matrix rows, and goes back out as parts only
 * while the matrix is still the one they built.
 */
#include "model/qm_texture.h"

#include <cmath>
#include <cstring>
#include <istream>
#include <new>
#include <ostream>
#include <string>

#include "fileformat/block_report.h"
#include "fileformat/line_reader.h"
#include "fileformat/message_list.h"
#include "fileformat/value_text.h"
#include "model/control_description.h"
#include "model/hookups.h"
#include "model/interface_description.h"
#include "model/node_map.h"

namespace {

// One turn, as the "Rotation" line counts angles.
constexpr float kTurnInRadians = 6.2831855f;

// These names are bound to positions in kTextureOutputs: colour, percent, bump, point. Reordering
// that table without changing the indexes would offer the wrong output to each kind of consumer.
constexpr const OutputSpec& kColorOutput = kTextureOutputs[0];
constexpr const OutputSpec& kPercentOutput = kTextureOutputs[1];
constexpr const OutputSpec& kBumpOutput = kTextureOutputs[2];
constexpr const OutputSpec& kPointOutput = kTextureOutputs[3];
constexpr int32_t kColorOutputId = kColorOutput.id;
constexpr int32_t kPercentOutputId = kPercentOutput.id;
constexpr int32_t kBumpOutputId = kBumpOutput.id;
constexpr int32_t kPointOutputId = kPointOutput.id;

// The caller owns the list. It is rewound so that reading starts at its single entry.
InterfaceList* SingleInterface(const OutputSpec& output) {
    InterfaceList* list = new (std::nothrow) InterfaceList;
    if (list == nullptr) {
        return nullptr;
    }
    if (!AppendInterface(list, output.id, output.name)) {
        delete list;
        return nullptr;
    }
    list->Rewind();
    return list;
}

// Keeps a new output hookup in the producer's list when it could be tied to
// the consumer's sample.
template <class HookupType, class Producer>
Hookup_DF* MakeOutput(Producer* producer, DataFlow* consumer, int32_t id, HookupServer* context) {
    if (consumer == nullptr || context == nullptr) {
        return nullptr;
    }
    // The hookup needs the consumer's texture input to get at a sample, so a context that gives
    // none gets no link.
    Hookup_TexInp* input = ConsumerTextureInput(context);
    if (input == nullptr) {
        return nullptr;
    }
    HookupType* hookup = new (std::nothrow) HookupType(consumer, producer, id, input);
    if (hookup == nullptr) {
        return nullptr;
    }
    // Until AppendHookup the hookup belongs to this function, so one that could not be attached is
    // deleted here.
    if (!hookup->Attached()) {
        delete hookup;
        return nullptr;
    }
    return producer->AppendHookup(hookup);
}

}  // namespace

// The stamps are copied out of two other members. Members are initialised in declaration order, so
// combined_ and ownTransform_ must stay declared ahead of them in the class.
QMTexture::QMTexture(int32_t type, int32_t source)
    : ZephNode(type, source),
      cachedIncomingStamp_(combined_.stamp),
      cachedOwnStamp_(ownTransform_.stamp) {}

// Float consumers are offered the bump output. The listing and the id check in MakeHookup_Float
// use the same table row, so a listed id is one that can be linked.
InterfaceList* QMTexture::ListInterfaces_Float(HookupServer*) {
    return SingleInterface(kBumpOutput);
}

Hookup_DF* QMTexture::MakeHookup_Float(DataFlow* consumer, int32_t id, HookupServer* context) {
    if (id != kBumpOutputId) {
        return nullptr;
    }
    // The cast makes MakeOutput deduce ZephNode as the producer type, so the hookup is constructed
    // with a ZephNode pointer.
    return MakeOutput<Hookup_Float_Texture>(static_cast<ZephNode*>(this), consumer, id, context);
}

InterfaceList* QMTexture::ListInterfaces_Color(HookupServer*) {
    return SingleInterface(kColorOutput);
}

Hookup_DF* QMTexture::MakeHookup_Color(DataFlow* consumer, int32_t id, HookupServer* context) {
    if (id != kColorOutputId) {
        return nullptr;
    }
    return MakeOutput<Hookup_Color_Texture>(static_cast<ZephNode*>(this), consumer, id, context);
}

InterfaceList* QMTexture::ListInterfaces_Percent(HookupServer*) {
    return SingleInterface(kPercentOutput);
}

Hookup_DF* QMTexture::MakeHookup_Percent(DataFlow* consumer, int32_t id, HookupServer* context) {
    if (id != kPercentOutputId) {
        return nullptr;
    }
    return MakeOutput<Hookup_Percent_Texture>(static_cast<ZephNode*>(this), consumer, id, context);
}

InterfaceList* QMTexture::ListInterfaces_Point(HookupServer*) {
    return SingleInterface(kPointOutput);
}

Hookup_DF* QMTexture::MakeHookup_Point(DataFlow* consumer, int32_t id, HookupServer* context) {
    if (id != kPointOutputId) {
        return nullptr;
    }
    // Without the cast used for the other outputs, the point hookup receives the producer as a
    // QMTexture.
    return MakeOutput<Hookup_Point_Texture>(this, consumer, id, context);
}

// One input hookup is made on the first request and handed out again afterwards, keeping the id of
// that first call. It holds the address of currentSample_, so that member must stay in place as
// long as the hookup is used.
Hookup_DF* QMTexture::GetTextureInputHookup(DataFlow*, int32_t id, HookupServer*) {
    if (textureInput_ == nullptr) {
        auto* hookup = new (std::nothrow) Hookup_TexInp_Texture(nullptr, this, id, &currentSample_);
        textureInput_ = static_cast<Hookup_TexInp_Texture*>(AppendHookup(hookup));
    }
    return textureInput_;
}

// Takes over the description: on failure it is deleted and null returned, so a caller must go on
// with the returned pointer and drop the one passed in.
ControlDescription* QMTexture::DescribeControls(ControlDescription* description) {
    if (description == nullptr) {
        return nullptr;
    }
    ControlDescriptionEntry entry;
    entry.name = "Transform ";
    // This is the address of the live member, not a copy, so it is valid only as long as the node
    // exists.
    entry.handle = &ownTransform_;
    entry.kind = kValueTransform;
    entry.layoutId = -1;
    entry.linkable = false;
    entry.descriptionFlag = false;
    entry.enabled = true;
    entry.flags = 0;
    bool added = false;
    try {
        added = description->AddEntry(entry);
    } catch (const std::bad_alloc&) {
        added = false;
    }
    if (!added) {
        delete description;
        return nullptr;
    }
    return description;
}

// The copy is not returned but recorded in the map, under the list that conversionFlag selects.
// With flag 0 requestedType is ignored and the node's own type is used.
int32_t QMTexture::Clone(NodeMap* map, int32_t requestedType, int32_t conversionFlag, int32_t) {
    if (map == nullptr) {
        return 1;
    }
    const int32_t list = conversionFlag != 0 ? NodeMap::kConverted : NodeMap::kSameKind;
    const int32_t type = conversionFlag != 0 ? requestedType : Type();
    auto* copy = new (std::nothrow) QMTexture(type, Source());
    if (copy == nullptr) {
        return kStatusFatal;
    }
    const int32_t status = copy->CopyCommon(this, map, conversionFlag);
    // Add also refuses a node already in the list, so cloning the same node twice into one list
    // ends as fatal. After a lesser status the copy is kept and the status passed on.
    if (status == kStatusFatal || !map->Add(list, this, copy)) {
        delete copy;
        return kStatusFatal;
    }
    return status;
}

// The base part is copied first; if that is fatal, the transform and its parts stay as they were.
// A node that is not a texture gives 1 and changes nothing.
int32_t QMTexture::CopyCommon(ZephNode* other, NodeMap* map, int32_t flag) {
    auto* texture = dynamic_cast<QMTexture*>(other);
    if (texture == nullptr) {
        return 1;
    }
    const int32_t status = ZephNode::CopyCommon(other, map, flag);
    if (status == kStatusFatal) {
        return status;
    }
    ownTransform_ = texture->ownTransform_;
    // The parts travel with the matrix they built, so the copy's transform block is written in the
    // same form as the original's.
    readParts_ = texture->readParts_;
    return status;
}

// The parts from an earlier read need not be cleared here: WriteTransformBlock compares matrices
// and ignores them once the matrix differs.
void QMTexture::SetTransform(const Transform& transform) {
    ownTransform_ = transform;
}

Transform QMTexture::GetTransform() {
    return ownTransform_;
}

ColorRGB QMTexture::EvaluateColor(SampleRecord*) {
    return ColorRGB{};
}

float QMTexture::EvaluatePercent(SampleRecord*) {
    return 1.0f;
}

// A bump of 0 everywhere means a flat surface, for which EvaluateNormal returns the direction of
// the sample's own normal.
float QMTexture::EvaluateBump(SampleRecord*) {
    return 0.0f;
}

// Reads the bump at three points around the sample, lifts each along the normal by bump times
// scale, and returns the normal of the plane through them. With the point at the origin, normal
// (0,0,1), step 1, scale 1 and a bump equal to y, the corners are (0,-1), (0.866,0.5) and
// (-0.866,0.5) with heights -1, 0.5 and 0.5; r is (0,-2.598,2.598) and the result
// (0,-0.707,0.707).
Vec3 QMTexture::EvaluateNormal(SampleRecord* sample, float step, float scale) {
    if (sample == nullptr) {
        return Vec3{0.0f, 0.0f, -1.0f};
    }
    const Vec3 normal = sample->normal;
    Vec3 tangent;
    // Both candidates are perpendicular to the normal, and the test picks one that cannot vanish.
    // For (0,0,1) the first would be a zero vector, so the second is taken and gives (0,-1,0).
    if (std::fabs(normal.x) > std::fabs(normal.z)) {
        tangent = Normalize(Vec3{-normal.y, normal.x, 0.0f});
    } else {
        tangent = Normalize(Vec3{0.0f, -normal.z, normal.y});
    }
    Vec3 bitangent = Cross(normal, tangent);
    tangent = tangent * step;
    bitangent = bitangent * (step * 0.8660254f);
    const Vec3 lift = normal * scale;

    // The corners of an equilateral triangle of radius step around the point.
    const Vec3 p = sample->point;
    const Vec3 corners[3] = {p + tangent, p - tangent / 2.0f + bitangent,
                             p - tangent / 2.0f - bitangent};
    Vec3 lifted[3];
    // The probe is a copy, so moving its point leaves the caller's sample alone. Its other fields,
    // the normal and transform among them, stay those of the centre.
    SampleRecord probe = *sample;
    for (int i = 0; i < 3; ++i) {
        probe.point = corners[i];
        lifted[i] = corners[i] + lift * EvaluateBump(&probe);
    }
    // The order of the factors puts the result on the side of the sample's normal; swapping them
    // would turn it round.
    const Vec3 r = Cross(lifted[2] - lifted[1], lifted[0] - lifted[1]);
    const float length = Length(r);
    // With step 0 the corners coincide, and equal bumps then make r zero. Dividing would give NaN,
    // so the unchanged normal is returned.
    return length != 0.0f ? r / length : normal;
}

// The value handed back is the sample's normal, not its position; without a sample it is an empty
// vector.
Vec3 QMTexture::EvaluatePoint(SampleRecord* sample) {
    return sample != nullptr ? sample->normal : Vec3{};
}

// On entry currentSample_.transform must hold the transform as it came in, since both branches
// replace it with the combined one. The returned pointer is to a member that the next call
// overwrites.
Vec3* QMTexture::UpdateTexturePoint() {
    Transform& incoming = currentSample_.transform;
    if (CombinedIsCurrent(incoming.stamp)) {
        TakeCombined();
    } else {
        Combine();
    }
    // The current matrices are now the cache's.
    currentSample_.texturePoint = combinedColumns_.Apply(currentSample_.point);
    return &currentSample_.texturePoint;
}

Vec3* QMTexture::EnterSampleAfresh(const SampleRecord& incoming) {
    // When the caller passes currentSample_ itself there is nothing to bring over. Otherwise the
    // transform has to be copied again for each sample, because the previous update left the
    // combined matrices in its place.
    if (&incoming != &currentSample_) {
        CopySampleHeader(incoming);
        currentSample_.transform = incoming.transform;
    }
    return UpdateTexturePoint();
}

// Reuses the last product instead of multiplying again. The stamp goes along with its matrices, so
// whoever reads currentSample_ sees the same stamp as after the Combine that made them.
void QMTexture::TakeCombined() {
    Transform& current = currentSample_.transform;
    std::memcpy(current.forward, combined_.forward, sizeof current.forward);
    std::memcpy(current.inverse, combined_.inverse, sizeof current.inverse);
    current.stamp = combined_.stamp;
}

void QMTexture::Combine() {
    Transform& current = currentSample_.transform;
    // Multiply writes the product into current, so the incoming stamp has to be taken before it.
    cachedIncomingStamp_ = current.stamp;
    cachedOwnStamp_ = ownTransform_.stamp;
    current.Multiply(ownTransform_, true);
    combined_ = current;
    // The columns are derived from combined_.forward and must be rebuilt whenever it changes;
    // UpdateTexturePoint uses them on both of its paths.
    combinedColumns_ = PointColumns(combined_.forward);
    // Counts the products really computed; reuse through TakeCombined does not add to it.
    ++combineCount_;
}

void QMTexture::ApplyScale(Transform* transform, float sx, float sy, float sz) {
    const float step[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1};
    Transform s;
    std::memcpy(s.forward, step, sizeof step);
    transform->Multiply(s, true);
}

// The angle is in radians and the axis may have any length but zero. For the axis (0,0,1) and a
// quarter turn, k is 0 and q and t are 1, giving the rows 0 -1 0, 1 0 0 and 0 0 1, which take the
// x axis onto y.
void QMTexture::ApplyRotation(Transform* transform, const Vec3& axis, float angle) {
    const Vec3 a = Normalize(axis);
    const float k = std::cos(angle);
    const float q = std::sin(angle);
    const float t = 1.0f - k;
    const float step[16] = {a.x * a.x * t + k,
                            a.x * a.y * t - a.z * q,
                            a.x * a.z * t + a.y * q,
                            0,
                            a.x * a.y * t + a.z * q,
                            a.y * a.y * t + k,
                            a.y * a.z * t - a.x * q,
                            0,
                            a.x * a.z * t - a.y * q,
                            a.y * a.z * t + a.x * q,
                            a.z * a.z * t + k,
                            0,
                            0,
                            0,
                            0,
                            1};
    Transform r;
    std::memcpy(r.forward, step, sizeof step);
    transform->Multiply(r, true);
}

// The offsets sit at the end of the first three rows, so each row of four numbers in a file is
// three factors followed by an offset.
void QMTexture::ApplyTranslation(Transform* transform, float tx, float ty, float tz) {
    const float step[16] = {1, 0, 0, tx, 0, 1, 0, ty, 0, 0, 1, tz, 0, 0, 0, 1};
    Transform m;
    std::memcpy(m.forward, step, sizeof step);
    transform->Multiply(m, true);
}

int32_t QMTexture::Read(std::istream& stream, StreamContext) {
    const int32_t layout = ReadLayoutLine(stream);
    if (layout == kStatusFatal) {
        return kStatusFatal;
    }
    const int32_t transform = ReadTransformBlock(stream);
    if (transform == kStatusFatal) {
        return kStatusFatal;
    }
    // A problem in the transform block takes precedence; the layout status shows only when the
    // transform gave 0.
    return transform != 0 ? transform : layout;
}

// The layout line and the transform block must go out in the order in which Read takes them.
int32_t QMTexture::Write(std::ostream& stream, StreamContext) {
    const int32_t layout = WriteLayoutLine(stream);
    if (layout == kStatusFatal) {
        return kStatusFatal;
    }
    const int32_t transform = WriteTransformBlock(stream);
    if (transform == kStatusFatal) {
        return kStatusFatal;
    }
    return transform != 0 ? transform : layout;
}

namespace {

// The next line, or the empty line at the end of the stream (which the
// readers then report).
void NextLine(std::istream& stream, char* line) {
    if (!ReadLine(stream, line)) {
        line[0] = '\0';
    }
}

bool RowIsFinite(const float* row) {
    return std::isfinite(row[0]) && std::isfinite(row[1]) && std::isfinite(row[2]) &&
           std::isfinite(row[3]);
}

int32_t PostNonFiniteRow(int row) {
    return PostMessage(kCodeRead, "Trans_" + std::to_string(row) +
                                      ", Translation, Rotation and Scaling give values that "
                                      "are not finite");
}

}  // namespace

// The line after the heading decides the form: "Translation" starts the three parts, anything else
// is read as the first matrix row. Reading stops only on a fatal status, and then ownTransform_
// keeps its old matrix; lesser problems are counted and reading goes on.
int32_t QMTexture::ReadTransformBlock(std::istream& stream) {
    BlockReport report;
    if (report.Open(BlockReport::kRead, this, "Transform:", -1) == kStatusFatal) {
        return kStatusFatal;
    }
    char line[kLineBufferSize];
    int32_t status = 0;
    // Passes each status to the report and remembers a fatal one. The answer is false only for
    // fatal, which is why callers stop on it.
    auto count = [&](int32_t result) {
        report.Count(result);
        if (result == kStatusFatal) {
            status = kStatusFatal;
        }
        return result != kStatusFatal;
    };

    NextLine(stream, line);
    if (!count(MatchWord(line, "Transform:", 1))) {
        report.Close();
        return kStatusFatal;
    }
    NextLine(stream, line);
    Transform built;
    // Cleared ahead of both forms, so after matrix rows no older parts remain to be written.
    readParts_.reset();
    if (FirstWordIs(line, "Translation")) {
        Vec3 translation{0, 0, 0};
        Vec3 rotation{0, 0, 0};
        Vec3 scaling{1, 1, 1};
        bool fine = count(ReadVector(line, "Translation", &translation));
        if (fine) {
            NextLine(stream, line);
            fine = count(ReadVector(line, "Rotation", &rotation));
        }
        if (fine) {
            NextLine(stream, line);
            fine = count(ReadVector(line, "Scaling", &scaling));
        }
        if (!fine) {
            report.Close();
            return kStatusFatal;
        }
        // Keeps the turns as they were read, for writing them back. A rotation of 1.25 builds the
        // matrix from 0.25 turn, about 1.5708 radians, but is still written as 1.25.
        const Vec3 turnsRead = rotation;
        // Whole turns change nothing; a huge angle times the turn would
        // overflow, and its sine and cosine would be NaN.
        rotation = Vec3{std::fmod(rotation.x, 1.0f), std::fmod(rotation.y, 1.0f),
                        std::fmod(rotation.z, 1.0f)} *
                   kTurnInRadians;
        // Scaling comes first, then the rotations about x, y and z, then the translation. Matrix
        // products depend on their order, so moving a rotation past another step would give the
        // same file lines a different placement.
        ApplyScale(&built, scaling.x, 1, 1);
        ApplyScale(&built, 1, scaling.y, 1);
        ApplyScale(&built, 1, 1, scaling.z);
        ApplyRotation(&built, Vec3{1, 0, 0}, rotation.x);
        ApplyRotation(&built, Vec3{0, 1, 0}, rotation.y);
        ApplyRotation(&built, Vec3{0, 0, 1}, rotation.z);
        ApplyTranslation(&built, translation.x, 0, 0);
        ApplyTranslation(&built, 0, translation.y, 0);
        ApplyTranslation(&built, 0, 0, translation.z);
        // Huge scalings and translations can still overflow the product; such
        // a matrix would be written as rows that no reader takes.
        bool finite = true;
        for (int row = 0; row < 3; ++row) {
            if (!RowIsFinite(&built.forward[row * 4])) {
                count(PostNonFiniteRow(row));
                // Falls back to a default transform after the first bad row; one message covers
                // the block, and readParts_ stays empty.
                built = Transform();
                finite = false;
                break;
            }
        }
        if (finite) {
            readParts_.emplace();
            readParts_->translation = translation;
            readParts_->rotation = turnsRead;
            readParts_->scaling = scaling;
            // This copy is what WriteTransformBlock later compares with ownTransform_ to tell
            // whether the parts still describe it.
            std::memcpy(readParts_->forward, built.forward, sizeof built.forward);
        }
    } else {
        // The file holds three rows, filling elements 0 to 11; the fourth keeps the 0 0 0 1 set
        // here.
        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        static const char* const kRowNames[3] = {"Trans_0", "Trans_1", "Trans_2"};
        for (int row = 0; row < 3; ++row) {
            // The first row is already in line, having been read to tell the two forms apart.
            if (row > 0) {
                NextLine(stream, line);
            }
            if (!count(ReadFourNumbers(line, kRowNames[row], &matrix[row * 4]))) {
                report.Close();
                return kStatusFatal;
            }
        }
        built.SetForward(matrix);
    }
    ownTransform_ = built;
    const int32_t closed = report.Close();
    // A fatal status seen on the way outranks whatever the report's closing gives.
    return status == kStatusFatal ? kStatusFatal : closed;
}

int32_t QMTexture::WriteTransformBlock(std::ostream& stream) {
    BlockReport report;
    if (report.Open(BlockReport::kWrite, this, "Transform:", -1) == kStatusFatal) {
        return kStatusFatal;
    }
    stream << "        Transform:\n";
    // The bytes of the matrices are compared, so the slightest change selects the row form. The
    // parts are preferred while they hold because the matrix cannot give them back: 1.25 turns and
    // 0.25 build the same one.
    if (readParts_.has_value() && std::memcmp(readParts_->forward, ownTransform_.forward,
                                              sizeof ownTransform_.forward) == 0) {
        report.Count(
            WriteExactVector(stream, "Translation", readParts_->translation, kValueIndent));
        report.Count(WriteExactVector(stream, "Rotation", readParts_->rotation, kValueIndent));
        report.Count(WriteExactVector(stream, "Scaling", readParts_->scaling, kValueIndent));
        return report.Close();
    }
    static const char* const kRowNames[3] = {"Trans_0", "Trans_1", "Trans_2"};
    // The fourth row is not written; ReadTransformBlock supplies it.
    for (int row = 0; row < 3; ++row) {
        report.Count(WriteFourNumbers(stream, kRowNames[row], &ownTransform_.forward[row * 4],
                                      kValueIndent));
    }
    return report.Close();
}
