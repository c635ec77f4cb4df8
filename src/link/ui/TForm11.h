#pragma once
// "Funktionstest": checks the gateway's hardware one after the other (button, LED, the
// infrared and radio transceivers, the temperature sensor) or each alone, with a mark
// beside every check and a red shape when one of them failed.
#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QFrame;

class TForm11 : public QDialog
{
    Q_OBJECT
public:
    enum Check { ButtonCheck, LedCheck, IrCheck, Rf433Check, Rf868Check, TempCheck, CheckCount };
    enum Mark { Blank, Good, Failed };

    explicit TForm11(QWidget *parent = nullptr);

    // The gateway did not answer the probe of the sequence: the main window's transfer.
    std::function<void()> startTransfer;

    Mark mark(Check check) const { return m_marks[check]; }
    bool failed() const { return m_failed; }
    bool sequenceRunning() const;
    // Shorter step timer and LED wait for tests (0 keeps 2500 ms and 2000 ms).
    void setTimingForTesting(int stepMs, int ledWaitMs);

    // "Button Check (and all other)": the whole sequence.
    void runSequence();
    // One check alone, as its button does.
    void runCheck(Check check);

protected:
    void done(int result) override;
    void hideEvent(QHideEvent *event) override;

private:
    void onStepTimer();
    void setMark(Check check, bool good);
    void showMark(Check check);
    void resetMarks();

    std::array<QPushButton *, CheckCount> m_buttons{};
    std::array<QLabel *, CheckCount> m_markLabels{};
    std::array<Mark, CheckCount> m_marks{};
    QProgressBar *m_progress = nullptr;
    QFrame *m_failedShape = nullptr;
    QTimer *m_stepTimer = nullptr;
    int m_step = 0;
    bool m_failed = false;
    int m_ledWaitMs = 2000;
};
