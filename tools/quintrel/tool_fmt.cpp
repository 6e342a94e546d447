#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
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
        GlobalLockHold hold;
        MessageList* list = MessageList::Shared();
        const uint32_t firstGroup = list != nullptr ? list->NextGroup() : 0;
        status = document.Write(stream, DocumentMode::kAll);
        for (uint32_t group = firstGroup; list != nullptr && group < list->NextGroup(); ++group) {
            RemoveMessages(group, 0);
        }
    }
    if (status == kStatusFatal) {
        return false;
    }
    *text = stream.str();
    const std::optional<std::string>& modified = document.Info().modified;
    const size_t at = text->find("\nModified: ");
    if (modified.has_value() && at != std::string::npos) {
        const size_t begin = at + 11;
        const size_t end = text->find('\n', begin);
        text->replace(begin, end - begin, *modified);
    }
    return true;
}

// Writes the whole text to fd; false when any of it could not be written.
bool WriteAll(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

// The new text goes to a file beside the target first, synced. A target
// with one name is then replaced by renaming that file over it, so it is
// either the old text or the new one, never half of each. A target with
// further hard links is rewritten in place, so that every name keeps
// seeing the same file; the synced copy is removed only once the rewrite
// is synced too, so a failure halfway leaves the whole text beside it.
// Mode and owner are kept.
bool ReplaceFile(const std::string& target, const struct stat& info, const std::string& text,
                 std::string* error) {
    const std::filesystem::path path(target);
    std::string temporary =
        (path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path()) /
        ("." + path.filename().string() + ".quintrel-fmt-XXXXXX");
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        *error = "cannot create a file beside it";
        return false;
    }
    bool complete = fchmod(fd, info.st_mode & 07777) == 0;
    // Only root may give a file away; anyone else's files are their own.
    if (complete && geteuid() == 0) {
        complete = fchown(fd, info.st_uid, info.st_gid) == 0;
    }
    complete = complete && WriteAll(fd, text) && fsync(fd) == 0;
    if (close(fd) != 0 || !complete) {
        unlink(temporary.c_str());
        *error = "cannot write the new text";
        return false;
    }
    if (info.st_nlink <= 1) {
        if (std::rename(temporary.c_str(), target.c_str()) != 0) {
            unlink(temporary.c_str());
            *error = "cannot rename the new text over it";
            return false;
        }
        return true;
    }
    const int same = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    bool rewritten = same >= 0 && WriteAll(same, text) &&
                     ftruncate(same, static_cast<off_t>(text.size())) == 0 && fsync(same) == 0;
    if (same >= 0 && close(same) != 0) {
        rewritten = false;
    }
    if (!rewritten) {
        *error = same < 0 ? "cannot open it for writing"
                          : "cannot rewrite it; the whole new text is in " + temporary;
        if (same < 0) {
            unlink(temporary.c_str());
        }
        return false;
    }
    unlink(temporary.c_str());
    return true;
}

// The file fmt works on: the path itself, or what a symbolic link leads to
// (so that the link stays a link). Refuses what is not a regular file,
// since reading a FIFO or a device would wait or never end, and, for
// rewriting, a file the user may not write.
bool FileToFormat(const std::string& file, bool forWriting, std::string* target, struct stat* info,
                  std::string* reason) {
    *target = file;
    if (forWriting) {
        std::error_code failed;
        const std::filesystem::path resolved = std::filesystem::canonical(file, failed);
        if (failed) {
            *reason = "cannot be found (" + failed.message() + ")";
            return false;
        }
        *target = resolved.string();
    }
    if (stat(target->c_str(), info) != 0) {
        *reason = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    if (!S_ISREG(info->st_mode)) {
        const char* what = S_ISDIR(info->st_mode)                             ? "a directory"
                           : S_ISFIFO(info->st_mode)                          ? "a FIFO"
                           : S_ISSOCK(info->st_mode)                          ? "a socket"
                           : S_ISCHR(info->st_mode) || S_ISBLK(info->st_mode) ? "a device"
                                                                              : "not a file";
        *reason = std::string("not a regular file (") + what + ")";
        return false;
    }
    if (forWriting && access(target->c_str(), W_OK) != 0) {
        *reason = "you may not write it";
        return false;
    }
    return true;
}

}  // namespace

int RunFmt(const FmtArgs& args) {
    LoadComponents();
    int status = kExitClean;
    for (const std::string& file : args.files) {
        std::string target;
        struct stat info {};
        std::string reason;
        if (!FileToFormat(file, args.inPlace, &target, &info, &reason)) {
            Complain("fmt", file + ": " + reason + "; left as it is");
            status = kExitProblems;
            continue;
        }
        check::LoadedTexture texture = check::LoadTexture(target);
        if (!texture.loaded || texture.document == nullptr) {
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
        const std::optional<std::string> original = ReadWhole(target);
        if (!CanonicalText(*texture.document, &canonical) || !original.has_value()) {
            Complain("fmt", file + ": cannot be written; left as it is");
            status = kExitProblems;
            continue;
        }
        if (args.check) {
            if (canonical != *original) {
                std::printf("%s: not canonical\n", file.c_str());
                status = kExitProblems;
            }
        } else if (args.inPlace) {
            std::string error;
            if (canonical != *original && !ReplaceFile(target, info, canonical, &error)) {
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
