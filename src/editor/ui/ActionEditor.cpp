/*
 * Lets the user compose one action of a scene on three tabs (actuator command, pause or repeat,
 * marker) and writes it into the scene tree. Choosing an actuator picks the matching command page
 * and enables its buttons; values() then collects the controls, and bt_addActionClick puts them
 * into a new or the focused action node. In the other direction, showNode passes a focused action
 * to loadAction, which sets the controls from its record. The EditingContext carries selection,
 * edit mode and load suppression between this widget and the tree. Many setters here trigger slots
 * that change other controls, so the order of calls and the signal blockers matter.
 */
#include "editor/ui/ActionEditor.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include "actuators/CommandEncoding.h"
#include "base/IniFile.h"
#include "base/Messages.h"
#include "base/Translate.h"
#include "editor/EditingContext.h"
#include "editor/SceneEditing.h"
#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "model/ModelTexts.h"
#include "model/SceneOps.h"

namespace {
// Set on the items by rebuildActuatorList and read by the delegate and the choice methods.
// IndexRole holds the registry index, which is what actions store as their target, not the row.
enum ListRoles { IndexRole = Qt::UserRole + 1, ZoneRole, ColourRole, SecondLineRole };

// The 16 pastel colours of the zone headings.
const QRgb kZoneColours[16] = {0xC2FFF6, 0xC2E9FF, 0xC2CCFF, 0xD5C2FF, 0xE9C2FF, 0xFDC2FF, 0xFFC2E4, 0xFFC2D6,
                               0xFFC2C2, 0xFFECC2, 0xF9FFC2, 0xE2FFC2, 0xC8FFC2, 0xC2FFDC, 0xC2FFF3, 0xC2F7FF};

// The lowest byte is red, the reverse of QRgb: 0x00FF8040 gives red 64, green 128, blue 255. The
// colour dialog in eventFilter packs its result in the same order.
QColor bgr(qint32 c)
{
    const quint32 u = quint32(c);
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

// Zones as coloured headings, actuators as two-line entries.
class ActuatorListDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // With a font height of 15 a zone heading is 21 pixels high and an actuator 36. The offsets in
    // paint rely on these 6 spare pixels.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int line = option.fontMetrics.height();
        return QSize(200, index.data(ZoneRole).toBool() ? line + 6 : 2 * line + 6);
    }
    // Headings are painted the same whether selected or not. The painter is shared with the view,
    // so font and pen are put back by save and restore.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        const QRect r = option.rect;
        const bool sel = option.state & QStyle::State_Selected;
        if (index.data(ZoneRole).toBool()) {
            // The remainder keeps the index inside the table of 16.
            p->fillRect(r, QColor(kZoneColours[index.data(ColourRole).toInt() % 16]));
            QFont f = option.font;
            f.setBold(true);
            p->setFont(f);
            p->setPen(Qt::black);
            p->drawText(r.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
        } else {
            p->fillRect(r, sel ? option.palette.highlight() : option.palette.base());
            p->setPen(sel ? option.palette.highlightedText().color() : option.palette.text().color());
            const int line = option.fontMetrics.height();
            p->drawText(QRect(r.left() + 14, r.top() + 3, r.width() - 18, line), Qt::AlignLeft | Qt::AlignVCenter,
                        index.data(Qt::DisplayRole).toString());
            p->setPen(sel ? option.palette.highlightedText().color() : QColor(Qt::gray));
            p->drawText(QRect(r.left() + 14, r.top() + 3 + line, r.width() - 18, line), Qt::AlignLeft | Qt::AlignVCenter,
                        index.data(SecondLineRole).toString());
        }
        p->restore();
    }
};

// Marker entries with two small bars in the on and off colours.
class MarkerListDelegate : public QStyledItemDelegate
{
public:
    // Keeps a reference, not a copy, so changed marker colours show at the next repaint. The
    // configuration has to outlive the delegate.
    MarkerListDelegate(Configuration &cfg, QObject *parent) : QStyledItemDelegate(parent), m_cfg(cfg) {}
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        // Moves the standard entry 22 pixels to the right, which leaves room for two bars of 7
        // pixels at offsets 3 and 12.
        opt.rect.adjust(22, 0, 0, 0);
        QStyledItemDelegate::paint(p, opt, index);
        // The row serves as the marker number, so the list must keep one row per marker, in marker
        // order.
        const int m = index.row();
        if (m < 0 || m >= kMarkerCount)
            return;
        const QRect r = option.rect;
        p->fillRect(QRect(r.left() + 3, r.top() + 3, 7, r.height() - 6), bgr(m_cfg.markers[size_t(m)].markerOnColor));
        p->fillRect(QRect(r.left() + 12, r.top() + 3, 7, r.height() - 6), bgr(m_cfg.markers[size_t(m)].markerOffColor));
    }
private:
    Configuration &m_cfg;
};

// The range has to be set before the value, because QSlider clamps a value to the range it has at
// that moment. Callers connect valueChanged afterwards, so the start value triggers no slot.
QSlider *bar(QWidget *parent, const char *name, Qt::Orientation o, int min, int max, int value)
{
    auto *s = new QSlider(o, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    s->setValue(value);
    s->setTickPosition(o == Qt::Horizontal ? QSlider::TicksBelow : QSlider::TicksRight);
    return s;
}

QLabel *label(QWidget *parent, const char *name, const QString &text = {})
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
}

