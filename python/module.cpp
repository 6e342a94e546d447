// _quintrel: the core of the Python package `quintrel` (python/quintrel/).
// The package's Python side gives the public names, checks and docstrings;
// this side holds the texture instance and does the work with the GIL
// released.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <bit>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <tuple>

#include "component_listing.h"
#include "engine/kve_interface.h"
#include "engine_messages.h"
#include "platform/windows_path.h"
#include "point_evaluation.h"
#include "quintrel/component.h"
#include "texture_core.h"
#include "texture_render.h"

namespace py = pybind11;
using pyquintrel::TextureCore;

namespace {

using FloatArray = py::array_t<float, py::array::c_style | py::array::forcecast>;

// Builds Python objects, so it must run with the GIL held. LoadCore therefore calls it only after
// the scope that released the GIL has closed.
py::list MessageList(const std::vector<pyquintrel::EngineMessage>& messages) {
    py::list list;
    for (const auto& m : messages) {
        list.append(py::make_tuple(m.severity, m.source, m.text));
    }
    return list;
}

// An (N, 3) array of floats, as a contiguous float32 copy when it is not one.
FloatArray PointArray(const py::object& value, const char* what) {
    // Lists, other number types and arrays with gaps or another order are converted to C-ordered
    // float32, so callers can read row i at offset i * 3. What cannot be converted gives a null
    // handle instead of an exception.
    FloatArray array = FloatArray::ensure(value);
    if (!array) {
        PyErr_Clear();
        throw py::type_error(std::string(what) + " must be an array of numbers");
    }
    // The dimension count is tested first because shape(1) throws for an array with fewer than two
    // dimensions. N may be 0: an array of shape (0, 3) passes.
    if (array.ndim() != 2 || array.shape(1) != 3) {
        std::string shape = "(";
        for (py::ssize_t d = 0; d < array.ndim(); ++d) {
            shape += (d > 0 ? ", " : "") + std::to_string(array.shape(d));
        }
        // Follows Python's way of writing tuples: a flat array of five numbers reads "(5,)", a 4
        // by 2 array "(4, 2)".
        shape += array.ndim() == 1 ? ",)" : ")";
        throw py::value_error(std::string(what) + " must have shape (N, 3), not " + shape);
    }
    return array;
}

// Zero selects the fallback and a positive count is taken as it stands, with no upper limit: with
// a fallback of 8, 0 gives 8, 3 gives 3 and 20 gives 20, while -1 raises ValueError.
int ThreadCount(int threads, int fallback) {
    if (threads < 0) {
        throw py::value_error("threads must be 0 (every worker) or more, not " +
                              std::to_string(threads));
    }
    return threads > 0 ? threads : fallback;
}

// The engine takes paths as C text, which ends at the first NUL: a path
// holding one would name another file.
const std::string& WholePath(const std::string& path, const char* what) {
    // The message quotes the path through repr, which writes the NUL as \x00 and so shows where it
    // is.
    if (path.find('\0') != std::string::npos) {
        throw py::value_error(std::string(what) +
                              " holds a NUL character: " + std::string(py::repr(py::str(path))));
    }
    return path;
}

std::tuple<bool, py::list> LoadCore(TextureCore& core, const std::string& path,
                                    const std::string& components) {
    // Both texts are checked before anything is loaded. A NUL raises ValueError, whereas the
    // failures further down come back as False with messages.
    WholePath(path, "path");
    WholePath(components, "components");
    std::string problem;
    // The component libraries go into the registry before the texture file is read. When they are
    // refused, the core is left untouched and the reason becomes a single warning in the same list
    // form as the engine's messages.
    if (!pyquintrel::UseComponents(components, &problem)) {
        const std::vector<pyquintrel::EngineMessage> refused{
            {QM_SEVERITY_WARNING, "quintrel", problem}};
        return {false, MessageList(refused)};
    }
    std::vector<pyquintrel::EngineMessage> messages;
    bool loaded = false;
    {
        // Other Python threads can run during the load. Inside this scope only C++ objects may be
        // touched, which is why the messages are gathered in a vector and turned into a list
        // afterwards.
        py::gil_scoped_release release;
        loaded = core.Load(path, &messages);
    }
    return {loaded, MessageList(messages)};
}

py::array_t<float> EvaluateCore(const TextureCore& core, const py::object& points,
                                const py::object& normals, float frame, int32_t attribute,
                                bool grey, int threads) {
    // Valid numbers run from 0 to kSurfaceAttributeCount - 1; the check comes before the possibly
    // costly array conversions.
    if (attribute < 0 || attribute >= kSurfaceAttributeCount) {
        throw py::value_error("surface attribute out of range: " + std::to_string(attribute));
    }
    const FloatArray p = PointArray(points, "points");
    const bool haveNormals = !normals.is_none();
    FloatArray n;
    if (haveNormals) {
        n = PointArray(normals, "normals");
        // Points and normals are paired by row, and the evaluation reads a normal for every point,
        // so a shorter array would be read past its end.
        if (n.shape(0) != p.shape(0)) {
            throw py::value_error(
                "normals must have as many rows as points: " + std::to_string(n.shape(0)) +
                " and " + std::to_string(p.shape(0)));
        }
    }
    // With threads at 0 the instance's own worker slots set the count, unlike RenderCore, which
    // falls back to the hardware's thread count.
    const int count = ThreadCount(threads, core.Workers());
    const auto rows = static_cast<size_t>(p.shape(0));
    py::array_t<float> out({static_cast<py::ssize_t>(rows), py::ssize_t{4}});
    pyquintrel::PointBatch batch;
    // The batch only borrows these pointers: p and n own the data, converted or not, and must
    // outlive the evaluation.
    batch.points = p.data();
    batch.normals = haveNormals ? n.data() : nullptr;
    batch.count = rows;
    batch.frame = frame;
    batch.attribute = attribute;
    batch.grey = grey;
    // The result array is allocated and its pointer taken while the GIL is still held; the threads
    // then write plain floats, four to a row.
    float* target = out.mutable_data();
    {
        py::gil_scoped_release release;
        // Declared after the GIL release, so it is destroyed first: the lock is let go before the
        // GIL is asked for again. In the other order this thread could wait for the GIL while a
        // tweak setter that holds it waits for this lock.
        std::shared_lock hold(core.Lock());
        pyquintrel::EvaluatePoints(core.Instance(), batch, count, target);
    }
    return out;
}

py::array_t<float> RenderCore(const TextureCore& core, int width, int height, bool plane,
                              float frame, int samples, int threads) {
    pyquintrel::RenderRequest request;
    request.width = width;
    request.height = height;
    request.object = plane ? host::ObjectKind::kPlane : host::ObjectKind::kSphere;
    request.frame = frame;
    request.samplesPerSide = samples;
    // The standard lets hardware_concurrency answer 0 when the count is unknown; one thread is
    // used then.
    const unsigned hardware = std::thread::hardware_concurrency();
    request.threads = ThreadCount(threads, hardware > 0 ? static_cast<int>(hardware) : 1);
    host::Image image;
    {
        py::gil_scoped_release release;
        std::shared_lock hold(core.Lock());
        image = pyquintrel::RenderTexture(core.Instance(), request);
    }
    // Rows come first: a picture 640 wide and 480 high has shape (480, 640, 4). The copy below
    // takes its length from the pixel vector, so that must hold exactly height * width * 4 floats,
    // here 1228800.
    py::array_t<float> out({py::ssize_t{image.height}, py::ssize_t{image.width}, py::ssize_t{4}});
    std::memcpy(out.mutable_data(), image.pixels.data(), image.pixels.size() * sizeof(float));
    return out;
}

py::list Components(const std::string& directory) {
    WholePath(directory, "directory");
    std::string problem;
    // A refused directory raises RuntimeError here, where LoadCore reports it as a message.
    if (!pyquintrel::UseComponents(directory, &problem)) {
        throw std::runtime_error(problem);
    }
    py::list libraries;
    // The whole registry is listed, not just the directory given, so libraries brought in by
    // earlier calls appear too.
    for (const auto& library : pyquintrel::ListComponents()) {
        py::list components;
        for (const auto& component : library.components) {
            py::list controls;
            for (const auto& c : component.controls) {
                controls.append(py::make_tuple(c.name, c.kind, c.linkable, c.minimum, c.maximum));
            }
            components.append(py::make_tuple(component.className, component.name, controls));
        }
        libraries.append(py::make_tuple(platform::ShownPath(library.path), components));
    }
    return libraries;
}

}  // namespace

