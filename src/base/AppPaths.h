#pragma once
// Where Harbix keeps its settings and finds its shipped data.
#include <QString>

namespace AppPaths {
// Per-user application data + "Harbix" (HARBIX_APPDATA overrides it); created on first use.
QString settingsFolder();
// The folder with Language.ini, the themes, cloud/ and MPFS/: the executable's folder, or
// ../share/harbix beside it for an installed program (HARBIX_PROGRAM_DIR overrides both).
QString programFolder();
// Joins a name to the settings folder / program folder.
QString inSettings(const QString &name);
QString inProgram(const QString &name);
// Tests may point the folders elsewhere at run time.
void setSettingsFolderForTesting(const QString &path);
void setProgramFolderForTesting(const QString &path);
}
