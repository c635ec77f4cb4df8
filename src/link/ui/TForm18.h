#pragma once
// "Debug": the gateway's debug lines and the configuration download's "Start decompress",
// taken while the window is visible; "Löschen" and "Kopieren". The first show places it
// left of the main window and writes the screen and the gateway's MAC.
#include <QPointer>
#include <QWidget>
#include <functional>

class EventChannel;
class QListWidget;

class TForm18 : public QWidget
{
    Q_OBJECT
public:
    // The main window is the parent: the window sits beside it and gives it the focus back.
    explicit TForm18(EventChannel *events, QWidget *mainWindow);
    ~TForm18() override;

    // The gateway's MAC as the setup window shows it ("00-04-A3-..."; empty when unknown).
    std::function<QString()> gatewayMac;

    QListWidget *lines() const { return m_lines; }
    QStringList lineTexts() const;
    bool shownOnce() const { return m_shownOnce; }

public slots:
    // A line for the log; ignored while the window is hidden. Any thread.
    void addLine(const QString &line);
    void BT_ClearClick();
    void BT_CopyClick();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void placeBesideMainWindow();
    void writeHeader();
    void append(const QString &line);

    QPointer<QWidget> m_main;
    QListWidget *m_lines = nullptr;
    bool m_shownOnce = false;
    bool m_hooked = false;
};
