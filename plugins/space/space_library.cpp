// The "Space" class.

#include "space/space.h"

namespace qplug {
namespace {

// Lists the warp and the cell offset under the Space class and returns that table from
// ThisLibrary.
const ComponentEntry kSpace[] = {{"Warp", &MakeWarp}, {"Cell_Offset", &MakeCellOffset}};
const ClassEntry kClasses[] = {{"Space", kSpace, static_cast<int32_t>(std::size(kSpace))}};
const LibraryEntry kLibrary{kClasses, 1};

}  // namespace

const LibraryEntry& ThisLibrary() {
    return kLibrary;
}

}  // namespace qplug
