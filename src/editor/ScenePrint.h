#pragma once
// The printed scene tree: every node expanded, with the column header on each page. The
// window's "Drucken" and harbix-cli print share this page layout.
#include <QString>

class Configuration;
class QPagedPaintDevice;

struct ScenePrintOptions
{
    QString header0;    // column titles as the tree shows them
    QString header1;
    QString fontFamily; // empty: the application's font
};

namespace Editor {
// The page is laid out 800 units wide (the tree's print width), so text and row sizes
// follow the page and not the device's resolution. False when the device cannot be
// painted on.
bool PrintSceneTree(QPagedPaintDevice &device, const Configuration &cfg, const ScenePrintOptions &options);
} // namespace Editor
