#pragma once
// One running copy per user and program file. The first copy listens on a local socket;
// a later copy hands its complete command line to it and ends.
#include <QObject>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLockFile;

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // serverName: see defaultServerName(); tests use their own names.
    explicit SingleInstance(QString serverName, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The name for a program file: its full path without "\", "/" and blanks, plus the
    // user, so that two users on one machine do not share a copy. HARBIX_INSTANCE_NAME
    // overrides it.
    static QString defaultServerName(const QString &programPath);

    enum class Role { Primary, Secondary, Failed };
    // Becomes the running copy, or finds that another copy runs. Failed: the local socket
    // could not be opened (errorString() says why).
    Role start();
    Role role() const { return m_role; }
    QString errorString() const { return m_error; }

    // For a secondary copy: hands the command line to the running copy and waits until it
    // confirmed receipt. false when it could not be delivered.
    bool sendToPrimary(const QStringList &arguments, int timeoutMs = 3000);

    // Upper bound of one handed-over command line (bytes on the socket).
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;

signals:
    // In the running copy: a later copy was started with these arguments (program path first).
    void commandLineReceived(const QStringList &arguments);

private:
    void onNewConnection();

    QString m_name;
    Role m_role = Role::Failed;
    QString m_error;
    QLocalServer *m_server = nullptr;
};
