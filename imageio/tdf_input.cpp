// tdf.imageio.so: an OpenImageIO image reader for texture definition files.
// The image of a .tdf is the texture on the render host's plane in object
// space, as `quintrel-render --object plane --space object` renders it: the
// reader runs the same render session, bound to the renderer functions that
// this plug-in exports.

#include <OpenImageIO/imageio.h>
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/host_messages.h"
#include "host/render_session.h"
#include "imageio/tdf_hints.h"
#include "quintrel/texture_check.h"

namespace {

using OIIO::ImageInput;
using OIIO::ImageSpec;
using OIIO::TypeDesc;

// Renders share the shader library, whose set-ups must not overlap.
std::mutex& RenderMutex() {
    static std::mutex mutex;
    return mutex;
}

// The plug-in has no terminal of its own: the shader's talk is dropped, and
// what matters reaches the tool as the reader's error.
void DropMessage(host::MessageKind, std::string_view) {}

std::filesystem::path PluginFile() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&PluginFile), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    return std::filesystem::path(info.dli_fname);
}

std::string DefaultLibrary() {
    const std::filesystem::path plugin = PluginFile();
    return (plugin.parent_path().parent_path() / "libquintrelMR.so").string();
}

struct FirstError {
    bool found = false;
    std::string text;
};

void KeepFirstError(void* user, const char* file, int64_t line, int32_t severity,
                    const char* message) {
    auto* first = static_cast<FirstError*>(user);
    if (severity != QUINTRELMR_PROBLEM_ERROR || first->found) {
        return;
    }
    first->found = true;
    first->text = std::string(file) + (line > 0 ? ":" + std::to_string(line) : std::string()) +
                  ": error: " + message;
}

class TdfInput final : public ImageInput {
  public:
    ~TdfInput() override { close(); }
    const char* format_name() const override { return "tdf"; }
    bool valid_file(const std::string& filename) const override;
    bool open(const std::string& name, ImageSpec& newspec) override {
        return open(name, newspec, ImageSpec());
    }
    bool open(const std::string& name, ImageSpec& newspec, const ImageSpec& config) override;
    bool read_native_scanline(int subimage, int miplevel, int y, int z, void* data) override;
    bool close() override {
        pixels_.clear();
        return true;
    }

  private:
    bool Render(const imageio::Hints& hints, const std::string& library);

    std::vector<float> pixels_;
};

bool TdfInput::valid_file(const std::string& filename) const {
    // A texture definition file starts with the document's own line.
    std::FILE* file = std::fopen(filename.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    char start[9] = {};
    const size_t read = std::fread(start, 1, 8, file);
    std::fclose(file);
    return read == 8 && std::string(start, 8) == "Torvelle";
}

bool TdfInput::open(const std::string& name, ImageSpec& newspec, const ImageSpec& config) {
    close();
    imageio::HintSource source;
    source.config = [&config](const char* hint) -> std::optional<std::string> {
        const OIIO::ParamValue* value = config.find_attribute(hint);
        if (value == nullptr) {
            return std::nullopt;
        }
        return value->get_string();
    };
    source.environment = [](const char* variable) -> std::optional<std::string> {
        const char* value = std::getenv(variable);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    imageio::Hints hints;
    std::string error;
    if (!imageio::ReadHints(name, source, &hints, &error)) {
        errorfmt("{}", error);
        return false;
    }
    const std::string library = hints.library.empty() ? DefaultLibrary() : hints.library;
    if (!Render(hints, library)) {
        return false;
    }
    newspec = m_spec;
    return true;
}

bool TdfInput::Render(const imageio::Hints& hints, const std::string& library) {
    std::lock_guard<std::mutex> lock(RenderMutex());
    host::SetMessageSink(DropMessage);
    // The components of the build tree, unless the user mapped drive C.
    setenv("QUINTREL_DRIVE_C", QUINTREL_DRIVE_C_DIR, 0);
    const host::RenderOptions& o = hints.options;
    std::string error;
    void* self = dlopen(PluginFile().c_str(), RTLD_NOW | RTLD_NOLOAD);
    std::unique_ptr<host::RenderSession> session =
        host::RenderSession::Open(o, library, self, 2, &error);
    if (self != nullptr) {
        dlclose(self);  // the plug-in stays loaded: OpenImageIO holds it
    }
    if (!session) {
        errorfmt("{}", error);
        return false;
    }
    // Why a file does not load, from the library's own check; after the
    // first set-up, whose components the check then reads with.
    std::string checkError;
    session->SetFirstFrameCheck([&](host::RenderSession&, std::string*) {
        void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle == nullptr) {
            return true;
        }
        auto check =
            reinterpret_cast<decltype(&quintrelMR_check)>(dlsym(handle, "quintrelMR_check"));
        FirstError first;
        const int32_t errors =
            check != nullptr ? check(o.texture.c_str(), KeepFirstError, &first) : 0;
        dlclose(handle);
        if (errors != 0) {
            checkError =
                first.found ? first.text : o.texture + ": error: the texture does not load";
            return false;
        }
        return true;
    });
    host::Image image;
    host::RenderStats stats;
    if (!session->RenderFrame(o.frame, {}, &image, &stats, &error)) {
        if (!checkError.empty()) {
            errorfmt("{}", checkError);
        } else {
            errorfmt("{}: {}", o.texture, error);
        }
        return false;
    }
    if (!session->Facts().loaded) {
        errorfmt("{}: error: the texture does not load", o.texture);
        return false;
    }
    m_spec = ImageSpec(image.width, image.height, 4, TypeDesc::FLOAT);
    m_spec.attribute("oiio:ColorSpace", "Linear");
    m_spec.attribute("Software", "quintrel tdf.imageio " QUINTREL_VERSION);
    m_spec.attribute("quintrel:texture", session->Facts().name);
    m_spec.attribute("quintrel:file", o.texture);
    m_spec.attribute("quintrel:frame", o.frame);
    pixels_ = std::move(image.pixels);
    return true;
}

bool TdfInput::read_native_scanline(int subimage, int miplevel, int y, int /*z*/, void* data) {
    if (subimage != 0 || miplevel != 0 || y < 0 || y >= m_spec.height || pixels_.empty()) {
        errorfmt("no scanline {} in this image", y);
        return false;
    }
    const size_t row = static_cast<size_t>(m_spec.width) * 4;
    std::copy_n(&pixels_[static_cast<size_t>(y) * row], row, static_cast<float*>(data));
    return true;
}

}  // namespace

OIIO_PLUGIN_EXPORTS_BEGIN

OIIO_EXPORT int tdf_imageio_version = OIIO_PLUGIN_VERSION;

OIIO_EXPORT const char* tdf_imageio_library_version() {
    return "quintrel " QUINTREL_VERSION;
}

OIIO_EXPORT ImageInput* tdf_input_imageio_create() {
    return new TdfInput;
}

OIIO_EXPORT const char* tdf_input_extensions[] = {"tdf", nullptr};

OIIO_PLUGIN_EXPORTS_END
