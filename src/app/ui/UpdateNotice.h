#pragma once
// The update notice: once per start the version file is fetched (its address is a setting;
// empty: nothing is fetched); every fifth start the user is told about a newer version.
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class IniFile;

// "9.4" -> 940, "9.10" -> 1000: a text with exactly one "." gets ".0" appended; parts p0..pn-1
// weigh 10^(n-j-1); a part that is not a number counts 0.
int VersionNumber(const QString &text);

struct UpdateDecision
{
    int newCount = 0;
    bool ask = false;
};
// count := stored + 1; above 4 the question is due (when not yet shown in this run and the
// newest version is greater than the program's) and the count restarts at 0.
UpdateDecision DecideUpdateNotice(int storedCount, bool shownThisRun, const QString &newest,
                                  const QString &programVersion);

namespace UpdateSettings {
// Config/"Version File URL" and Config/"Download Page URL" in Harbix.ini (empty by default).
QString versionFileUrl(const IniFile &ini);
QString downloadPageUrl(const IniFile &ini);
}

class UpdateNotice : public QObject
{
    Q_OBJECT
public:
    explicit UpdateNotice(QObject *parent = nullptr);
    // Fetches the version file to "version.txt" in the settings folder (no request when
    // the address is empty or not allowed); then, when cloudBase (the cloud service base
    // address, given when a cloud login name is filled in) is not empty, fetches its page
    // "/offline.htm" over HTTPS and ignores the answer; then emits finished with the
    // version file's first line.
    void start(const QString &cloudBase = QString());
    QString newestVersion() const { return m_newest; }

signals:
    void finished(const QString &newestVersion);

private:
    void fetchOfflinePage(const QString &newest);
    QNetworkAccessManager *m_net = nullptr;
    QString m_cloudBase;
    QString m_newest;
};
