// The component node's entry in a texture file: the opening brace, the base
// block, the "Common:" line with one line per control, and the closing brace.

#include <istream>
#include <ostream>
#include <string>

#include "components/component_registry.h"
#include "components/dynamic_texture.h"
#include "components/spline_value.h"
#include "fileformat/block_report.h"
#include "fileformat/line_reader.h"
#include "fileformat/message_list.h"
#include "fileformat/value_text.h"
#include "model/control_text.h"
#include "model/interface_description.h"
#include "model/link_text.h"
#include "model/node_table.h"
#include "model/texture_kind.h"

namespace {

// The spline's lines begin with this word; a spline control of another name
// finds its lines through it too, since a node has one spline.
constexpr const char* kSplineWord = "B-Spline";

// Reads one value straight into the control's plain store. The caller must have checked that
// control.plain is set. Several kinds share a field: integer, sampling and mapping use
// value.integer, while float, bump and percent use value.number, so the kind alone decides how the
// text is parsed.
int32_t ReadPlain(const char* line, ComponentControl& control) {
    const char* name = control.name.c_str();
    PlainControlValue& value = *control.plain;
    switch (control.kind) {
        case kValueInteger:
            return ReadWholeNumber(line, name, &value.integer);
        case kValueFloat:
        case kValueBump:
            return ReadDecimal(line, name, &value.number);
        case kValuePercent:
            return ReadFraction(line, name, &value.number);
        case kValueBoolean: {
            // Starts from the held value, so a reader that leaves truth alone changes nothing; the
            // result is stored back as exactly 1 or 0.
            bool truth = value.truth != 0;
            const int32_t status = ReadTruth(line, name, &truth);
            value.truth = truth ? 1 : 0;
            return status;
        }
        case kValueColor: {
            // A short line keeps the channels it does not give.
            ColorRGB color = value.color.Color();
            const int32_t status = ReadColor(line, name, &color);
            value.color = HeldColor(color);
            return status;
        }
        case kValueString:
            return ReadText(line, name, &value.text);
        case kValueSampling:
            return ReadSampling(line, name, &value.integer);
        case kValueMapping:
            return ReadMapping(line, name, &value.integer);
        // Kinds without a plain text form are passed over with status 0, so their line is not
        // counted as a problem.
        default:
            return 0;
    }
}

// Mirror of ReadPlain: a kind added to one switch needs the matching case in the other, or its
// value is lost between writing and reading.
int32_t WritePlain(std::ostream& stream, ComponentControl& control) {
    const char* name = control.name.c_str();
    const PlainControlValue& value = *control.plain;
    switch (control.kind) {
        case kValueInteger:
            return WriteWholeNumber(stream, name, value.integer);
        case kValueFloat:
        case kValueBump:
            return WriteDecimal(stream, name, value.number);
        case kValuePercent:
            return WriteFraction(stream, name, value.number);
        case kValueBoolean:
            return WriteTruth(stream, name, value.truth != 0);
        case kValueColor:
            return WriteColor(stream, name, value.color.Color());
        case kValueString:
            return WriteText(stream, name, value.text);
        case kValueSampling:
            return WriteSampling(stream, name, value.integer);
        case kValueMapping:
            return WriteMapping(stream, name, value.integer);
        default:
            return 0;
    }
}

}  // namespace

// Starts at the opening brace, so the node's heading line must already have been taken from the
// stream. Once the report is open, each path runs on to Close, a fatal status merely skipping the
// reading steps between.
int32_t T_DynamicTexture::Read(std::istream& stream, StreamContext context) {
    BlockReport report;
    if (report.Open(BlockReport::kRead, this, "Common:", -1) == kStatusFatal) {
        return kStatusFatal;
    }
    char line[kLineBufferSize];
    // At the end of the stream the buffer is made an empty string, so the brace check below has
    // defined text to work on.
    if (!ReadLine(stream, line)) {
        line[0] = '\0';
    }
    int32_t status = MatchWord(line, "{", 1);
    report.Count(status);
    if (status != kStatusFatal) {
        // The base block depends on the node's source, and Write makes the same choice; the two
        // must agree or the lines that follow are read out of step.
        status = Source() == kSourceTexture ? QMTexture::Read(stream, context)
                                            : ZephNode::Read(stream, context);
        report.Count(status);
    }
    if (status != kStatusFatal) {
        // The "Common:" line; what it holds does not matter.
        ReadLine(stream, line);
        // Ends at the closing brace or at the end of the stream, so a block cut short is not fatal
        // by itself.
        while (ReadLine(stream, line)) {
            if (MatchWord(line, "}", 0) == 0) {
                break;
            }
            // May take more than this one line: for a spline with 3 points it also consumes the
            // count line and 3 point lines, and the loop resumes after them.
            status = ReadControlLine(stream, line, context.Nodes());
            report.Count(status);
            if (status == kStatusFatal) {
                break;
            }
        }
    }
    // Runs once, after the loop, so the component sees the controls' new values together and not
    // line by line.
    update_(instance_, nullptr);
    report.Close();
    // Problems are in the message list, where the document reader judges
    // them; only a fatal one changes the result.
    return status == kStatusFatal ? kStatusFatal : 0;
}