ActionEditor::ActionEditor(EditingContext &ctx, QWidget *parent)
    : QTabWidget(parent), m_ctx(ctx), m_cfg(ctx.configuration())
{
    setObjectName(QStringLiteral("PC_Actions"));
    // The tabs are compared by position with PageActuators, PagePause and PageMarker, so the build
    // order fixes their meaning.
    buildActuatorPage();
    buildPausePage();
    buildMarkerPage();

    auto *corner = new QWidget(this);
    auto *cl = new QHBoxLayout(corner);
    cl->setContentsMargins(0, 0, 0, 0);
    m_test = new QPushButton(QStringLiteral("Test"), corner);
    m_test->setObjectName(QStringLiteral("bt_sendDirect"));
    m_add = new QPushButton(QStringLiteral("Hinzufügen"), corner);
    m_add->setObjectName(QStringLiteral("bt_addAction"));
    m_update = new QPushButton(QStringLiteral("Aktualisieren"), corner);
    m_update->setObjectName(QStringLiteral("bt_updateAction"));
    // Stays disabled until an action is loaded or, with an action focused, a marker command is
    // clicked.
    m_update->setEnabled(false);
    cl->addWidget(m_test);
    cl->addWidget(m_add);
    cl->addWidget(m_update);
    setCornerWidget(corner, Qt::TopRightCorner);
    connect(m_test, &QPushButton::clicked, this, &ActionEditor::bt_sendDirectClick);
    connect(m_add, &QPushButton::clicked, this, &ActionEditor::bt_addActionClick);
    connect(m_update, &QPushButton::clicked, this, &ActionEditor::bt_updateActionClick);
    // Connected only after the pages and buttons exist: adding the first tab already changes the
    // current page, and this slot uses m_test.
    connect(this, &QTabWidget::currentChanged, this, [this](int page) {
        m_test->setVisible(page == PageActuators);
        choiceChanged();
    });
    rebuildActuatorList();
    rebuildMarkerList();

    // A focus change loads the action only while loading isn't suppressed; an explicit load
    // request always does. That lets code move the focus without losing what the user has set in
    // the controls.
    connect(&m_ctx, &EditingContext::focusedNodeChanged, this,
            [this](SceneNode *node) { showNode(node, !m_ctx.isLoadSuppressed()); });
    connect(&m_ctx, &EditingContext::loadRequested, this, [this](SceneNode *node) { showNode(node, true); });
    connect(&m_ctx, &EditingContext::actuatorsChanged, this, [this] { rebuildActuatorList(); });
}

// A trigger or no node at all disables "Aktualisieren", since there is no action to rewrite. For
// an action with load false, both the controls and the button stay as they are.
void ActionEditor::showNode(SceneNode *node, bool load)
{
    if (node && !Editor::IsTriggerNode(node)) {
        if (load)
            loadAction(node->data); // "Aktualisieren" follows
        return;
    }
    m_update->setEnabled(false);
}

// Tells the context which actuator or marker is chosen at the moment. The pause page has no target
// and reports 0 and -1.
void ActionEditor::choiceChanged()
{
    if (currentIndex() == PageActuators)
        m_ctx.setCommandChoice(nkActuatorCommand, chosenActuatorIndex());
    else if (currentIndex() == PageMarker)
        m_ctx.setCommandChoice(nkMarkerCommand, chosenMarker());
    else
        m_ctx.setCommandChoice(0, -1);
}

// ---- "Aktoren" -------------------------------------------------------------------------

