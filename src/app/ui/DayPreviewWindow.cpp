/*
 * Lists what fires on one day as a tree, with a row for each entry and its actions beneath. A
 * change of the date field leads to refresh(), which recomputes the entries from the configuration
 * and rebuilds the rows. Row and entry share the same index, and a double click relies on this to
 * find the scene for the callback. The configuration is held by reference and must outlive the
 * window.
 */
#include "app/ui/DayPreviewWindow.h"

#include "app/ui/WindowTranslation.h"
#include "base/Clock.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

DayPreviewWindow::DayPreviewWindow(const Configuration &cfg, AstroSettings astro,
                                   std::function<void(const SceneNode *)> selectScene, QWidget *parent)
    : QDialog(parent), m_cfg(cfg), m_astro(astro), m_select(std::move(selectScene))
{
    setObjectName(QStringLiteral("DayPreviewWindow"));
    setWindowTitle(QStringLiteral("Tagesvorschau"));
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Datum:"), this));
    m_date = new QDateEdit(Clock::system().now().date(), this);
    m_date->setObjectName(QStringLiteral("ED_Date"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_date->setProperty("hxNoTranslate", true);
    top->addWidget(m_date);
    top->addStretch(1);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("TV_Day"));
    m_list->setHeaderLabels({QStringLiteral("Zeit"), QStringLiteral("Auslöser"), QStringLiteral("Beschreibung")});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("BT_Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(m_list, 1);
    lay->addWidget(close, 0, Qt::AlignRight);
    resize(620, 440);
    // Connected only now because refresh() needs both the date field and the list.
    connect(m_date, &QDateEdit::dateChanged, this, &DayPreviewWindow::refresh);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // A double click on an action climbs to its trigger row, as only top-level rows have an
        // entry in m_entries.
        while (item && item->parent())
            item = item->parent();
        const int row = m_list->indexOfTopLevelItem(item);
        if (row >= 0 && row < m_entries.size() && m_select)
            m_select(m_entries[row].scene);
    });
    TranslateWindow(this, true);
    refresh();
}

void DayPreviewWindow::setDate(const QDate &date)
{
    m_date->setDate(date); // refreshes
    // The date field emits nothing when the date is unchanged, so this call makes sure the list
    // also picks up an edited configuration.
    refresh();
}

void DayPreviewWindow::refresh()
{
    m_entries = Editor::DayPreview(m_cfg, m_date->date(), m_astro);
    m_list->clear();
    for (const DayPreviewEntry &e : m_entries) {
        auto *item = new QTreeWidgetItem(m_list, {e.timeText, e.triggerText, e.description});
        for (const QString &a : e.actions)
            new QTreeWidgetItem(item, {QString(), a});
        item->setExpanded(true);
    }
}