// Picks the reader for one line by the control its first word names. The order matters: spline
// first, then link holder, then plain value, as in WriteControl.
int32_t T_DynamicTexture::ReadControlLine(std::istream& stream, const char* line,
                                          NodeTable* table) {
    const std::string word(FirstWord(line));
    ComponentControl* control = FindControl(word);
    // Applies only when no control bears the word itself; an exact name match goes first.
    if (control == nullptr && word == kSplineWord && spline_ != nullptr) {
        return spline_->Read(line, stream);
    }
    if (control == nullptr) {
        return 0;  // a control the component no longer has
    }
    if (control->kind == kValueSpline) {
        // Without a spline object just this line is skipped; its count and point lines then come
        // back through Read's loop as lines of their own.
        return spline_ != nullptr ? spline_->Read(line, stream) : 0;
    }
    if (control->holder != nullptr) {
        return ReadLinkedControl(line, control->name.c_str(), control->kind, control->holder.get(),
                                 table, LinkContext());
    }
    return control->plain != nullptr ? ReadPlain(line, *control) : 0;
}

// Writes the heading line as well as the block, whereas Read begins after that heading.
int32_t T_DynamicTexture::Write(std::ostream& stream, StreamContext context) {
    BlockReport report;
    if (report.Open(BlockReport::kWrite, this, "Common:", -1) == kStatusFatal) {
        return kStatusFatal;
    }
    int32_t status = 0;
    try {
        const NodeTable* nodes = context.Nodes();
        // A node that is not in the table, or a missing table, gives the id -1. With class name
        // "Abc ", id 12 and component name "Def", the heading is "Abc 12 : Def" plus the kind
        // word, indented by four blanks.
        const NodeEntry* entry = nodes != nullptr ? nodes->FindByNode(this) : nullptr;
        std::string className;
        std::string componentName;
        if (ComponentRegistry* registry = ComponentRegistry::Existing()) {
            className = registry->ClassName(ClassIndex()).value_or("");
            componentName = registry->ComponentName(ClassIndex(), ComponentIndex()).value_or("");
        }
        // The stored class name ends in the blank before the id.
        stream << "    " << className << std::to_string(entry != nullptr ? entry->id : -1) << " : "
               << componentName << ' ' << KindWord(Type()) << "\n    {\n";
        status = Source() == kSourceTexture ? QMTexture::Write(stream, context)
                                            : ZephNode::Write(stream, context);
        report.Count(status);
        if (status != kStatusFatal) {
            stream << "        Common:\n";
            bool splineWritten = false;
            for (const auto& control : controls_) {
                // The flag matters for writing alone: ReadControlLine does not test it, so a line
                // for such a control is still read if a file has one.
                if ((control->flags & ComponentControl::kNotWritten) != 0) {
                    continue;
                }
                // This test also guards WriteControl, which uses spline_ without checking it.
                if (control->kind == kValueSpline) {
                    // One spline per node: written once, or reading it back
                    // would add its points twice.
                    if (splineWritten || spline_ == nullptr) {
                        continue;
                    }
                    splineWritten = true;
                }
                status = WriteControl(stream, *control, context.Nodes());
                report.Count(status);
                if (status == kStatusFatal) {
                    break;
                }
            }
        }
        // Written after a fatal status too, so the braces stay matched unless an exception left
        // the block early.
        stream << "    }\n";
    } catch (const std::bad_alloc&) {
        status = kStatusFatal;
    }
    // Stands outside the try so the report is closed even when memory ran out. Unlike Read, the
    // result of Close is passed on to the caller.
    const int32_t closed = report.Close();
    return status == kStatusFatal ? kStatusFatal : closed;
}

// Expects spline_ to be set when the control is a spline.
int32_t T_DynamicTexture::WriteControl(std::ostream& stream, ComponentControl& control,
                                       NodeTable* table) {
    // The spline writes its own fixed words instead of the control's name, which is why reading
    // needs the fallback on kSplineWord.
    if (control.kind == kValueSpline) {
        return spline_->Write(stream, kValueIndent);
    }
    if (control.holder != nullptr) {
        return WriteLinkedControl(stream, control.name.c_str(), control.kind, control.holder.get(),
                                  table, LinkContext());
    }
    // A control with neither holder nor plain value writes nothing and counts as success.
    return control.plain != nullptr ? WritePlain(stream, control) : 0;
}
