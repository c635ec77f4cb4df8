/*
 * Picks a number for a new scene, one past the highest or else the first gap.
 */
#include "editor/EditorModelOps.h"
#include "model/SceneOps.h"

namespace EditorOps {

int nextSceneNumber(const Configuration &cfg)
{
    const int h = HighestSceneNumber(cfg);
    if (h + 1 <= kMaxSceneNumber)
        return h + 1;
    bool used[kMaxSceneNumber + 1] = {};
    // Numbers above the limit are counted in slot 0, which the search skips.
    for (const auto &n : cfg.scenes.children())
        used[n->data.sceneNumber <= kMaxSceneNumber ? n->data.sceneNumber : 0] = true;
    for (int i = 1; i <= kMaxSceneNumber; ++i)
        if (!used[i])
            return i;
    return 0;
}

}
