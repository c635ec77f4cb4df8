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
// The shipped data stay read-only (an installed program's folder is not writable). What
// the program writes of them (background and zone pictures) goes to the same relative
// path under this folder of the settings folder; the working folders of a transfer
// (html_temp, cloud) beside it are recreated each time, so the copies live apart.
QString userDataFolder();
QString userDataFolderOf(const QString &settingsFolder);
// A shipped file as the user has it: the user's copy under userFolder when there is one,
// else the shipped copy under programFolder.
QString dataFile(const QString &userFolder, const QString &programFolder, const QString &relative);
// The same with the run's folders.
QString findData(const QString &relative);
// Tests may point the folders elsewhere at run time.
void setSettingsFolderForTesting(const QString &path);
void setProgramFolderForTesting(const QString &path);
}
