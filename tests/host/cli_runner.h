#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Runs the built quintrel-render as a child process and reads back what it
// produced: the exit status, both output streams, and PNG images.
namespace host_test {

struct ProcessResult {
    int exitCode = -1;  // -1 when the child did not exit normally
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
    std::vector<uint8_t> rgba;  // rows top to bottom

    const uint8_t* Pixel(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

DecodedImage ReadPng(const std::string& path);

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