void ActionEditor::buildActuatorPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS_Aktoren"));
    auto *v = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    m_aktor = new QComboBox(page);
    m_aktor->setObjectName(QStringLiteral("CB_Aktor"));
    // rebuildActuatorList casts the combo's model to QStandardItemModel without a check, so no
    // other model type may be set here.
    m_aktor->setModel(new QStandardItemModel(m_aktor));
    m_aktor->setItemDelegate(new ActuatorListDelegate(m_aktor));
    m_aktor->setMinimumWidth(280);
    // The key press may arrive at the closed combo or at its open list, so both are filtered. The
    // filter sees the key before the choice moves, in time for actuatorChosen.
    m_aktor->installEventFilter(this);
    m_aktor->view()->installEventFilter(this);
    auto *create = new QPushButton(QStringLiteral("..."), page);
    create->setObjectName(QStringLiteral("BT_CreateAktor"));
    create->setFixedWidth(30);
    m_red = new QFrame(page);
    m_red->setObjectName(QStringLiteral("SH_Red"));
    m_red->setFixedSize(12, 12);
    m_red->setStyleSheet(QStringLiteral("background:#e02020;border-radius:6px;"));
    m_red->setVisible(false);
    top->addWidget(m_aktor, 1);
    top->addWidget(create);
    top->addWidget(m_red);
    v->addLayout(top);
    m_redBlink = new QTimer(this);
    m_redBlink->setObjectName(QStringLiteral("TI_Red"));
    m_redBlink->setInterval(400);
    // Blinks while the list is empty and ends by itself once it has an entry.
    connect(m_redBlink, &QTimer::timeout, this, [this] {
        if (m_aktor->count() > 0) {
            m_redBlink->stop();
            m_red->hide();
            return;
        }
        m_red->setVisible(!m_red->isVisible());
    });
    connect(create, &QPushButton::clicked, this, &ActionEditor::BT_CreateAktorClick);
    // Connected before the list is filled. Methods that set the index themselves block this signal
    // and call actuatorChosen directly, so the work is done once.
    connect(m_aktor, &QComboBox::currentIndexChanged, this, &ActionEditor::actuatorChosen);

    m_pages = new QTabWidget(page);
    m_pages->setObjectName(QStringLiteral("PC_Aktoren"));
    v->addWidget(m_pages, 1);

    // TS_New
    auto *none = new QWidget(m_pages);
    none->setObjectName(QStringLiteral("TS_New"));
    auto *nl = new QVBoxLayout(none);
    auto *msg = new QLabel(QStringLiteral("Sie haben noch keine Aktoren eingerichtet. Um mit der Konfiguration zu beginnen, "
                                          "bitte auf diesen Knopf klicken."),
                           none);
    msg->setObjectName(QStringLiteral("LB_NoActuators"));
    msg->setWordWrap(true);
    auto *go = new QPushButton(QStringLiteral("..."), none);
    go->setObjectName(QStringLiteral("BT_CreateAktor2"));
    connect(go, &QPushButton::clicked, this, &ActionEditor::BT_CreateAktorClick);
    nl->addWidget(msg);
    nl->addWidget(go, 0, Qt::AlignLeft);
    nl->addStretch();
    m_pageByName.insert(none->objectName(), none);
    m_pages->addTab(none, QStringLiteral("Neu"));

    // The pages are generated from the CommandPages table. A button's name is made of prefix and
    // code, and radio() builds the same name to find it again.
    for (const CommandPageInfo &info : Editor::CommandPages()) {
        if (info.name == QLatin1String("TS_New"))
            continue;
        auto *p = new QWidget(m_pages);
        p->setObjectName(info.name);
        auto *grid = new QGridLayout(p);
        auto *group = new QButtonGroup(p);
        group->setObjectName(QStringLiteral("BG_") + info.prefix);
        QGridLayout *target = grid;
        if (info.name == QLatin1String("TS_Somfy")) {
            m_somfySetup = new QGroupBox(QStringLiteral("Einrichtung"), p);
            m_somfySetup->setObjectName(QStringLiteral("GB_SomfySetup"));
            // The setup commands go into a box of their own, which applyAvailability can hide as a
            // whole.
            target = new QGridLayout(m_somfySetup);
        }
        int row = 0, setupRow = 0;
        for (const CommandInfo &c : info.commands) {
            auto *rb = new QRadioButton(c.caption, p);
            rb->setObjectName(QStringLiteral("RB_") + info.prefix + QString::number(c.code));
            // The command code is the button's id. The explicit group also keeps the setup buttons
            // exclusive with the rest, although they sit in another parent, where Qt's automatic
            // exclusion would not reach.
            group->addButton(rb, c.code);
            m_radios.insert(rb->objectName(), rb);
            if (c.setup) {
                target->addWidget(rb, setupRow++, 0);
            } else {
                grid->addWidget(rb, row % 7, (row / 7) * 2);
                // Codes 6 to 10 get a teach button for scenes 1 to 5, hence the difference of 5.
                if (info.name == QLatin1String("TS_Insta") && c.code >= 6 && c.code <= 10) {
                    auto *l = new QPushButton(QStringLiteral("L"), p);
                    l->setObjectName(QStringLiteral("bt_giraL%1").arg(c.code - 5));
                    l->setFixedWidth(24);
                    const int scene = c.code - 5;
                    connect(l, &QPushButton::clicked, this, [this, scene] { teachGiraScene(scene); });
                    grid->addWidget(l, row % 7, (row / 7) * 2 + 1);
                }
                ++row;
            }
        }
        if (m_somfySetup && info.name == QLatin1String("TS_Somfy"))
            grid->addWidget(m_somfySetup, 0, 4, 7, 1);
        // idClicked comes from clicks, not from setChecked. Code that checks a button itself has
        // to do the follow-up work, as selectCommand does for the Hue controls.
        connect(group, &QButtonGroup::idClicked, this, [this] {
            updateHueControls();
            choiceChanged();
        });
        const int extraCol = 6;
        if (info.name == QLatin1String("TS_FS")) {
            m_dimFs = bar(p, "TB_DimLevel", Qt::Vertical, 0, 16, 8);
            m_lbDimFs = label(p, "LB_DimLevel");
            m_fsDelay = bar(p, "TB_FSdelay", Qt::Horizontal, 0, kFs20TimerPositions - 1, 0);
            m_lbFsDelay = label(p, "LB_FSdelay");
            m_setTimer = new QPushButton(QStringLiteral("Set Timer "), p);
            m_setTimer->setObjectName(QStringLiteral("bt_setTimer"));
            m_setTimer->setCheckable(true);
            m_setTimer->hide();
            grid->addWidget(m_dimFs, 0, extraCol, 6, 1);
            grid->addWidget(m_lbDimFs, 6, extraCol);
            grid->addWidget(label(p, "LB_TimerCaption", QStringLiteral("Timer:")), 7, 0);
            grid->addWidget(m_fsDelay, 7, 1, 1, 4);
            grid->addWidget(m_lbFsDelay, 7, 5);
            // Moving the level also checks the command that uses it. Setting the slider from code
            // does the same unless its signals are blocked, which loadAction has to allow for.
            connect(m_dimFs, &QSlider::valueChanged, this, [this] {
                selectCommand(QStringLiteral("FS20"), 6);
                updateLabels();
            });
            connect(m_fsDelay, &QSlider::valueChanged, this, &ActionEditor::updateLabels);
        } else if (info.name == QLatin1String("TS_IT")) {
            m_dimIt = bar(p, "TB_DimLevelIT", Qt::Vertical, 0, 16, 8);
            m_lbDimIt = label(p, "LB_DimLevelIT");
            grid->addWidget(m_dimIt, 0, extraCol, 6, 1);
            grid->addWidget(m_lbDimIt, 6, extraCol);
            connect(m_dimIt, &QSlider::valueChanged, this, [this] {
                selectCommand(QStringLiteral("IT"), 7);
                updateLabels();
            });
        } else if (info.name == QLatin1String("TS_IK")) {
            m_dimIk = bar(p, "TB_DimLevelIK", Qt::Vertical, 0, 10, 0);
            m_lbDimIk = label(p, "LB_DimLevelIK");
            m_graduell = new QCheckBox(QStringLiteral("Graduell"), p);
            m_graduell->setObjectName(QStringLiteral("CB_Graduell"));
            grid->addWidget(m_dimIk, 0, extraCol, 6, 1);
            grid->addWidget(m_lbDimIk, 6, extraCol);
            grid->addWidget(m_graduell, 7, 0);
            connect(m_dimIk, &QSlider::valueChanged, this, [this] {
                selectCommand(QStringLiteral("IKEA"), 6);
                updateLabels();
            });
        } else if (info.name == QLatin1String("TS_Sonos")) {
            m_sonos = bar(p, "TB_Sonos", Qt::Vertical, 0, 100, 80);
            m_lbSonos = label(p, "LB_Sonos");
            grid->addWidget(m_sonos, 0, extraCol, 6, 1);
            grid->addWidget(m_lbSonos, 6, extraCol);
            connect(m_sonos, &QSlider::valueChanged, this, [this] {
                selectCommand(QStringLiteral("Sonos"), 5);
                updateLabels();
            });
        } else if (info.name == QLatin1String("TS_Hue")) {
            m_hueBright = bar(p, "TB_hueBright", Qt::Vertical, 0, 254, 128);
            m_lbHueBright = label(p, "LB_hueBright");
            m_hueBrightSwatch = new QFrame(p);
            m_hueBrightSwatch->setObjectName(QStringLiteral("SH_hueBright"));
            m_hueBrightSwatch->setFixedSize(14, 14);
            m_hueMired = bar(p, "TB_hueMired", Qt::Horizontal, 153, 500, 250);
            m_lbHueMired = label(p, "LB_hueMired");
            m_hueMiredSwatch = new QFrame(p);
            m_hueMiredSwatch->setObjectName(QStringLiteral("SH_hueMired"));
            m_hueMiredSwatch->setFixedSize(14, 14);
            m_hueColor = new QFrame(p);
            m_hueColor->setObjectName(QStringLiteral("SH_hueColor"));
            m_hueColor->setFixedSize(28, 28);
            m_hueColor->setFrameShape(QFrame::Box);
            m_hueColor->installEventFilter(this);
            m_hueTime = bar(p, "TB_HueTime", Qt::Horizontal, 0, 300, 300);
            m_lbHueTime = label(p, "LB_HueTime");
            grid->addWidget(m_hueBright, 0, extraCol, 5, 1);
            grid->addWidget(m_lbHueBright, 5, extraCol);
            grid->addWidget(m_hueBrightSwatch, 6, extraCol);
            grid->addWidget(m_hueMired, 7, 0, 1, 3);
            grid->addWidget(m_lbHueMired, 7, 3);
            grid->addWidget(m_hueMiredSwatch, 7, 4);
            grid->addWidget(label(p, "LB_hueColorCaption", QStringLiteral("Farbe")), 8, 0);
            grid->addWidget(m_hueColor, 8, 1);
            grid->addWidget(m_hueTime, 9, 0, 1, 3);
            grid->addWidget(m_lbHueTime, 9, 3);
            // Each change restarts the 50 ms, so while a slider is dragged quickly labels and
            // swatches are refreshed only when it pauses.
            m_hueLabelTimer = new QTimer(this);
            m_hueLabelTimer->setSingleShot(true);
            m_hueLabelTimer->setInterval(50);
            connect(m_hueLabelTimer, &QTimer::timeout, this, &ActionEditor::updateLabels);
            for (QSlider *s : {m_hueBright, m_hueMired})
                connect(s, &QSlider::valueChanged, m_hueLabelTimer, qOverload<>(&QTimer::start));
            connect(m_hueTime, &QSlider::valueChanged, this, &ActionEditor::updateLabels);
        }
        grid->setColumnStretch(5, 1);
        grid->setRowStretch(10, 1);
        m_pageByName.insert(info.name, p);
        m_pages->addTab(p, info.caption);
    }
    // updateLabels touches the sliders and labels of several command pages at once, so it can't
    // run before the loop has created them all.
    showCommandPage(QStringLiteral("TS_New"));
    updateLabels();
    addTab(page, QStringLiteral("Aktoren"));
}

