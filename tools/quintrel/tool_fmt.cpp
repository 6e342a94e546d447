/*
 * Brings texture files into the form the document itself writes: printed, compared with the file,
 * or put in its place. For each file RunFmt loads the document, CanonicalText writes it to memory
 * with the file's own date, and ReplaceFile swaps the result in by way of a temporary file. A file
 * that fails is reported and the next one is still handled, while the exit status remembers the
 * problem.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "check/problem_text.h"
#include "check/texture_load.h"
#include "engine/global_lock.h"
#include "fileformat/message_list.h"
#include "tools/quintrel/tool_commands.h"

namespace tool {
namespace {

// Binary mode keeps the bytes as they are, which the exact comparison in RunFmt depends on. A file
// that cannot be opened gives nullopt; an empty one gives an empty string.
std::optional<std::string> ReadWhole(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The document's own text. Its "Modified:" line would carry today's date:
// the file's own date is kept, so that formatting a formatted file changes
// nothing on any day.
bool CanonicalText(Torvelle& document, std::string* text) {
    std::ostringstream stream;
    int32_t status = kStatusFatal;
    {
        // The lock is held from noting the next message group until the groups added since are
        // removed, so the messages this write causes do not stay in the shared list.
        GlobalLockHold hold;
        MessageList* list = MessageList::Shared();
        const uint32_t firstGroup = list != nullptr ? list->NextGroup() : 0;
        status = document.Write(stream, DocumentMode::kAll);
        for (uint32_t group = firstGroup; list != nullptr && group < list->NextGroup(); ++group) {
            RemoveMessages(group, 0);
        }
    }
    // Only a fatal status counts as failure; with a lesser one the written text is used.
    if (status == kStatusFatal) {
        return false;
    }
    *text = stream.str();
    const std::optional<std::string>& modified = document.Info().modified;
    const size_t at = text->find("\nModified: ");
    if (modified.has_value() && at != std::string::npos) {
        // 11 is the length of the searched text, newline and trailing space included. If no
        // newline follows, end is npos and the replacement runs to the end of the text.
        const size_t begin = at + 11;
        const size_t end = text->find('\n', begin);
        text->replace(begin, end - begin, *modified);
    }
    return true;
}

// Writes beside the file and renames over it, so the file is either the old
// text or the new one, never half of each. The file's mode is kept.
bool ReplaceFile(const std::string& path, const std::string& text, std::string* error) {
    const std::filesystem::path target(path);
    // The temporary lies in the target's own directory because a rename cannot cross file systems.
    // For a bare name such as "a.txt" the directory is ".". mkstemp fills in the X characters in
    // place, so this string then holds the real name.
    std::string temporary =
        (target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path()) /
        ("." + target.filename().string() + ".quintrel-fmt-XXXXXX");
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        *error = "cannot create a file beside it";
        return false;
    }
    struct stat info {};
    // mkstemp creates the file for its owner only, so the old permission bits have to be copied
    // over.
    if (stat(path.c_str(), &info) == 0) {
        fchmod(fd, info.st_mode & 07777);
    }
    size_t written = 0;
    // write may take fewer bytes than asked, so it is repeated from where it stopped. A result of
    // 0 or less ends the loop with written short, which counts as incomplete.
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<size_t>(n);
    }
    // The data is forced to disk before the rename, so the name does not come to stand for text
    // that was never stored.
    const bool complete = written == text.size() && fsync(fd) == 0;
    // close comes first in the condition, so the descriptor is closed even when the text is
    // incomplete.
    if (close(fd) != 0 || !complete) {
        unlink(temporary.c_str());
        *error = "cannot write the new text";
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        *error = "cannot rename the new text over it";
        return false;
    }
    return true;
}

}  // namespace

int RunFmt(const FmtArgs& args) {
    LoadComponents();
    int status = kExitClean;
    for (const std::string& file : args.files) {
        check::LoadedTexture texture = check::LoadTexture(file);
        if (!texture.loaded || texture.document == nullptr) {
            // Only errors are printed here; lesser problems are passed over.
            for (const check::Problem& problem : texture.problems) {
                if (check::IsError(problem)) {
                    std::fprintf(stderr, "%s\n", check::ProblemLine(file, problem).c_str());
                }
            }
            Complain("fmt", file + ": not loaded; left as it is");
            status = kExitProblems;
            continue;
        }
        std::string canonical;
        const std::optional<std::string> original = ReadWhole(file);
        if (!CanonicalText(*texture.document, &canonical) || !original.has_value()) {
            Complain("fmt", file + ": cannot be written; left as it is");
            status = kExitProblems;
            continue;
        }
        // The check is tested first, so with both options set nothing is written.
        if (args.check) {
            if (canonical != *original) {
                std::printf("%s: not canonical\n", file.c_str());
                status = kExitProblems;
            }
        } else if (args.inPlace) {
            std::string error;
            // A file already in canonical form is not touched, so its timestamp stays.
            if (canonical != *original && !ReplaceFile(file, canonical, &error)) {
                Complain("fmt", file + ": " + error + "; left as it is");
                status = kExitProblems;
            }
        } else {
            std::fwrite(canonical.data(), 1, canonical.size(), stdout);
        }
    }
    return status;
}

}  // namespace tool
