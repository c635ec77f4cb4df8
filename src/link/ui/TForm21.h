#pragma once
// "Code lernen": one recording of an infrared, 433 MHz, 868 MHz or Homematic code through
// the gateway for the actuator manager's key being edited. It puts the gateway into learning
// mode, waits for the code on the event channel, draws it as bars, and hands it back on
// "OK". A code can also be imported from a Pronto hex text in the clipboard.
#include "link/CodeLearning.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class EventChannel;
class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// The code picture (IM_IR, 391 × 45): dark grey, the bars of a code, or one of the two
// Homematic notes.
class CodePicture : public QWidget
{
    Q_OBJECT
public:
    enum class Note { None, PressAgain, CodeOk };
    explicit CodePicture(QWidget *parent = nullptr);
    void clear();
    void setBars(const QList<Link::CodeBar> &bars, qsizetype shown);
    void setShown(qsizetype shown);
    void setNote(Note note);
    Note note() const { return m_note; }
    qsizetype shownBars() const { return m_shown; }
    qsizetype barCount() const { return m_bars.size(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Link::CodeBar> m_bars;
    qsizetype m_shown = 0;
    Note m_note = Note::None;
};

class TForm21 : public QDialog
{
    Q_OBJECT
public:
    struct Hooks
    {
        // A command to the selected gateway (default: SendControl, which shows failures).
        std::function<bool(const QString &command)> sendControl;
        // "Test": the actuator manager sends the code.
        std::function<void(const QString &code)> test;
        // The clipboard's text (default: the system clipboard).
        std::function<QString()> clipboardText;
    };

    explicit TForm21(QWidget *parent = nullptr);
    Hooks &hooks() { return m_hooks; }
    // Learned codes and Homematic frames arrive here; "D" goes out through it.
    void setEventChannel(EventChannel *channel);

    // Runs one learning of this kind modally, centred over the given window (none: where it
    // is). True when closed with "OK"; code() is then the code to keep.
    bool learn(Link::LearnKind kind, QWidget *over);
    Link::LearnKind kind() const { return m_kind; }
    QString code() const;       // the first code field
    QString secondCode() const; // the second (Homematic) field
    // Whether the gateway is in learning mode on our behalf (no code and no "stoplearn" yet).
    bool learningRunning() const { return m_running; }
    // Someone else sent "stoplearn" (the actuator manager on a page change).
    void learningStopped() { m_running = false; }

    // --- handlers (the controls and the event channel call these; public for tests) ---
    void TI_StartTimer();
    void onLearnedCode(const QString &prefix, const QString &code);
    void onHomematicFrame(const QString &text);
    void BT_TestClick();
    void BT_RelearnClick();
    void MI_ImportProntoClick();
    void TI_AutoCloseTimer();

    CodePicture *picture() const { return m_picture; }

    void done(int result) override;

private:
    void start();
    bool send(const QString &command);
    void stopMarquee();
    void drawAnimated(const QString &code, bool thenAutoClose);
    void setOpacityStep(int alpha);

    Hooks m_hooks;
    QPointer<EventChannel> m_channel;
    Link::LearnKind m_kind = Link::LearnKind::Infrared;
    bool m_running = false;
    bool m_autoCloseAfterDraw = false;
    int m_autoCloseTicks = 0;
    int m_alpha = 255;

    CodePicture *m_picture = nullptr;
    QProgressBar *m_marquee = nullptr;
    QLabel *m_prompt = nullptr;
    QLineEdit *m_code1 = nullptr;
    QLineEdit *m_code2 = nullptr;
    QPushButton *m_test = nullptr, *m_relearn = nullptr, *m_ok = nullptr, *m_cancel = nullptr;
    QAction *m_importPronto = nullptr;
    QAction *m_autoClose = nullptr;
    QTimer *m_startTimer = nullptr;
    QTimer *m_drawTimer = nullptr;
    QTimer *m_autoCloseTimer = nullptr;
};
