#include <vector>

int table[2] = {0, 1};  // [brackets; and semicolons] keep their lines
#include "engine/kve_log.h"
