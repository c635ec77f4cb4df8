/*
 * Declares a window that is a log sink at the same time: LinkLog hands lines to linkLog(), and the
 * show and hide events decide when it is registered for them.
 */
#pragma once
// "Log Screen": lines other windows append, "Löschen" and "Kopieren".
#include <QWidget>

#include "link/LinkLog.h"

class QPlainTextEdit;

class TForm16 : public QWidget, public LinkLogSink
{
    Q_OBJECT
public:
    explicit TForm16(QWidget *parent = nullptr);
    ~TForm16() override;
    QPlainTextEdit *log() const { return m_log; }
    void linkLog(const QString &line) override;

public slots:
    void appendLine(const QString &line);
    void BT_ClearClick();
    void BT_CopyClick();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    QPlainTextEdit *m_log = nullptr;
};
