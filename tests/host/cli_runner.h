#pragma once

#include <OpenImageIO/imageio.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Runs the built quintrel-render as a child process and reads back what it
// produced: the exit status, both output streams, and the images.
namespace host_test {

struct ProcessResult {
    int exitCode = -1;            // -1 when the child did not exit normally
    int64_t peakResidentKiB = 0;  // the child's largest resident set
    std::string out;
    std::string err;
};

// Environment changes for the child: a value sets the variable, nullopt
// removes it; everything else is inherited.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const EnvironmentChanges& environment = {});

struct DecodedImage {
    bool valid = false;
    std::string error;
    int width = 0;
    int height = 0;
    int channels = 0;
    OIIO::TypeDesc format;      // as the file holds it
    std::vector<float> pixels;  // as read, channels per pixel, rows top to bottom
    std::vector<uint8_t> rgba;  // the same as 8-bit RGBA (grey repeated, opaque when no alpha)
    OIIO::ParamValueList attributes;

    const uint8_t* Pixel(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    const float* Value(int x, int y) const { return &pixels[(size_t(y) * width + x) * channels]; }
};

// Any image OpenImageIO reads.
DecodedImage ReadImage(const std::string& path);

std::string ReadTextFile(const std::string& path);

// A fresh, empty directory for one test, removed with the object.
class ScratchDirectory {
  public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

}  // namespace host_test
