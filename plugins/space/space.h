/*
 * Declares the factories that the Space table points to.
 */
#pragma once

#include "common/component.h"

namespace qplug {

Component* MakeWarp(QMNode node, int32_t output);
Component* MakeCellOffset(QMNode node, int32_t output);

}  // namespace qplug