// Shows one command page and hides the others; they are kept, so their settings survive a change
// of actuator. An empty name hides the whole control.
void ActionEditor::showCommandPage(const QString &name)
{
    for (int i = 0; i < m_pages->count(); ++i) {
        const bool me = m_pages->widget(i)->objectName() == name;
        m_pages->setTabVisible(i, me);
        if (me)
            m_pages->setCurrentIndex(i);
    }
    // Without any page the control would go on showing its last page's contents.
    m_pages->setVisible(!name.isEmpty());
    // m_prefix names the visible page for checkedCode and selectCommand. It stays empty when the
    // name isn't in the table, and checkedCode then returns -1.
    m_prefix.clear();
    for (const CommandPageInfo &p : Editor::CommandPages())
        if (p.name == name)
            m_prefix = p.prefix;
}

// Returns null for a code the page doesn't have, so callers with a code from a record must check
// the result.
QRadioButton *ActionEditor::radio(const QString &prefix, int code) const
{
    return m_radios.value(QStringLiteral("RB_") + prefix + QString::number(code));
}

int ActionEditor::checkedCode(const QString &prefix) const
{
    if (prefix.isEmpty())
        return -1;
    for (const CommandPageInfo &p : Editor::CommandPages())
        if (p.prefix == prefix)
            for (const CommandInfo &c : p.commands)
                if (QRadioButton *r = radio(prefix, c.code); r && r->isChecked())
                    return c.code;
    return -1;
}

// An unknown or disabled command leaves the present choice as it is. choiceChanged isn't called
// here.
void ActionEditor::selectCommand(const QString &prefix, int code)
{
    if (QRadioButton *r = radio(prefix, code); r && r->isEnabled())
        r->setChecked(true);
    updateHueControls();
}

// The pointer leads into the registry and is looked up anew on each call. Don't keep it across a
// change of the registry.
const TTreeDataAktor *ActionEditor::chosenActuator() const
{
    const int index = chosenActuatorIndex();
    if (index == 0)
        return nullptr;
    const ActuatorNode *n = Model::FindActuatorByIndex(m_cfg, index);
    return n && !n->data.isZone() ? &n->data : nullptr;
}

// 0 stands for no actuator, which includes a zone heading. An action's target uses the same index.
int ActionEditor::chosenActuatorIndex() const
{
    const int row = m_aktor->currentIndex();
    if (row < 0 || m_aktor->itemData(row, ZoneRole).toBool())
        return 0;
    return m_aktor->itemData(row, IndexRole).toInt();
}

// Refills the combo from the registry and restores the former choice by its index when the rule
// asks for it. Signals are blocked throughout, since clearing and refilling would otherwise run
// actuatorChosen on half-built lists; it is called by hand once the row is settled.
void ActionEditor::rebuildActuatorList(ListRule rule)
{
    const int keep = chosenActuatorIndex();
    const QSignalBlocker b(m_aktor);
    auto *model = static_cast<QStandardItemModel *>(m_aktor->model());
    model->clear();
    // The rows go in at once: one insertion for the list, not one per actuator.
    QList<QStandardItem *> rows;
    rows.reserve(m_cfg.actuators.totalCount());
    int zonePos = 0;
    auto addActuator = [&](const ActuatorNode &a) {
        if (a.data.Protocol == ActProto::IPCamera) // cameras take no commands
            return;
        auto *it = new QStandardItem(ActuatorDisplayName(a.data));
        it->setData(a.data.Index, IndexRole);
        it->setData(false, ZoneRole);
        it->setData(Model::ActuatorTypeText(a.data) + QStringLiteral(" - ") + Model::DeviceIdText(a.data), SecondLineRole);
        rows.append(it);
    };
    for (const auto &top : m_cfg.actuators.children()) {
        if (top->data.isZone()) {
            auto *it = new QStandardItem(ZoneDisplayName(top->data));
            it->setData(top->data.Index, IndexRole);
            it->setData(true, ZoneRole);
            // Colours repeat after 16 zones: the seventeenth gets colour 0 again.
            it->setData(zonePos++ % 16, ColourRole);
            rows.append(it);
            for (const auto &a : top->children())
                addActuator(*a);
        } else {
            addActuator(*top);
        }
    }
    model->invisibleRootItem()->appendRows(rows);
    // The combo may pick a row by itself when rows are inserted, so the choice is cleared before
    // the rule is applied.
    m_aktor->setCurrentIndex(-1);
    bool kept = false;
    if (rule == KeepChoice && keep)
        for (int i = 0; i < m_aktor->count() && !kept; ++i)
            if (m_aktor->itemData(i, IndexRole).toInt() == keep) {
                m_aktor->setCurrentIndex(i);
                actuatorChosen(i);
                kept = true;
            }
    if (!kept) {
        // A rebuilt list chooses its entry 1: the first zone's first actuator (a zone
        // there moves the choice on to the actuator below it).
        const int row = m_aktor->count() > 1 ? 1 : m_aktor->count() - 1;
        m_aktor->setCurrentIndex(row);
        // A leftover Up key would make actuatorChosen stay on the zone heading instead of moving
        // below it.
        m_upArrow = false;
        actuatorChosen(row);
    }
    if (m_aktor->count() > 0) {
        m_redBlink->stop();
        m_red->hide();
    }
}

