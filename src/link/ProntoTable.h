#pragma once
// The Pronto code table: for each manual scene, the infrared code with which a universal
// remote control makes the gateway start that scene.
#include <QString>

class Configuration;
struct TTreeData;

namespace Link {
// Pronto learned code (frequency word 0x006D, no once sequence, 10 burst pairs): the lead
// pair, the bits of 0x10 and of the scene number from the most significant one, the
// parity of both bytes and the closing pause.
QString ProntoSceneCode(int sceneNumber);
// The caption line: the scene's name and ":", or "Taste <number>:" for a scene without name.
QString ProntoSceneCaption(const TTreeData &scene);
// The whole table: caption, code and an empty line for each manual scene at the top level,
// in tree order.
QString ProntoTableText(const Configuration &cfg);
} // namespace Link
