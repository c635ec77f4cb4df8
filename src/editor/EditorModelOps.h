#pragma once
// Small look-ups on the model that the editors need in several places.
#include "model/Configuration.h"

namespace EditorOps {
// The number for a pasted manual scene: HighestSceneNumber + 1 while that is a valid
// number (1..254), else the lowest unused number, else 0. (The byte-wide field would
// otherwise wrap 255 and 256 into invalid numbers.)
int nextSceneNumber(const Configuration &cfg);
}