// Chooses by registry index, as stored in an action. If the list has no such entry, for example a
// camera, the choice is cleared and the command page goes away with it.
void ActionEditor::chooseActuator(int index)
{
    for (int i = 0; i < m_aktor->count(); ++i)
        if (m_aktor->itemData(i, IndexRole).toInt() == index) {
            const QSignalBlocker b(m_aktor);
            m_aktor->setCurrentIndex(i);
            actuatorChosen(i);
            return;
        }
    const QSignalBlocker b(m_aktor);
    m_aktor->setCurrentIndex(-1);
    actuatorChosen(-1);
}

bool ActionEditor::eventFilter(QObject *o, QEvent *e)
{
    // Any other key resets the flag, so only an Up press directly before a change of choice
    // counts.
    if ((o == m_aktor || o == m_aktor->view()) && e->type() == QEvent::KeyPress)
        m_upArrow = static_cast<QKeyEvent *>(e)->key() == Qt::Key_Up;
    if (o == m_hueColor && e->type() == QEvent::MouseButtonRelease && m_hueColor->isEnabled()) {
        // A cancelled dialog returns an invalid colour and the old one is kept. The release event
        // is consumed either way.
        const QColor c = QColorDialog::getColor(bgr(qint32(m_hueColorValue)), this);
        if (c.isValid()) {
            m_hueColorValue = quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
            updateLabels();
        }
        return true;
    }
    return QTabWidget::eventFilter(o, e);
}

// Zone headings are normally passed over: choosing one moves to the actuator below it, or to no
// choice when another heading or the end follows. Arriving with the Up key stays on the heading.
// Otherwise going up from row 4 to a heading in row 3 would jump back to 4, and row 2 could never
// be reached.
void ActionEditor::actuatorChosen(int row)
{
    if (row >= 0 && m_aktor->itemData(row, ZoneRole).toBool()) {
        const bool skip = !m_upArrow;
        m_upArrow = false;
        if (skip) {
            int next = row + 1;
            // The row is corrected without another signal, since the rest of this method handles
            // the corrected row.
            const QSignalBlocker b(m_aktor);
            if (next < m_aktor->count() && !m_aktor->itemData(next, ZoneRole).toBool()) {
                m_aktor->setCurrentIndex(next);
                row = next;
            } else {
                m_aktor->setCurrentIndex(-1);
                row = -1;
            }
        }
    }
    m_upArrow = false;
    // The page and its commands are brought in line first, then the context is told of the choice.
    applyAvailability();
    choiceChanged();
}

// Matches the command page to the chosen actuator: page first, then captions and enabled states,
// then the checked command. The page has to come first because radio() and checkedCode() are used
// with the prefix it sets.
void ActionEditor::applyAvailability()
{
    const TTreeDataAktor *a = chosenActuator();
    if (!a) {
        // TS_New explains a registry without actuators; with actuators but no choice no
        // page is shown.
        bool anyActuator = false;
        for (int i = 0; i < m_aktor->count() && !anyActuator; ++i)
            anyActuator = !m_aktor->itemData(i, ZoneRole).toBool();
        showCommandPage(anyActuator ? QString() : QStringLiteral("TS_New"));
        return;
    }
    const CommandAvailability av = Editor::AvailabilityFor(*a);
    if (av.page.isEmpty()) {
        // A make without commands of its own shows no page (TS_New is for an empty registry).
        showCommandPage(QString());
        return;
    }
    showCommandPage(av.page);
    for (auto it = av.buttons.cbegin(); it != av.buttons.cend(); ++it)
        if (QRadioButton *r = radio(m_prefix, it.key())) {
            r->setText(Translate(it.value().caption)); // the captions follow the language
            r->setEnabled(it.value().enabled);
        }
    // The three level sliders share one state; at most one of them is on the visible page.
    for (QSlider *s : {m_dimFs, m_dimIt, m_dimIk})
        s->setEnabled(av.levelEnabled);
    if (m_somfySetup)
        m_somfySetup->setVisible(av.somfySetupVisible);
    // A forced command is tried before the check for a valid choice, so the fallback below applies
    // only if that left no enabled button checked.
    if (av.forceChoice >= 0)
        selectCommand(m_prefix, av.forceChoice);
    // Keep a valid choice: the first enabled command when none (or a disabled one) is checked.
    const int cur = checkedCode(m_prefix);
    // The test for a negative code comes first because radio() finds no button for it. The
    // fallback takes the first enabled command in the order of av.buttons.
    if (cur < 0 || !radio(m_prefix, cur)->isEnabled()) {
        for (auto it = av.buttons.cbegin(); it != av.buttons.cend(); ++it)
            if (it.value().enabled) {
                selectCommand(m_prefix, it.key());
                break;
            }
    }
    // The timer starts at 0 for each newly chosen actuator. loadAction must therefore set its
    // stored timer after choosing the actuator.
    m_fsDelay->setValue(0);
    updateHueControls();
}

// Enables only the controls that the checked Hue command uses. An actuator of switch type Pulse
// gets none of them, whatever the command.
void ActionEditor::updateHueControls()
{
    if (m_prefix != QLatin1String("Hue")) {
        return;
    }
    const TTreeDataAktor *a = chosenActuator();
    const HueControlState s = Editor::HueControlsFor(checkedCode(QStringLiteral("Hue")));
    const bool scene = a && a->SwitchType == ActSwitch::Pulse;
    m_hueBright->setEnabled(s.bright && !scene);
    m_hueMired->setEnabled(s.mired && !scene);
    m_hueColor->setEnabled(s.color && !scene);
    m_hueTime->setEnabled(s.time && !scene);
}

