/*
 * Declares the factories through which the Patterns table reaches component classes that stay
 * hidden in the unnamed namespaces of bands.cpp and tiles.cpp.
 */
#pragma once

#include "common/component.h"

namespace qplug {

Component* MakeChecker(QMNode node, int32_t output);
Component* MakeBricks(QMNode node, int32_t output);
Component* MakeStripes(QMNode node, int32_t output);
Component* MakeWaves(QMNode node, int32_t output);
Component* MakeWood(QMNode node, int32_t output);
Component* MakeMarble(QMNode node, int32_t output);
Component* MakeSpots(QMNode node, int32_t output);
Component* MakeBricksCells(QMNode node, int32_t output);
Component* MakeCheckerCells(QMNode node, int32_t output);

}  // namespace qplug
