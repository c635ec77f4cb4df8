#pragma once
// Where Harbix keeps its settings and finds its shipped data.
#include <QString>

namespace AppPaths {
// Per-user application data + "Harbix" (HARBIX_APPDATA overrides it); created on first use.
QString settingsFolder();
// The folder with Language.ini, the themes, cloud/ and MPFS/ (HARBIX_PROGRAM_DIR overrides
// the executable's folder).
QString programFolder();
// Joins a name to the settings folder / program folder.
QString inSettings(const QString &name);
QString inProgram(const QString &name);
// Tests may point the folders elsewhere at run time.
void setSettingsFolderForTesting(const QString &path);
void setProgramFolderForTesting(const QString &path);
}
