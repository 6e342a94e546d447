#include "check/texture_load.h"

#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <utility>

#include "check/texture_text.h"
#include "engine/global_lock.h"
#include "fileformat/message_list.h"
#include "fileformat/read_records.h"
#include "platform/windows_path.h"

namespace check {

LoadedTexture LoadTexture(const std::string& path) {
    LoadedTexture result;
    if (std::optional<std::string> refusal = RefusedTextureFile(path)) {
        result.problems.push_back({0, Severity::kError, std::move(*refusal)});
        return result;
    }
    const std::string hostPath = platform::ToHostPath(path);
    std::error_code error;
    std::ifstream stream;
    if (!std::filesystem::is_directory(hostPath, error)) {
        stream.open(hostPath, std::ios::in);
    }
    if (!stream.is_open()) {
        result.problems.push_back({0, Severity::kError, "Unable to open file: " + path});
        return result;
    }
    result.opened = true;
    try {
        auto document = std::make_unique<Torvelle>();
        GlobalLockHold hold;
        ReadRecords records;
        const int32_t status = document->Read(stream, DocumentMode::kAll);
        records.Take(status);
        for (const ReadProblem& problem : records.Problems()) {
            result.problems.push_back(
                {problem.line,
                 problem.level == kLevelWarning ? Severity::kWarning : Severity::kError,
                 problem.text});
        }
        // The judgement Load makes.
        result.loaded = records.Errors() == 0;
        if (status == kStatusFatal) {
            result.problems.push_back(
                {0, Severity::kError, "The file could not be read to its end (out of memory)"});
            return result;
        }
        result.document = std::move(document);
    } catch (const std::bad_alloc&) {
        result.loaded = false;
        result.document.reset();
        result.problems.push_back({0, Severity::kError, "Out of memory while reading the file"});
    }
    return result;
}

}  // namespace check