// Refreshes the texts and swatches of all command pages, visible or not, so it also serves after
// sliders were set with their signals blocked.
void ActionEditor::updateLabels()
{
    m_lbDimFs->setText(Editor::DimLevelLabel(m_dimFs->value()));
    m_lbFsDelay->setText(Model::Fs20TimerText(m_fsDelay->value()));
    m_lbDimIt->setText(Editor::DimLevelLabel(m_dimIt->value()));
    m_lbDimIk->setText(Editor::IkeaLevelLabel(m_dimIk->value()));
    // The slider runs against the shown value: position 80 reads "20%".
    m_lbSonos->setText(QString::number(100 - m_sonos->value()) + QLatin1Char('%'));
    m_lbHueBright->setText(Editor::HueBrightLabel(m_hueBright->value()));
    m_lbHueMired->setText(Editor::HueMiredLabel(m_hueMired->value()));
    m_lbHueTime->setText(Editor::HueTimeLabel(m_hueTime->value()));
    // Brightness is reversed as well: position 128 gives a grey of 126, position 0 the lightest,
    // 254.
    const int grey = 254 - m_hueBright->value();
    m_hueBrightSwatch->setStyleSheet(QStringLiteral("background:%1;").arg(QColor(grey, grey, grey).name()));
    // Maps the range 153 to 500, 347 steps, onto a saturation of 0 to 80; 250 gives 97 * 80 / 347
    // = 22 in whole numbers.
    const int sat = (m_hueMired->value() - 153) * 80 / 347;
    m_hueMiredSwatch->setStyleSheet(QStringLiteral("background:%1;").arg(QColor::fromHsv(180, sat, 254).name()));
    m_hueColor->setStyleSheet(QStringLiteral("background:%1;").arg(bgr(qint32(m_hueColorValue)).name()));
}

// Prefers the button's present text, which applyAvailability may have translated or changed for
// the chosen actuator. The default caption serves for commands without a button, and an unknown
// protocol gives an empty text.
QString ActionEditor::commandCaption(int protocol, int command) const
{
    const CommandPageInfo *p = Editor::CommandPageForProtocol(protocol);
    if (!p)
        return {};
    if (QRadioButton *r = radio(p->prefix, command))
        return r->text();
    return Editor::DefaultCommandCaption(protocol, command);
}

// ---- "Pausen - Wdh." -------------------------------------------------------------------

void ActionEditor::buildPausePage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS_Pause"));
    auto *grid = new QGridLayout(page);
    m_short = new QRadioButton(QStringLiteral("Präzise Pause (bis 25 s)"), page);
    m_short->setObjectName(QStringLiteral("RB_shortPause"));
    m_long = new QRadioButton(QStringLiteral("Langzeit Pause (bis 6 h)"), page);
    m_long->setObjectName(QStringLiteral("RB_longPause"));
    m_repeat = new QRadioButton(QStringLiteral("Szene wiederholen nach"), page);
    m_repeat->setObjectName(QStringLiteral("RB_Repeat"));
    m_short->setChecked(true);
    grid->addWidget(m_short, 0, 0, 1, 4);
    grid->addWidget(m_long, 1, 0, 1, 4);
    grid->addWidget(m_repeat, 2, 0, 1, 4);
    m_pause = bar(page, "TB_Pause", Qt::Horizontal, 1, 250, 10);
    m_pauseMin = label(page, "LB_PauseMin");
    m_pauseMax = label(page, "LB_PauseMax");
    m_pauseUnit = label(page, "LB_PauseUnit");
    m_pauseValue = label(page, "LB_PauseValue");
    QFont big = m_pauseValue->font();
    big.setPointSize(16);
    big.setBold(true);
    m_pauseValue->setFont(big);
    m_pauseNote = label(page, "LB_PauseNote", QStringLiteral("(Genauigkeit +/- 30 s)"));
    m_pauseWarn = label(page, "LB_PauseWarn", QStringLiteral("Ohne Abbruchbedingung wird endlos wiederholt!"));
    m_pauseWarn->setStyleSheet(QStringLiteral("color:#c00000;"));
    grid->addWidget(m_pauseMin, 3, 0);
    grid->addWidget(m_pause, 3, 1);
    grid->addWidget(m_pauseMax, 3, 2);
    grid->addWidget(m_pauseValue, 3, 3);
    grid->addWidget(m_pauseUnit, 3, 4);
    grid->addWidget(m_pauseNote, 4, 0, 1, 5);
    grid->addWidget(m_pauseWarn, 5, 0, 1, 5);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(6, 1);
    // toggled fires for the button that goes off as well as for the one that comes on; reacting to
    // the latter alone handles each change once.
    for (QRadioButton *r : {m_short, m_long, m_repeat})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                pauseKindChanged();
        });
    connect(m_pause, &QSlider::valueChanged, this, &ActionEditor::updatePauseLabels);
    // The first button was checked before the connections were made, so range and labels are set
    // up here by hand.
    pauseKindChanged();
    addTab(page, QStringLiteral("Pausen - Wdh."));
}

// The slider has two scales. A short pause counts tenths of a second, so 250 is 25 s; a long pause
// and a repeat count minutes, so 360 is 06:00. The number is kept when the scale changes, not the
// duration: 100 turns from 10 s into 1:40 h.
void ActionEditor::pauseKindChanged()
{
    const bool shortPause = m_short->isChecked();
    const int keep = m_pause->value();
    if (shortPause) {
        m_pause->setRange(1, 250);
        m_pause->setTickInterval(10);
        m_pauseMin->setText(QStringLiteral("0,1"));
        m_pauseMax->setText(QStringLiteral("25"));
        m_pauseUnit->setText(Translate(QStringLiteral("Sekunden")));
    } else {
        m_pause->setRange(1, 360);
        m_pause->setTickInterval(30);
        m_pauseMin->setText(QStringLiteral("00:01"));
        m_pauseMax->setText(QStringLiteral("06:00"));
        m_pauseUnit->setText(Translate(QStringLiteral("(h:m)")));
    }
    // A value beyond the new range is clamped: 300 minutes becomes 250 on the short scale and
    // stays 250 when switching back.
    m_pause->setValue(keep);
    m_pauseNote->setVisible(m_long->isChecked());
    m_pauseWarn->setVisible(m_repeat->isChecked());
    updatePauseLabels();
}

void ActionEditor::updatePauseLabels()
{
    // A repeat is labelled like a long pause because it uses the same minutes scale.
    m_pauseValue->setText(Editor::PauseValueLabel(m_short->isChecked() ? nkShortPause : nkLongPause, m_pause->value()));
}

// ---- "Marker" --------------------------------------------------------------------------

