/*
 * Lists stored transfers and lets the user open, compare or delete the current one. reload fills
 * m_entries and the tree in the same order, and selected turns the tree row back into an entry by
 * its index, so the two must change together. The button handlers all start from selected and do
 * nothing without an entry. Comparing reads the configuration passed in by reference, so that
 * object must outlive the window.
 */
#include "app/ui/TransferHistoryWindow.h"

#include "app/ui/DifferencesDialog.h"
#include "app/ui/WindowTranslation.h"
#include "base/Messages.h"
#include "base/Translate.h"
#include "model/ConfigDiff.h"
#include "model/ConfigFile.h"
#include "model/Configuration.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TransferHistoryWindow::TransferHistoryWindow(const Configuration &current, QString historyFolder,
                                             std::function<bool(const QString &)> open, QWidget *parent)
    : QDialog(parent), m_current(current), m_history(std::move(historyFolder)), m_open(std::move(open))
{
    setObjectName(QStringLiteral("TransferHistoryWindow"));
    setWindowTitle(QStringLiteral("Übertragungsverlauf"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("TV_History"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Zeit"), QStringLiteral("Adresse"), QStringLiteral("MAC"),
                             QStringLiteral("Version"), QStringLiteral("Inhalt")});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto *buttons = new QHBoxLayout;
    // Buttons appear in the order of the calls. The stretch added after them pushes the close
    // button to the right edge.
    const auto button = [this, buttons](const char *name, const char *caption, void (TransferHistoryWindow::*slot)()) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    button("BT_Open", "Öffnen", &TransferHistoryWindow::BT_OpenClick);
    button("BT_Compare", "Vergleichen", &TransferHistoryWindow::BT_CompareClick);
    button("BT_Delete", "Löschen", &TransferHistoryWindow::BT_DeleteClick);
    buttons->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("BT_Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    // The slot takes no arguments, so the clicked item is not passed on; BT_CompareClick works
    // with the current row.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &TransferHistoryWindow::BT_CompareClick);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_list, 1);
    lay->addLayout(buttons);
    resize(760, 380);
    m_diff = new DifferencesDialog(this);
    // Translation walks the child widgets that exist at this moment, so the buttons have to be
    // created before it.
    TranslateWindow(this, true);
    reload();
}

// Replaces m_entries, so a pointer obtained from selected must not be used after this call. The
// first row becomes current again, also after a deletion further down.
void TransferHistoryWindow::reload()
{
    m_entries = m_history.entries();
    m_list->clear();
    for (const TransferHistoryEntry &e : m_entries) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, e.time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        item->setText(1, e.address);
        item->setText(2, e.mac.isEmpty() ? QStringLiteral("-/-") : e.mac);
        item->setText(3, e.programVersion);
        item->setText(4, e.summary);
    }
    if (!m_entries.isEmpty())
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

// A row outside the list gives no item and leaves the selection unchanged.
void TransferHistoryWindow::selectRow(int row)
{
    if (QTreeWidgetItem *item = m_list->topLevelItem(row))
        m_list->setCurrentItem(item);
}

// The result points into m_entries and is valid until the next reload. Without a current item the
// index is -1 and the result is null.
const TransferHistoryEntry *TransferHistoryWindow::selected() const
{
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    return row >= 0 && row < m_entries.size() ? &m_entries[row] : nullptr;
}

void TransferHistoryWindow::BT_OpenClick()
{
    // The window closes only when the callback reports success; otherwise it stays open for
    // another choice. An empty callback makes the button do nothing.
    if (const TransferHistoryEntry *e = selected(); e && m_open && m_open(e->path))
        accept();
}

void TransferHistoryWindow::BT_CompareClick()
{
    const TransferHistoryEntry *e = selected();
    if (!e)
        return;
    // The stored transfer is loaded into a local object, so comparing leaves the current
    // configuration untouched.
    Configuration stored;
    LoadOptions o;
    o.silent = true;
    o.makeBackup = false;
    const LoadResult res = Model::LoadConfigurationFromBytes(TransferHistory::bytes(*e), stored, o);
    if (!res.ok) {
        Base::ShowTranslatedMessage(res.message);
        return;
    }
    // The text is translated while it still holds %1 and %2, since the lookup needs the unfilled
    // sentence. Both values are filled in by one arg call, so a "%" sequence in the first is not
    // taken for a placeholder. The stored configuration is the first side of the comparison, the
    // current one the second.
    m_diff->setLines(Translate(QStringLiteral("Übertragung vom %1 an %2 gegenüber der aktuellen Konfiguration:"))
                         .arg(e->time.toString(QStringLiteral("dd.MM.yyyy HH:mm")), e->address),
                     Model::ConfigDiffTexts(Model::CompareConfigurations(stored, m_current)));
    // The same dialog serves every comparison; raise brings it forward when it is already open.
    m_diff->show();
    m_diff->raise();
}

void TransferHistoryWindow::BT_DeleteClick()
{
    const TransferHistoryEntry *e = selected();
    // The selection is tested first, so no question appears when there is nothing to delete.
    if (!e || !Base::AskOkCancel(QStringLiteral("Möchten Sie diesen Eintrag wirklich löschen?")))
        return;
    m_history.remove(*e);
    reload();
}
