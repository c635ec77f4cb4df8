#pragma once
// "Aktueller Port": the gateway's HTTP port every request uses.
#include <QDialog>

class QLineEdit;

class TForm19 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm19(QWidget *parent = nullptr);
    void loadFromCurrent();
    QLineEdit *port() const { return m_port; }

    // Whether a typed character is taken: digits, Backspace and Ctrl+V; unless the whole
    // text is selected, a digit is refused when the text has five characters or the result
    // would exceed 65535.
    static bool acceptsKey(const QString &text, bool allSelected, int cursor, int key, Qt::KeyboardModifiers mods,
                           const QString &typed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_port = nullptr;
};