PYBIND11_MODULE(_quintrel, m) {
    m.doc() = "The core of quintrel: texture instances of the engine interface.";
    // Done at import, before a Core can be created from Python, so that later calls find the
    // callback in place.
    pyquintrel::InstallMessageCallback();

    py::list attributes;
    for (const char* name : kSurfaceAttributeNames) {
        attributes.append(name);
    }
    // A tuple keeps the names in the engine's order and cannot be changed by callers.
    m.attr("SURFACE_ATTRIBUTES") = py::tuple(attributes);
    m.attr("ENGINE_VERSION") = KVE_Version();

    py::class_<TextureCore>(m, "Core")
        .def(py::init<>())
        .def("load", &LoadCore, py::arg("path"), py::arg("components"))
        .def_property_readonly("name", &TextureCore::Name)
        .def_property_readonly("description", &TextureCore::Description)
        .def_property_readonly("kind", &TextureCore::Kind)
        .def_property_readonly("first_frame", &TextureCore::FirstFrame)
        .def_property_readonly("last_frame", &TextureCore::LastFrame)
        .def_property_readonly("workers", &TextureCore::Workers)
        .def("triggers",
             [](const TextureCore& core) {
                 py::list list;
                 for (const auto& t : core.Triggers()) {
                     // Only triggers that differ from a new one are listed, so the position in the
                     // list says nothing; the index in the tuple identifies the trigger.
                     list.append(py::make_tuple(t.index, t.startFrame, t.endFrame, t.startValue,
                                                t.endValue));
                 }
                 return list;
             })
        .def("tweak_names", &TextureCore::TweakNames)
        .def("tweak_type", &TextureCore::TweakType)
        .def("tweak_float", &TextureCore::TweakFloat)
        .def("tweak_integer", &TextureCore::TweakInteger)
        .def("tweak_color", &TextureCore::TweakColor)
        .def("set_tweak_float",
             [](TextureCore& core, const std::string& name, float value) {
                 // The word carries the float's bit pattern, not its rounded value: 1.0 is passed
                 // as 0x3F800000.
                 core.SetTweakWord(name, std::bit_cast<uint32_t>(value));
             })
        .def("set_tweak_integer",
             [](TextureCore& core, const std::string& name, int32_t value) {
                 // The cast keeps the two's complement bits, so -1 is passed as 0xFFFFFFFF.
                 core.SetTweakWord(name, static_cast<uint32_t>(value));
             })
        .def("set_tweak_boolean", [](TextureCore& core, const std::string& name,
                                     bool value) { core.SetTweakWord(name, value ? 1u : 0u); })
        .def("set_tweak_color",
             [](TextureCore& core, const std::string& name, float r, float g, float b) {
                 core.SetTweakColor(name, {r, g, b});
             })
        .def("evaluate", &EvaluateCore, py::arg("points"), py::arg("normals"), py::arg("frame"),
             py::arg("attribute"), py::arg("grey"), py::arg("threads"))
        .def("render", &RenderCore, py::arg("width"), py::arg("height"), py::arg("plane"),
             py::arg("frame"), py::arg("samples"), py::arg("threads"));

    m.def("components", &Components, py::arg("directory"));
    // Bound without a wrapper: pybind11/stl.h turns the vector of strings into a Python list.
    m.def("component_directories", &pyquintrel::ComponentDirectoryPaths);
}
