#pragma once
// "Konfiguration übertragen": the LAN transfer's progress window. It follows the pipeline's
// signals; the bar creeps towards the pipeline's progress target.
#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TransferPipeline;

class TForm5 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm5(TransferPipeline &pipeline, QWidget *parent = nullptr);

    QLabel *bytesLabel() const { return m_bytes; }
    QLabel *addressLabel() const { return m_ip; }
    QProgressBar *progressBar() const { return m_bar; }
    QCheckBox *box(int i) const { return m_boxes[size_t(i)]; }
    QPushButton *cancelButton() const { return m_cancel; }
    QTimer *progressTimer() const { return m_progressTimer; }
    QTimer *closeTimer() const { return m_closeTimer; }

    // Called when the window closes after a cancel ("Browser") or on "Abbrechen" ("Übertragen").
    std::function<void()> enableTransferButton;
    std::function<void()> enableBrowserButton;

    void TI_ProgressTimer();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void BT_CancelClick();
    void resetForShow();

    TransferPipeline &m_pipeline;
    QLabel *m_bytes = nullptr;
    QLabel *m_ip = nullptr;
    QProgressBar *m_bar = nullptr;
    std::array<QCheckBox *, 6> m_boxes{};
    QPushButton *m_cancel = nullptr;
    QTimer *m_progressTimer = nullptr;
    QTimer *m_closeTimer = nullptr;
};
