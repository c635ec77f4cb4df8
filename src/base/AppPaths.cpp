/*
 * Works out the two base folders and the paths built on them. Both base functions take the first
 * non-empty answer from a chain: testing override, environment variable, then a default. Nothing
 * is cached, so a changed override counts from the next call. findData joins the two and puts the
 * user's copy before the shipped one.
 */
#include "base/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Empty means no override, so setting an empty path brings the normal lookup back.
QString g_settingsOverride;
QString g_programOverride;
}

namespace AppPaths {

QString settingsFolder()
{
    QString path = g_settingsOverride;
    if (path.isEmpty())
        path = qEnvironmentVariable("HARBIX_APPDATA");
    if (path.isEmpty()) {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        path = QDir(base).filePath(QStringLiteral("Harbix"));
    }
    QDir().mkpath(path);
    return QDir::cleanPath(path);
}

QString programFolder()
{
    QString path = g_programOverride;
    if (path.isEmpty())
        path = qEnvironmentVariable("HARBIX_PROGRAM_DIR");
    // applicationDirPath needs an application object; without one the current directory is used.
    if (path.isEmpty() && QCoreApplication::instance()) {
        // A build tree and a Windows installation keep the data beside the executable; an
        // installed Linux program keeps it in ../share/harbix.
        path = QCoreApplication::applicationDirPath();
        // Language.ini marks the data folder, and one beside the executable wins. From /usr/bin
        // without it, the result is /usr/share/harbix once cleanPath has removed the "..".
        const QDir exe(path);
        if (!exe.exists(QStringLiteral("Language.ini"))
            && QDir(exe.filePath(QStringLiteral("../share/harbix"))).exists(QStringLiteral("Language.ini")))
            path = exe.filePath(QStringLiteral("../share/harbix"));
    }
    if (path.isEmpty())
        path = QDir::currentPath();
    return QDir::cleanPath(path);
}

QString inSettings(const QString &name) { return QDir(settingsFolder()).filePath(name); }
QString inProgram(const QString &name) { return QDir(programFolder()).filePath(name); }
QString userDataFolderOf(const QString &settingsFolder) { return QDir(settingsFolder).filePath(QStringLiteral("userdata")); }
QString userDataFolder() { return userDataFolderOf(settingsFolder()); }

QString dataFile(const QString &userFolder, const QString &programFolder, const QString &relative)
{
    // An empty folder is skipped because QDir would take it as the current directory.
    if (!userFolder.isEmpty()) {
        const QString mine = QDir(userFolder).filePath(relative);
        if (QFileInfo::exists(mine))
            return mine;
    }
    return QDir(programFolder).filePath(relative);
}

QString findData(const QString &relative) { return dataFile(userDataFolder(), programFolder(), relative); }

void setSettingsFolderForTesting(const QString &path) { g_settingsOverride = path; }
void setProgramFolderForTesting(const QString &path) { g_programOverride = path; }

} // namespace AppPaths
