/*
 * Brings texture files into canonical text. For one file after another, RunFmt settles the path,
 * loads the document, turns it back into text and reads the bytes on disk. The arguments then
 * decide whether a difference is reported, the file is replaced, or the text goes to standard
 * output. A file that fails is skipped with a complaint; the rest are still handled, and the exit
 * status remembers the failure.
 */
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "check/problem_text.h"
#include "check/texture_load.h"
#include "tools/quintrel/canonical_text.h"
#include "tools/quintrel/tool_commands.h"
#include "tools/quintrel/whole_file_write.h"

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

}  // namespace

int RunFmt(const FmtArgs& args) {
    LoadComponents();
    int status = kExitClean;
    for (const std::string& file : args.files) {
        std::string target;
        struct stat info {};
        std::string reason;
        // With inPlace, target becomes the file a symbolic link leads to, and info its status,
        // which ReplaceFile needs later. Messages go on naming file, the path as the user gave it.
        if (!RegularFile(file, args.inPlace, &target, &info, &reason)) {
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
        // The check comes first, so with both check and inPlace set nothing is written.
        if (args.check) {
            if (canonical != *original) {
                std::printf("%s: not canonical\n", file.c_str());
                status = kExitProblems;
            }
        } else if (args.inPlace) {
            std::string error;
            // Equal text is not written again, so a file that is already canonical keeps its inode
            // and modification time.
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
