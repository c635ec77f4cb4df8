#pragma once
// The differences of two configurations, one readable line each ("Vergleichen" of the
// transfer history).
#include <QDialog>
#include <QStringList>

class QListWidget;
class QLabel;

class DifferencesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DifferencesDialog(QWidget *parent = nullptr);
    // heading: what is compared with what (already translated); no lines: "Keine Unterschiede".
    void setLines(const QString &heading, const QStringList &lines);
    QStringList lines() const;

private:
    QLabel *m_heading = nullptr;
    QListWidget *m_list = nullptr;
};
