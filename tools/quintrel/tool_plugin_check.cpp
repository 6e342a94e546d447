/*
 * Checks one plug-in library and prints a line for each finding, then a verdict that also sets the
 * exit status.
 */
#include <cstdio>

#include "check/plugin_check.h"
#include "tools/quintrel/tool_commands.h"

namespace tool {

int RunPluginCheck(const PluginCheckArgs& args) {
    const check::PluginCheckReport report = check::CheckPluginLibrary(args.library);
    size_t failures = 0;
    for (const check::PluginFinding& finding : report.findings) {
        const char* word = finding.kind == check::PluginFinding::kPass   ? "pass"
                           : finding.kind == check::PluginFinding::kFail ? "fail"
                                                                         : "note";
        // Only failures are counted. Notes are printed but do not affect the verdict, and a report
        // with no findings passes.
        failures += finding.kind == check::PluginFinding::kFail ? 1 : 0;
        std::printf("%s: %s: %s\n", word, finding.subject.c_str(), finding.detail.c_str());
    }
    if (failures == 0) {
        std::printf("%s: pass\n", args.library.c_str());
        return kExitClean;
    }
    // The count picks the wording: "1 check failed" but "2 checks failed".
    std::printf("%s: fail (%zu check%s failed)\n", args.library.c_str(), failures,
                failures == 1 ? "" : "s");
    return kExitProblems;
}

}  // namespace tool
