// The shader's node entry in a texture file: the opening brace, the texture
// base's lines, the "Color:" block in the current or the older layout, and
// the closing brace.

#include <istream>
#include <limits>
#include <ostream>
#include <string>

#include "fileformat/block_report.h"
#include "fileformat/line_position.h"
#include "fileformat/line_reader.h"
#include "fileformat/message_list.h"
#include "fileformat/value_text.h"
#include "model/control_text.h"
#include "model/link_text.h"
#include "model/node_table.h"
#include "shader/basic_shader.h"

namespace {

// A link line names its producer's interface, and a tweak's name may be
// long: the block's lines are read as long as any line of the file may be,
// so that every line the writers write reads back whole.
constexpr size_t kShaderLineSize = kLineBufferSize;

// Blocks from this version on carry all twenty-six controls.
constexpr int32_t kFullLayoutVersion = 200;

// The next line, at most kShaderLineSize - 1 characters of it; the rest of
// a longer line is dropped so the lines after it stay in step. At the end of
// the stream the line is empty, which the readers then report.
void NextShaderLine(std::istream& stream, char* line) {
    line[0] = '\0';
    stream.getline(line, static_cast<std::streamsize>(kShaderLineSize));
    if (stream.fail() && !stream.eof() && stream.gcount() > 0) {
        // The line went on past the buffer: drop the rest of it.
        stream.clear();
        stream.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    if (!stream.fail() || stream.gcount() > 0) {
        CountLineRead();
    } else {
        ForgetCurrentLine();
    }
}

}  // namespace

int32_t Tc_BasicShader::Read(std::istream& stream, StreamContext context) {
    BlockReport report;
    if (report.Open(BlockReport::kRead, this, "Color:", -1) == kStatusFatal) {
        return kStatusFatal;
    }
    char line[kShaderLineSize];
    NextShaderLine(stream, line);
    int32_t status = MatchWord(line, "{", 1);
    report.Count(status);
    if (status != kStatusFatal) {
        status = QMTexture::Read(stream, context);
        report.Count(status);
    }
    if (status != kStatusFatal) {
        status = ReadColorBlock(stream, context.Nodes());
        report.Count(status);
    }
    UpdateLightDirections();
    if (status != kStatusFatal) {
        NextShaderLine(stream, line);
        status = MatchWord(line, "}", 1);
        report.Count(status);
    }
    const int32_t closed = report.Close();
    return status == kStatusFatal ? kStatusFatal : closed;
}

int32_t Tc_BasicShader::ReadColorBlock(std::istream& stream, NodeTable* nodes) {
    char line[kShaderLineSize];
    int32_t status = 0;
    auto next = [&](int32_t result) {
        if (result != 0 && status != kStatusFatal) {
            status = result;
        }
        return result != kStatusFatal;
    };
    auto row = [&](int32_t index) {
        NextShaderLine(stream, line);
        return next(ReadControlLine(line, *this, index, nodes));
    };
    auto input = [&](ShaderInput which) { return row(ShaderRow(which)); };

    NextShaderLine(stream, line);
    bool fine = next(MatchWord(line, "Color:", 1));
    for (int32_t index = 0; fine && index < kShaderLightCount; ++index) {
        fine = row(index);
    }
    if (!fine) {
        return kStatusFatal;
    }

    if (LayoutValueB() >= kFullLayoutVersion) {
        for (int32_t index = kShaderLightCount; fine && index < kShaderControlCount; ++index) {
            fine = row(index);
        }
        return fine ? status : kStatusFatal;
    }

    // The older layout: fewer controls, in another order, and a
    // "Metal_Highlight" line that not every file has.
    fine = input(ShaderInput::SurfaceColor) && input(ShaderInput::SpecularLevel) &&
           input(ShaderInput::Reflectivity) && input(ShaderInput::Luminosity) &&
           input(ShaderInput::DiffuseLevel) && input(ShaderInput::Glossiness);
    if (!fine) {
        return kStatusFatal;
    }
    NextShaderLine(stream, line);
    const int32_t metal = ShaderRow(ShaderInput::MetalHighlight);
    if (FirstWordIs(line, kShaderControls[metal].name)) {
        if (!next(ReadControlLine(line, *this, metal, nodes))) {
            return kStatusFatal;
        }
        NextShaderLine(stream, line);
    }
    // Without a metal line, the line just read is the environment's.
    fine = next(ReadControlLine(line, *this, ShaderRow(ShaderInput::Environment), nodes)) &&
           input(ShaderInput::SurfaceBump);
    return fine ? status : kStatusFatal;
}

int32_t Tc_BasicShader::Write(std::ostream& stream, StreamContext context) {
    BlockReport report;
    if (report.Open(BlockReport::kWrite, this, "Color:", -1) == kStatusFatal) {
        return kStatusFatal;
    }
    const NodeTable* nodes = context.Nodes();
    const NodeEntry* entry = nodes != nullptr ? nodes->FindByNode(this) : nullptr;
    const int32_t id = entry != nullptr ? entry->id : -1;
    // Plain decimal integers are the same in every locale.
    stream << "    Shader " << std::to_string(id) << " : Torvelle_Shader Color\n    {\n";
    int32_t status = QMTexture::Write(stream, context);
    report.Count(status);
    if (status != kStatusFatal) {
        status = WriteColorBlock(stream, context.Nodes());
        report.Count(status);
    }
    stream << "    }\n";
    const int32_t closed = report.Close();
    return status == kStatusFatal ? kStatusFatal : closed;
}

int32_t Tc_BasicShader::WriteColorBlock(std::ostream& stream, const NodeTable* nodes) {
    int32_t status = 0;
    stream << "        Color:\n";
    for (int32_t index = 0; index < kShaderControlCount; ++index) {
        const int32_t result = WriteControlLine(stream, *this, index, nodes);
        if (result != 0 && status != kStatusFatal) {
            status = result;
        }
    }
    return status;
}
