#pragma once
// "Register": a service tool for the radio chips of the two bands. Reads and writes one
// register (value in hexadecimal and as bits), switches the chip's operating mode and
// sends raw frames typed into two rows of twelve fields.
#include <QDialog>

#include <array>

class QLineEdit;
class QRadioButton;

class TForm15 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm15(QWidget *parent = nullptr);

    // "433," or "868," of the band choice.
    QString band() const;

    void BT_ReadClick();
    void BT_WriteClick();
    // Register 1 set to an operating mode ("4", "c", "10").
    void setMode(const QString &mode);
    // "Send" of row 0 or 1.
    void sendRow(int row);
    void BT_HomematicClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The GET of the tool; false (and the message shown) on a failure other than a 404.
    bool get(const QString &pathAndQuery, QString *answer = nullptr);
    QStringList row(int r) const;

    QRadioButton *m_433 = nullptr, *m_868 = nullptr;
    QLineEdit *m_reg = nullptr, *m_val = nullptr, *m_binary = nullptr;
    std::array<std::array<QLineEdit *, 12>, 2> m_rows{};
};
