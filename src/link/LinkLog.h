#pragma once
// The diagnostic log of gateway traffic: requests, answers and UDP datagrams. Windows (the
// debug window, the main window's log screen) subscribe as sinks while they are visible;
// a line is only built and masked when someone listens. Every line passes MaskSecrets.
#include <QObject>
#include <QString>

class LinkLogSink
{
public:
    virtual ~LinkLogSink() = default;
    virtual void linkLog(const QString &line) = 0;
};

// A sink for windows: subscribes while it lives and re-emits each line as a signal, so
// lines appended on worker threads reach the window's thread queued.
class LinkLogRelay : public QObject, public LinkLogSink
{
    Q_OBJECT
public:
    explicit LinkLogRelay(QObject *parent = nullptr);
    ~LinkLogRelay() override;
    void linkLog(const QString &line) override { emit lineAppended(line); }
signals:
    void lineAppended(const QString &line);
};

namespace LinkLog {
void addSink(LinkLogSink *sink);
void removeSink(LinkLogSink *sink);
bool active(); // some sink listens ("the diagnostic log is visible")
// Masks secrets, then hands the line to every sink. Callable from any thread; sinks are
// called on the thread that appends (windows use LinkLogRelay to get them queued).
void append(const QString &line);
}

namespace Link {
// Replaces the values of password-bearing parameters (LOGINPASS, WPA2KEY, setpass,
// password, pass, passphrase, logpass, cloudpass, ...) in form texts and URLs with
// asterisks, and Basic credentials in "Authorization:" lines. Keys match case-insensitively.
QString MaskSecrets(const QString &text);
} // namespace Link
