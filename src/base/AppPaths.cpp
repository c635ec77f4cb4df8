#include "base/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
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
    if (path.isEmpty() && QCoreApplication::instance())
        path = QCoreApplication::applicationDirPath();
    if (path.isEmpty())
        path = QDir::currentPath();
    return QDir::cleanPath(path);
}

QString inSettings(const QString &name) { return QDir(settingsFolder()).filePath(name); }
QString inProgram(const QString &name) { return QDir(programFolder()).filePath(name); }
void setSettingsFolderForTesting(const QString &path) { g_settingsOverride = path; }
void setProgramFolderForTesting(const QString &path) { g_programOverride = path; }

} // namespace AppPaths
