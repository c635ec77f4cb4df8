#pragma once
// Settings files with the semantics of Windows profile files: sections and keys are found
// case-insensitively, the file is Windows-1252 text, read and written at each use.
#include <QString>
#include <QStringList>

class IniFile
{
public:
    explicit IniFile(QString path);
    const QString &path() const { return m_path; }

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    int readInteger(const QString &section, const QString &key, int def = 0) const;
    bool readBool(const QString &section, const QString &key, bool def = false) const;
    bool hasKey(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Each write rewrites the file; returns false when it could not be written.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);
    bool eraseKey(const QString &section, const QString &key);
    bool eraseSection(const QString &section);

    // Harbix.ini in the settings folder.
    static IniFile harbix();

private:
    QString m_path;
};
