#pragma once

#include <string>
#include <vector>

#include "check/installed_components.h"

// The subcommands of the quintrel tool. Each returns the exit status: 0 all
// well, 1 problems found. Bad command lines (2) never get this far.
namespace tool {

inline constexpr int kExitClean = 0;
inline constexpr int kExitProblems = 1;
inline constexpr int kExitUsage = 2;

struct CheckArgs {
    std::vector<std::string> files;
    bool json = false;
    bool werror = false;
};
int RunCheck(const CheckArgs& args);

struct FmtArgs {
    std::vector<std::string> files;
    bool check = false;
    bool inPlace = false;
};
int RunFmt(const FmtArgs& args);

struct NewArgs {
    std::string file;
    std::string kind = "shaded";  // shaded, color, percent or bump
    std::string component;        // CLASS/NAME; empty: none for shaded, else the default
    bool force = false;
};
int RunNew(const NewArgs& args);

struct InfoArgs {
    std::string file;
    bool json = false;
};
int RunInfo(const InfoArgs& args);

struct GraphArgs {
    std::string file;
    std::string output;  // empty: DOT on standard output
};
int RunGraph(const GraphArgs& args);

struct ComponentsArgs {
    std::string className;  // empty: every class
    bool json = false;
};
int RunComponents(const ComponentsArgs& args);

struct PluginCheckArgs {
    std::string library;
};
int RunPluginCheck(const PluginCheckArgs& args);

// Starts the engine with the components a shader set-up would load: the
// fixed directory, the install tree's own, then QUINTREL_COMPONENTS (once
// per process).
check::ComponentSetUp LoadComponents();
// "quintrel SUBCOMMAND: TEXT" on standard error.
void Complain(const std::string& subcommand, const std::string& text);

}  // namespace tool
