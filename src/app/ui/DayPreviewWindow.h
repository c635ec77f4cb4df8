#pragma once
// "Tagesvorschau": for a chosen date (today by default) the time and astro triggers that
// fire that day in time order, their actions below them. A double click selects the scene
// in the tree.
#include "editor/DayPreview.h"
#include "link/Astro.h"

#include <QDialog>
#include <functional>

class QDateEdit;
class QTreeWidget;

class DayPreviewWindow : public QDialog
{
    Q_OBJECT
public:
    DayPreviewWindow(const Configuration &cfg, AstroSettings astro, std::function<void(const SceneNode *)> selectScene,
                     QWidget *parent = nullptr);
    void setDate(const QDate &date);
    void refresh();
    QTreeWidget *list() const { return m_list; }

private:
    const Configuration &m_cfg;
    AstroSettings m_astro;
    std::function<void(const SceneNode *)> m_select;
    QDateEdit *m_date = nullptr;
    QTreeWidget *m_list = nullptr;
    QList<DayPreviewEntry> m_entries;
};