void ActionEditor::buildMarkerPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS_Marker"));
    auto *grid = new QGridLayout(page);
    m_marker = new QComboBox(page);
    m_marker->setObjectName(QStringLiteral("CB_Marker"));
    m_marker->setItemDelegate(new MarkerListDelegate(m_cfg, m_marker));
    m_marker->setMaxVisibleItems(16);
    auto *cfgBtn = new QPushButton(QStringLiteral("..."), page);
    cfgBtn->setObjectName(QStringLiteral("BT_ConfigMarker"));
    cfgBtn->setFixedWidth(30);
    grid->addWidget(m_marker, 0, 0, 1, 2);
    grid->addWidget(cfgBtn, 0, 2);
    m_mkOn = new QRadioButton(QStringLiteral("Einschalten"), page);
    m_mkOn->setObjectName(QStringLiteral("RB_MarkerOn"));
    m_mkOff = new QRadioButton(QStringLiteral("Ausschalten"), page);
    m_mkOff->setObjectName(QStringLiteral("RB_MarkerOff"));
    m_mkToggle = new QRadioButton(QStringLiteral("Toggeln"), page);
    m_mkToggle->setObjectName(QStringLiteral("RB_MarkerToggle"));
    m_mkOn->setChecked(true);
    grid->addWidget(m_mkOn, 1, 0);
    grid->addWidget(m_mkOff, 2, 0);
    grid->addWidget(m_mkToggle, 3, 0);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    connect(cfgBtn, &QPushButton::clicked, this, [this] { emit configureMarkerRequested(chosenMarker()); });
    connect(m_marker, &QComboBox::currentIndexChanged, this, [this] { choiceChanged(); });
    // clicked, unlike toggled, doesn't fire when loadAction checks a button. So the update button
    // is enabled here only by the user's own choice, and only with an action in focus.
    for (QRadioButton *r : {m_mkOn, m_mkOff, m_mkToggle})
        connect(r, &QRadioButton::clicked, this, [this] {
            if (SceneNode *f = m_ctx.focusedNode(); f && !Editor::IsTriggerNode(f))
                m_update->setEnabled(true);
        });
    addTab(page, QStringLiteral("Marker"));
}

// Renews the texts after marker names have changed and keeps the chosen row. With the full number
// of rows present, only the texts are replaced, so the list isn't emptied. Signals are blocked, so
// the context hears nothing of the rebuild.
void ActionEditor::rebuildMarkerList()
{
    const int keep = std::max(0, m_marker->currentIndex());
    const QSignalBlocker b(m_marker);
    if (m_marker->count() != kMarkerCount) {
        m_marker->clear();
        for (int i = 0; i < kMarkerCount; ++i)
            m_marker->addItem(Model::MarkerListEntryText(m_cfg, i));
    } else {
        for (int i = 0; i < kMarkerCount; ++i)
            m_marker->setItemText(i, Model::MarkerListEntryText(m_cfg, i));
    }
    m_marker->setCurrentIndex(keep);
}

// No choice counts as marker 0, so callers always get a usable number.
int ActionEditor::chosenMarker() const
{
    return std::max(0, m_marker->currentIndex());
}

void ActionEditor::setChosenMarker(int marker)
{
    m_marker->setCurrentIndex(std::clamp(marker, 0, kMarkerCount - 1));
}

// ---- values ----------------------------------------------------------------------------

ActionPageValues ActionEditor::values() const
{
    // Reads the controls of all tabs, shown or not; page tells which part counts. command is -1
    // when no command is checked on the visible page.
    ActionPageValues v;
    v.page = currentIndex();
    v.actuatorIndex = chosenActuatorIndex();
    v.command = checkedCode(m_prefix);
    v.setTimer = m_setTimer->isChecked();
    v.fsLevel = m_dimFs->value();
    v.fsTimer = m_fsDelay->value();
    v.itLevel = m_dimIt->value();
    v.ikLevel = m_dimIk->value();
    v.graduell = m_graduell->isChecked();
    v.sonosPos = m_sonos->value();
    v.hueBrightPos = m_hueBright->value();
    v.hueMired = m_hueMired->value();
    v.hueTimePos = m_hueTime->value();
    v.hueColor = qint32(m_hueColorValue);
    // The last of the three buttons needs no test, since one of them is always checked.
    v.pauseKind = m_short->isChecked() ? nkShortPause : m_long->isChecked() ? nkLongPause : nkRepeatScene;
    v.pausePos = m_pause->value();
    v.marker = chosenMarker();
    // 1 is on, 2 off and 3 toggle; loadAction translates the same numbers back.
    v.markerCommand = m_mkOn->isChecked() ? 1 : m_mkOff->isChecked() ? 2 : 3;
    return v;
}

// Sets the controls from an action record and opens the matching tab. If the target no longer
// exists or is a zone, the actuator choice is still attempted but the command settings are left
// alone.
void ActionEditor::loadAction(const TTreeData &d)
{
    const ActuatorNode *an = d.kind == nkActuatorCommand ? Model::FindActuatorByIndex(m_cfg, d.target) : nullptr;
    const TTreeDataAktor *a = an && !an->data.isZone() ? &an->data : nullptr;
    // Starting from the present control values means that whatever LoadActionValues leaves unset
    // goes back into the controls unchanged.
    ActionPageValues v = values();
    Editor::LoadActionValues(d, a, v);
    switch (d.kind) {
    case nkActuatorCommand: {
        setCurrentIndex(PageActuators);
        // Must come before the command and the sliders: choosing an actuator switches the page and
        // its prefix, may check another command and sets the timer to 0.
        chooseActuator(d.target);
        if (a) {
            if (v.command >= 0)
                selectCommand(m_prefix, v.command);
            {
                // Without the blockers each of these sliders would check its own level command and
                // replace the one just loaded. The timer slider is left out because its slot only
                // updates labels; the call to updateLabels below makes up for the blocked signals.
                const QSignalBlocker b1(m_dimFs), b2(m_dimIt), b3(m_dimIk), b4(m_sonos);
                m_fsDelay->setValue(v.fsTimer);
                m_dimFs->setValue(v.fsLevel);
                m_dimIt->setValue(v.itLevel);
                m_dimIk->setValue(v.ikLevel);
                m_sonos->setValue(v.sonosPos);
            }
            m_graduell->setChecked(v.graduell);
            // The Hue sliders need no blockers: their slots refresh labels and don't choose a
            // command.
            if (a->Protocol == ActProto::Hue) {
                m_hueBright->setValue(v.hueBrightPos);
                m_hueMired->setValue(v.hueMired);
                m_hueTime->setValue(v.hueTimePos);
                m_hueColorValue = quint32(v.hueColor);
                updateHueControls();
            }
            updateLabels();
            const int col = a->Protocol == ActProto::AlexaBell ? 2 : 1;
            QString status = Model::ActuatorColumnText(m_cfg, *an, col);
            if (const ActuatorNode *zone = Model::ZoneOf(*an))
                status += QStringLiteral(" - ") + ZoneDisplayName(zone->data);
            emit statusText(status);
        }
        break;
    }
    case nkShortPause:
    case nkLongPause:
    case nkRepeatScene:
        setCurrentIndex(PagePause);
        (d.kind == nkShortPause ? m_short : d.kind == nkLongPause ? m_long : m_repeat)->setChecked(true);
        // Checking a button that is already checked sends no signal, so the range is set here
        // explicitly. It has to precede the value: a long pause of 300 would be cut to 250 on the
        // short scale.
        pauseKindChanged();
        m_pause->setValue(v.pausePos);
        break;
    case nkMarkerCommand:
        setCurrentIndex(PageMarker);
        (v.markerCommand == 2 ? m_mkOff : v.markerCommand == 3 ? m_mkToggle : m_mkOn)->setChecked(true);
        setChosenMarker(v.marker);
        break;
    default:
        break;
    }
    // An action is now loaded, so it can be rewritten, whatever its kind.
    m_update->setEnabled(true);
}

