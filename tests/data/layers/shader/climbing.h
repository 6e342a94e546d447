#pragma once

#include <../engine/engine/kve_log.h>

#include "../engine/kve_log.h"
#include "./lighting.h"
#include "model/zeph_node.h"
#include "quintrel/component.h"
#include "shader/sub/../basic_shader.h"
