#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace check {

// One finding of a plug-in check: a check that passed or failed, or a note
// (counts, names, timings) that judges nothing.
struct PluginFinding {
    enum Kind { kPass, kFail, kNote };
    Kind kind = kNote;
    std::string subject;  // "exports", "handshake", "component Noise fBm", ...
    std::string detail;
};

struct PluginCheckOptions {
    size_t points = 10000;
    int threads = 8;
};

struct PluginCheckReport {
    std::vector<PluginFinding> findings;
    bool Passed() const;
};

// Loads one component library on its own, as the engine would, and checks
// it: the file loads, every export is there, QMComp_Initialize answers and
// asks only for callbacks the engine serves, the catalogue build accepts its
// classes and components, every component is created (as a Color node) and
// described, and every component evaluated at the fixed points on one
// thread, again, and on `threads` threads each with its own instance, gives
// finite values that are the same every time, for each output kind it
// offers (colour, percent, bump: a kind it makes no node of is a note).
// Timings are notes.
//
// Uses the process-wide registry: call it once per process, before any other
// library is loaded, from one thread.
PluginCheckReport CheckPluginLibrary(const std::string& path,
                                     const PluginCheckOptions& options = {});

// Why the registry would not add the library at path: it does not load, or
// the first of the required exports that it lacks.
std::string WhyNotAdded(const std::string& path);

// The i-th fixed evaluation point, inside -8 to 8 on each axis.
void PluginPoint(size_t index, float point[3]);

}  // namespace check
