/*
 * Runs the check subcommand and supplies two helpers for the tool's commands: loading the
 * installed components and printing a complaint to standard error. RunCheck loads the components
 * first, then checks the files one by one, printing problems as it goes and gathering a single
 * verdict for the exit code.
 */
#include <cstdio>

#include "check/problem_text.h"
#include "check/texture_check.h"
#include "tools/quintrel/run_location.h"
#include "tools/quintrel/tool_commands.h"

namespace tool {

check::ComponentSetUp LoadComponents() {
    return check::LoadInstalledComponents(ShaderLibraryDirectory());
}

void Complain(const std::string& subcommand, const std::string& text) {
    std::fprintf(stderr, "quintrel %s: %s\n", subcommand.c_str(), text.c_str());
}

int RunCheck(const CheckArgs& args) {
    LoadComponents();
    bool failed = false;
    bool first = true;
    if (args.json) {
        std::fputs("[", stdout);
    }
    for (const std::string& file : args.files) {
        const check::TextureCheck result = check::CheckTexture(file);
        // Once true, this stays true, so a later clean file cannot hide an earlier failure.
        // Warnings alone count just with --werror.
        failed = failed || !result.loaded || check::CountErrors(result.problems) > 0 ||
                 (args.werror && !result.problems.empty());
        for (const check::Problem& problem : result.problems) {
            if (args.json) {
                // The comma goes before each problem except the first, and the flag spans all
                // files, so the output is one array.
                std::printf("%s\n  %s", first ? "" : ",",
                            check::ProblemJson(file, problem).c_str());
            } else {
                std::printf("%s\n", check::ProblemLine(file, problem).c_str());
            }
            first = false;
        }
    }
    if (args.json) {
        // With no problems the array closes on the same line as "[]"; otherwise the bracket gets
        // its own line.
        std::fputs(first ? "]\n" : "\n]\n", stdout);
    }
    return failed ? kExitProblems : kExitClean;
}

}  // namespace tool
