// The "Patterns" class.

#include "patterns/patterns.h"

namespace qplug {
namespace {

// Binds the component names of the Patterns class to their factories and exposes the table through
// ThisLibrary.
const ComponentEntry kPatterns[] = {
    {"Checker", &MakeChecker},
    {"Bricks", &MakeBricks},
    {"Stripes", &MakeStripes},
    {"Waves", &MakeWaves},
    {"Wood", &MakeWood},
    {"Marble", &MakeMarble},
    {"Spots", &MakeSpots},
    {"Bricks_Cells", &MakeBricksCells},
    {"Checker_Cells", &MakeCheckerCells},
};
const ClassEntry kClasses[] = {{"Patterns", kPatterns, static_cast<int32_t>(std::size(kPatterns))}};
// The 1 counts the entries of kClasses and must grow with it.
const LibraryEntry kLibrary{kClasses, 1};

}  // namespace

const LibraryEntry& ThisLibrary() {
    return kLibrary;
}

}  // namespace qplug
