#pragma once
// "Konfiguration übertragen" of the cloud path: the cloud login and four steps.
#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QTimer;

class TForm24 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm24(QWidget *parent = nullptr);
    void showFor(const QString &login);
    void setBox(int box, bool ticked);
    void startCloseTimer();
    QCheckBox *box(int i) const { return m_boxes[size_t(i)]; }
    QLabel *loginLabel() const { return m_login; }
    QTimer *closeTimer() const { return m_close; }

private:
    QLabel *m_login = nullptr;
    std::array<QCheckBox *, 4> m_boxes{};
    QTimer *m_close = nullptr;
};
