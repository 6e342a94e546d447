/*
 * Starts a program as a child process for the host tests and turns what it leaves behind into
 * values they can compare. A run sends the child's two output streams to files in a scratch
 * directory of its own, waits for the child to end, and only then reads them back as text. Images
 * the child wrote are decoded separately, once as floats and once as 8-bit RGBA. Failures come
 * back in the results instead of being thrown or asserted here, so the caller has to look at the
 * exit code or the valid flag.
 */
#include "tests/host/cli_runner.h"

#include <OpenImageIO/imageio.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace host_test {

// Blocks until the child has ended. The program is given as a path, since posix_spawn does not
// search PATH. Files take the output rather than pipes, so a child that writes a lot cannot stall
// on a full pipe while this side waits.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const EnvironmentChanges& environment) {
    ProcessResult result;
    ScratchDirectory capture;
    const std::string outPath = capture.File("stdout");
    const std::string errPath = capture.File("stderr");

    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // Pointers are taken only once argvText is complete, because a later push_back could move the
    // strings. envText below is treated the same way.
    for (std::string& text : argvText) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    std::vector<std::string> envText;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        // Every variable named in the changes is dropped here, and those with a value are added
        // back below. With ASAN_OPTIONS set to "detect_leaks=0", an inherited entry goes and
        // "ASAN_OPTIONS=detect_leaks=0" appears once; with nullopt nothing is added back.
        if (environment.count(name) == 0) {
            envText.push_back(text);
        }
    }
    for (const auto& [name, value] : environment) {
        if (value) {
            envText.push_back(name + "=" + *value);
        }
    }
    std::vector<char*> envp;
    for (std::string& text : envText) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads its input meets the end of file at once instead of waiting on the
    // terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.err = "cannot start " + program;
        return result;
    }
    int status = 0;
    struct rusage usage {};
    // A signal can interrupt the wait, hence the loop. Waiting for this very pid keeps runs on
    // several threads from collecting each other's children, and wait4 also reports the resources
    // used.
    while (wait4(child, &status, 0, &usage) < 0) {
    }
    result.peakResidentKiB = static_cast<int64_t>(usage.ru_maxrss);
    // A child killed by a signal skips this and keeps -1, which no normal exit status can be.
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    result.out = ReadTextFile(outPath);
    result.err = ReadTextFile(errPath);
    return result;
}

// The valid flag is set as the very last step. If only the pixels cannot be read, the size and
// format are already filled in but valid stays false and error says why.
DecodedImage ReadImage(const std::string& path) {
    DecodedImage image;
    const std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(path);
    if (!in) {
        image.error = OIIO::geterror();
        return image;
    }
    const OIIO::ImageSpec& header = in->spec();
    image.width = header.width;
    image.height = header.height;
    image.channels = header.nchannels;
    image.format = header.format;
    // Widening the first factor makes the whole product size_t, so a large image does not overflow
    // int.
    image.pixels.resize(size_t(header.width) * header.height * header.nchannels);
    if (!in->read_image(0, 0, 0, header.nchannels, OIIO::TypeDesc::FLOAT, image.pixels.data())) {
        image.error = in->geterror();
        return image;
    }
    // Bytes as an 8-bit file holds them; one-channel images as grey.
    image.rgba.resize(size_t(header.width) * header.height * 4);
    for (size_t p = 0, n = size_t(header.width) * header.height; p < n; ++p) {
        for (int c = 0; c < 4; ++c) {
            const int from = header.nchannels == 1 ? 0 : std::min(c, header.nchannels - 1);
            // Images with fewer than four channels start out opaque. For two channels the line
            // below then takes alpha from the second one.
            float value =
                c == 3 && header.nchannels < 4 ? 1.0f : image.pixels[p * header.nchannels + from];
            if (c == 3 && header.nchannels == 2) {
                value = image.pixels[p * 2 + 1];
            }
            // Values outside 0 to 1 are clamped first, so 1.7 gives 255 and -0.2 gives 0; 0.5
            // becomes 127.5 and rounds up to 128.
            image.rgba[p * 4 + c] =
                static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
        }
    }
    image.attributes = header.extra_attribs;
    image.valid = true;
    return image;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ScratchDirectory::ScratchDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quintrel-host-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so pattern holds the real path
    // afterwards. On failure path_ stays empty, which tells the destructor that there is nothing
    // to remove.
    if (mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    }
}

ScratchDirectory::~ScratchDirectory() {
    if (!path_.empty()) {
        std::error_code ignored;
        // The overload with an error code is used because an exception leaving a destructor would
        // end the test program.
        std::filesystem::remove_all(path_, ignored);
    }
}

}  // namespace host_test
