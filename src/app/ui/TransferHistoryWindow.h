#pragma once
// "Übertragungsverlauf": the configurations that reached a gateway, newest first.
// "Öffnen" loads one as the current configuration, "Vergleichen" shows its differences to
// the current configuration, "Löschen" removes one.
#include "transfer/TransferHistory.h"

#include <QDialog>
#include <functional>

class Configuration;
class DifferencesDialog;
class QTreeWidget;

class TransferHistoryWindow : public QDialog
{
    Q_OBJECT
public:
    // open: loads a stored file as the current configuration (with the save question);
    // returns whether it did.
    TransferHistoryWindow(const Configuration &current, QString historyFolder,
                          std::function<bool(const QString &path)> open, QWidget *parent = nullptr);
    void reload();
    QList<TransferHistoryEntry> entries() const { return m_entries; }
    void selectRow(int row);
    DifferencesDialog *differences() const { return m_diff; }

    void BT_OpenClick();
    void BT_CompareClick();
    void BT_DeleteClick();

private:
    const TransferHistoryEntry *selected() const;

    const Configuration &m_current;
    TransferHistory m_history;
    std::function<bool(const QString &)> m_open;
    QList<TransferHistoryEntry> m_entries;
    QTreeWidget *m_list = nullptr;
    DifferencesDialog *m_diff = nullptr;
};