// Brings the editor back to its starting state for a new configuration. The lists are rebuilt
// first because the last step depends on whether any actuator is left: only an empty list starts
// the blinking hint.
void ActionEditor::resetForNew()
{
    rebuildActuatorList();
    showCommandPage(QStringLiteral("TS_New"));
    setCurrentIndex(PageActuators);
    rebuildMarkerList();
    setChosenMarker(0);
    if (m_aktor->count() == 0)
        m_redBlink->start();
}

// ---- commands --------------------------------------------------------------------------

void ActionEditor::bt_addActionClick()
{
    using Ctx = EditingContext;
    // Read before the tree is touched, since inserting and focusing a node could load other values
    // into the controls.
    const ActionPageValues v = values();
    const TTreeDataAktor *a = chosenActuator();
    // Only the actuator page needs a target chosen by the user. This is checked before the undo
    // point, so a refused click leaves none behind.
    if (v.page == PageActuators && !a) {
        ShowMessageBox(QStringLiteral("Bitte wählen Sie einen Aktor!"));
        return;
    }
    m_ctx.SaveUndoPoint();
    SceneNode *r = m_ctx.firstSelected();
    // With a single scene in the tree there is no doubt about the target, so it is used without a
    // selection.
    if (!r && m_cfg.scenes.childCount() == 1)
        r = m_cfg.scenes.child(0);
    if (!r) {
        ShowMessageBox(QStringLiteral("Bitte markieren Sie ein Szene!"));
        return;
    }
    const Ctx::EditMode mode = m_ctx.editMode();
    // Focusing the new node would otherwise load its blank record and overwrite the user's
    // settings. Suppression lasts until the record has been filled.
    Ctx::SuppressLoad quiet(m_ctx);
    if (mode != Ctx::EditMode::UpdatingAction) {
        if (r->childCount() >= kMaxActionsPerTrigger)
            return;
        SceneNode *n = nullptr;
        // With a trigger selected the action goes to the end of its children. With an action
        // selected it goes right behind that one: index 2 puts the new node at 3 under the same
        // parent.
        if (Editor::IsTriggerNode(r))
            n = m_ctx.treeOps().insert(r, r->childCount(), Model::NewActionNode(nkActuatorCommand));
        else
            n = m_ctx.treeOps().insert(r->parent(), r->indexInParent() + 1, Model::NewActionNode(nkActuatorCommand));
        m_ctx.showNode(n, Ctx::CollapseOthers | Ctx::ExpandParent | Ctx::Focus | Ctx::ScrollTo);
    }
    // "Aktualisieren" rewrites the focused action (see the trigger editor).
    SceneNode *focused = m_ctx.focusedNode();
    // An update writes into the focused action even if other nodes are selected; an insertion uses
    // the first selected node, which showNode has just brought into focus.
    SceneNode *n = mode == Ctx::EditMode::UpdatingAction && focused && !Editor::IsTriggerNode(focused)
                       ? focused
                       : m_ctx.firstSelected();
    if (!n || Editor::IsTriggerNode(n))
        return;
    m_ctx.showNode(n, Ctx::ExpandParent);
    // The actuator is handed over only on its own page, so a pause or marker action doesn't pick
    // up the one still chosen there.
    Editor::FillActionRecord(n->data, v, v.page == PageActuators ? a : nullptr);
    m_ctx.treeOps().changed(n);
    // Loading is allowed again before the finished record is shown, so the editors display what
    // was actually stored.
    quiet.release();
    m_ctx.loadIntoEditors(n);
    m_cfg.MarkChanged();
    m_ctx.resetEditMode();
}

// Rewrites the focused action by running bt_addActionClick in update mode, which skips the
// insertion. The mode has to be set before that call, because it is the only difference the method
// sees.
void ActionEditor::bt_updateActionClick()
{
    if (!m_ctx.focusedNode())
        return;
    m_ctx.setEditMode(EditingContext::EditMode::UpdatingAction);
    m_ctx.endDescriptionEdit();
    if (Base::AskOkCancel(QStringLiteral("Möchten Sie wirklich aktualisieren?"))) {
        bt_addActionClick();
    } else {
        m_ctx.resetEditMode();
        // On cancel the controls go back to the stored record and the user's changes in them are
        // dropped.
        if (SceneNode *f = m_ctx.focusedNode(); f && !Editor::IsTriggerNode(f))
            loadAction(f->data);
    }
    // bt_addActionClick can return early without resetting the mode. Left in update mode, a later
    // click on "Hinzufügen" would overwrite the focused action instead of adding one.
    m_ctx.resetEditMode();
}

// Sends the command as set in the controls without storing anything in the tree. Nothing is sent
// without a chosen actuator or when the encoder yields an empty text.
void ActionEditor::bt_sendDirectClick()
{
    const TTreeDataAktor *a = chosenActuator();
    if (!a)
        return;
    const QString text = Editor::TestCommandText(*a, values(), Actuators::LoadEncoderContext(IniFile::harbix(), m_ctx.selectedHost()));
    if (!text.isEmpty())
        m_ctx.sendControl(text);
}

// The actuator may be none or of another make by the time of the click, so the protocol is checked
// before a teach command is built.
void ActionEditor::teachGiraScene(int scene)
{
    const TTreeDataAktor *a = chosenActuator();
    if (!a || a->Protocol != ActProto::Gira)
        return;
    m_ctx.sendControl(Editor::GiraSceneTeachCommand(*a, scene));
}

// The list is rebuilt after the manager returns, since the registry may have changed. If it is
// still empty, the hint stays off, as the blinking was stopped here.
void ActionEditor::BT_CreateAktorClick()
{
    m_redBlink->stop();
    m_red->hide();
    m_ctx.openActuatorManager(0);
    rebuildActuatorList();
}
