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
    HookupServer* context = LinkContext();
    char line[kShaderLineSize];
    int32_t status = 0;
    auto next = [&](int32_t result) {
        if (result != 0 && status != kStatusFatal) {
            status = result;
        }
        return result != kStatusFatal;
    };
    auto color = [&](const char* name, DFcolor* holder) {
        NextShaderLine(stream, line);
        return next(ReadLinkedColor(line, name, holder, nodes, context));
    };
    auto percent = [&](const char* name, DFpercent* holder) {
        NextShaderLine(stream, line);
        return next(ReadLinkedPercent(line, name, holder, nodes, context));
    };
    auto number = [&](const char* name, DFfloat* holder) {
        NextShaderLine(stream, line);
        return next(ReadLinkedFloat(line, name, holder, nodes, context));
    };

    NextShaderLine(stream, line);
    bool fine = next(MatchWord(line, "Color:", 1));
    auto lightColor = [&](const char* name, ColorRGB* value) {
        NextShaderLine(stream, line);
        return next(ReadColor(line, name, value));
    };
    auto lightFraction = [&](const char* name, float* value) {
        NextShaderLine(stream, line);
        return next(ReadFraction(line, name, value));
    };
    fine = fine && lightColor("Light1_Color", &light1Color) &&
           lightFraction("Light1_Rise", &light1Rise) &&
           lightFraction("Light1_Rotate", &light1Rotate) &&
           lightColor("Light2_Color", &light2Color) && lightFraction("Light2_Rise", &light2Rise) &&
           lightFraction("Light2_Rotate", &light2Rotate);
    if (!fine) {
        return kStatusFatal;
    }

    if (LayoutValueB() >= kFullLayoutVersion) {
        fine = color("Surface_Color", &surfaceColor) && percent("Diffuse_Level", &diffuseLevel) &&
               percent("Diffuse_Function", &diffuseFunction) &&
               percent("Luminosity", &luminosity) && percent("Specular_Level", &specularLevel) &&
               percent("Specular_Function", &specularFunction) &&
               percent("Glossiness", &glossiness) && percent("Metal_Highlight", &metalHighlight) &&
               percent("Anisotropy", &anisotropy) &&
               number("Anisotropic_Direction", &anisotropicDirection) &&
               percent("Reflectivity", &reflectivity) && color("Environment", &environment) &&
               percent("Transparency", &transparency) && number("Refraction", &refraction) &&
               percent("Clear_Coat_Level", &clearCoatLevel) &&
               percent("Clear_Coat_Glossiness", &clearCoatGlossiness) &&
               number("Clear_Coat_Thickness", &clearCoatThickness) &&
               percent("Clear_Coat_Smoothing", &clearCoatSmoothing) &&
               number("Surface_Bump", &surfaceBump) && percent("Alpha", &alpha);
        return fine ? status : kStatusFatal;
    }

    // The older layout: fewer controls, in another order, and a
    // "Metal_Highlight" line that not every file has.
    fine = color("Surface_Color", &surfaceColor) && percent("Specular_Level", &specularLevel) &&
           percent("Reflectivity", &reflectivity) && percent("Luminosity", &luminosity) &&
           percent("Diffuse_Level", &diffuseLevel) && percent("Glossiness", &glossiness);
    if (!fine) {
        return kStatusFatal;
    }
    NextShaderLine(stream, line);
    if (FirstWordIs(line, "Metal_Highlight")) {
        if (!next(ReadLinkedPercent(line, "Metal_Highlight", &metalHighlight, nodes, context))) {
            return kStatusFatal;
        }
        NextShaderLine(stream, line);
    }
    // Without a metal line, the line just read is the environment's.
    fine = next(ReadLinkedColor(line, "Environment", &environment, nodes, context)) &&
           number("Surface_Bump", &surfaceBump);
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
    HookupServer* context = LinkContext();
    int32_t status = 0;
    auto keep = [&](int32_t result) {
        if (result != 0 && status != kStatusFatal) {
            status = result;
        }
    };
    stream << "        Color:\n";
    keep(WriteColor(stream, "Light1_Color", light1Color));
    keep(WriteFraction(stream, "Light1_Rise", light1Rise));
    keep(WriteFraction(stream, "Light1_Rotate", light1Rotate));
    keep(WriteColor(stream, "Light2_Color", light2Color));
    keep(WriteFraction(stream, "Light2_Rise", light2Rise));
    keep(WriteFraction(stream, "Light2_Rotate", light2Rotate));
    auto color = [&](const char* name, DFcolor* holder) {
        keep(WriteLinkedColor(stream, name, holder, nodes, context));
    };
    auto percent = [&](const char* name, DFpercent* holder) {
        keep(WriteLinkedPercent(stream, name, holder, nodes, context));
    };
    auto number = [&](const char* name, DFfloat* holder) {
        keep(WriteLinkedFloat(stream, name, holder, nodes, context));
    };
    color("Surface_Color", &surfaceColor);
    percent("Diffuse_Level", &diffuseLevel);
    percent("Diffuse_Function", &diffuseFunction);
    percent("Luminosity", &luminosity);
    percent("Specular_Level", &specularLevel);
    percent("Specular_Function", &specularFunction);
    percent("Glossiness", &glossiness);
    percent("Metal_Highlight", &metalHighlight);
    percent("Anisotropy", &anisotropy);
    number("Anisotropic_Direction", &anisotropicDirection);
    percent("Reflectivity", &reflectivity);
    color("Environment", &environment);
    percent("Transparency", &transparency);
    number("Refraction", &refraction);
    percent("Clear_Coat_Level", &clearCoatLevel);
    percent("Clear_Coat_Glossiness", &clearCoatGlossiness);
    number("Clear_Coat_Thickness", &clearCoatThickness);
    percent("Clear_Coat_Smoothing", &clearCoatSmoothing);
    number("Surface_Bump", &surfaceBump);
    percent("Alpha", &alpha);
    return status;
}
