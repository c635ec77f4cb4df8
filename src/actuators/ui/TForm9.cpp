/*
 * Runs the actuator manager: a tree over the registry, a tab page per kind of actuator, and the
 * menus and buttons that change the registry. open() saves a snapshot, waits in exec(), and then
 * either reports the result or restores the snapshot, depending on m_accept. Focusing an actuator
 * fills its page through writePage(); adding or updating goes the other way, from readPage() into
 * the registry. Tree indexes refer to nodes, so steps that remove or replace nodes are bracketed
 * by the model's beginReset() and endReset(). Received radio codes and network search answers come
 * in through the event channel and fill the same page controls.
 */
#include "actuators/ui/TForm9.h"

#include "actuators/CommandEncoding.h"
#include "actuators/ui/ActuatorTreeModel.h"
#include "base/AppPaths.h"
#include "base/Cp1252.h"
#include "base/CredentialStore.h"
#include "base/HexText.h"
#include "base/IniFile.h"
#include "base/Messages.h"
#include "base/Translate.h"
#include "link/GatewayTarget.h"
#include "link/LinkLog.h"
#include "link/EventChannel.h"
#include "link/GatewayClient.h"
#include "link/WhoAmI.h"
#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "model/ModelTexts.h"
#include "model/ZoneFile.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QStyle>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

namespace {

const QString kConfig = QStringLiteral("Config");
constexpr int kDesignWidth = 780;
constexpr int kDesignHeight = 660;
// Item data of the manual entry in the address lists. The found devices carry the last number of
// their address there, and 256 lies above the highest value such a part can have, 255.
constexpr int kManualEntry = 256;

// Column 0 remembers that it is being edited (no " [Index]" then); the "Typ" cell of
// IR, 433 and 868 actuators offers their three protocols as a list.
class ActuatorDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Opens a protocol list for column 2 of the actuators that offer one, and the standard editor
    // elsewhere. The node comes from the index's internal pointer.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        auto *n = static_cast<ActuatorNode *>(index.internalPointer());
        if (index.column() == 2 && n && OffersProtocolList(n->data)) {
            auto *c = new QComboBox(parent);
            c->setObjectName(QStringLiteral("CB_CellProtocol"));
            c->addItems({Translate(QStringLiteral("Infrarot")), QStringLiteral("433 MHz"), QStringLiteral("868 MHz")});
            // The choice itself sets the protocol.
            auto *self = const_cast<ActuatorDelegate *>(this);
            // activated also fires when the user picks the entry already shown, so a choice closes
            // the list in either case. The signals are not const while this method is, hence the
            // cast pointer.
            QObject::connect(c, &QComboBox::activated, self, [self, c] {
                emit self->commitData(c);
                emit self->closeEditor(c);
            });
            return c;
        }
        // Set before the editor exists, so the model can leave the index number out of the text to
        // be edited. destroyEditor() takes the flag back.
        if (index.column() == 0 && n)
            n->data.Editing = true;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *c = qobject_cast<QComboBox *>(editor)) {
            auto *n = static_cast<ActuatorNode *>(index.internalPointer());
            // Row 1 is 433 MHz, row 2 is 868 MHz, and any other protocol shows row 0, infrared.
            // The rows must keep the order in which createEditor() added them.
            c->setCurrentIndex(n->data.Protocol == ActProto::Rf433 ? 1 : n->data.Protocol == ActProto::Rf868 ? 2 : 0);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *c = qobject_cast<QComboBox *>(editor)) {
            // The model receives the row number and not the text, so the translated name of the
            // first entry does not matter.
            model->setData(index, c->currentIndex());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call fills the palette from the view; the yellow colours must come after it or
        // they would be overwritten.
        QStyledItemDelegate::initStyleOption(option, index);
        // The row "Aktualisieren" is about to overwrite shows yellow selection colours.
        if (index.data(ActuatorTreeModel::UpdateRowRole).toBool()) {
            option->palette.setColor(QPalette::Highlight, QColor(255, 255, 160));
            option->palette.setColor(QPalette::HighlightedText, Qt::black);
        }
    }

public:
    // Runs whenever an editor goes away, after a commit as well as after a cancel. It climbs from
    // the edited node to the root and clears the flag on all nodes below it. An invalid index has
    // a null internal pointer, and then just the editor is removed.
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        // A cancelled edit clears every editing flag.
        if (auto *n = static_cast<ActuatorNode *>(index.internalPointer())) {
            ActuatorNode *root = n;
            while (root->parent())
                root = root->parent();
            root->forEachDescendant([](ActuatorNode &x) {
                x.data.Editing = false;
                return true;
            });
        }
        QStyledItemDelegate::destroyEditor(editor, index);
    }
};

// The device name has its own role, so the display text of an entry stays the plain address that
// the lists are searched and compared by.
constexpr int kDeviceNameRole = Qt::UserRole + 7;

// Entries of the bridge and player lists: the address, a blank and the device's name in
// silver.
class AddressEntryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base class draws the address, then the name is drawn behind it. If the address and a
        // blank take 90 pixels, the name starts 94 pixels from the left edge of the row.
        QStyledItemDelegate::paint(painter, option, index);
        const QString name = index.data(kDeviceNameRole).toString();
        if (name.isEmpty())
            return;
        const QString text = index.data(Qt::DisplayRole).toString() + QLatin1Char(' ');
        QRect r = option.rect.adjusted(option.fontMetrics.horizontalAdvance(text) + 4, 0, 0, 0);
        painter->save();
        painter->setPen(QColor(192, 192, 192));
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, name);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        const QString name = index.data(kDeviceNameRole).toString();
        // Adds the room for the name to the hint. refreshLanList() depends on this when it sizes
        // the drop-down, because the base class knows just the address.
        if (!name.isEmpty())
            s.rwidth() += option.fontMetrics.horizontalAdvance(QLatin1Char(' ') + name) + 8;
        return s;
    }
};

QLabel *label(const QString &german, QWidget *parent)
{
    auto *l = new QLabel(german, parent);
    return l;
}

// Both ends are included, so the index is the number minus from: with 1 to 16, index 0 stands for
// "1" and index 15 for "16".
QComboBox *numberList(const char *name, int from, int to, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    for (int i = from; i <= to; ++i)
        c->addItem(QString::number(i));
    return c;
}

QLineEdit *edit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QCheckBox *check(const char *name, const QString &german, QWidget *parent)
{
    auto *c = new QCheckBox(german, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QPushButton *button(const char *name, const QString &german, QWidget *parent)
{
    auto *b = new QPushButton(german, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The green dot that tells of a received code. It starts hidden; blinkReceived() finds it again by
// its object name, so the names used in the pages and there must agree.
QLabel *receivedMark(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFixedSize(12, 12);
    l->setStyleSheet(QStringLiteral("background: #2ecc40; border-radius: 6px;"));
    l->hide();
    return l;
}

// Upper-case hex with a limit, through a validator.
void hexField(QLineEdit *e, int maxLength, bool allowZero)
{
    // The length limit also holds for texts set by the program, whereas the validator judges
    // typing. Without allowZero the digit 0 cannot be typed at any place: a limit of 6 gives the
    // pattern [1-9A-Fa-f]{0,6}, which rejects "10A".
    e->setMaxLength(maxLength);
    const QString cls = allowZero ? QStringLiteral("[0-9A-Fa-f]") : QStringLiteral("[1-9A-Fa-f]");
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(cls + QStringLiteral("{0,%1}").arg(maxLength)), e));
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
        // textEdited is not emitted by setText(), so this does not call itself. setText() moves
        // the cursor to the end, therefore its position is restored for typing in the middle of
        // the text.
        if (t != t.toUpper()) {
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        }
    });
}

void setComboIndex(QComboBox *c, int i)
{
    // Selects a row without telling the connected handlers. An index outside the list clears the
    // selection: 16 in a list of 16 entries becomes -1.
    const QSignalBlocker b(c);
    c->setCurrentIndex(i >= 0 && i < c->count() ? i : -1);
}

// Gives 0 for a missing list, but -1 for a list without a selection; callers that need a valid row
// raise the latter to 0 themselves.
int comboIndex(const QComboBox *c)
{
    return c ? c->currentIndex() : 0;
}

// Pre-order position of a node, for sorting selections into tree order.
void treeOrder(const ActuatorNode &root, QHash<const ActuatorNode *, int> &pos)
{
    // Numbers the nodes from 0 in the order the walk meets them, so selectedNodes() can compare
    // two nodes by plain numbers.
    int i = 0;
    root.forEachDescendant([&](const ActuatorNode &n) {
        pos.insert(&n, i++);
        return true;
    });
}

} // namespace

// Builds the window from top to bottom. The order matters: the menu bar is looked up right after
// buildMenus(), the pages need the tree's window layout, and resetControls() touches controls of
// all pages and must come after them. The timers are made last and share the progress bar and the
// tree built before.
TForm9::TForm9(Configuration &cfg, QWidget *parent) : QDialog(parent), m_cfg(cfg)
{
    setObjectName(QStringLiteral("TForm9"));
    setWindowTitle(QStringLiteral("Aktorenverwaltung"));
    setModal(true);
    m_http = Actuators::DefaultLanHttp();
    m_random = [](quint32 bound) { return QRandomGenerator::global()->bounded(bound); };
    m_snapshotFolder = AppPaths::settingsFolder();

    auto *v = new QVBoxLayout(this);
    buildMenus();
    v->setMenuBar(findChild<QMenuBar *>(QStringLiteral("MM_Main")));
    buildTree();
    v->addWidget(m_tree, 3);
    buildPages();
    v->addWidget(m_pages, 2);
    buildButtons();
    resetControls();

    m_progressTimer = new QTimer(this);
    // Lets the teach-in bar run down by one step per tick from 100 to 0. teachIn() sets the
    // interval, so 300 ms per tick would give a bar of 30 seconds.
    connect(m_progressTimer, &QTimer::timeout, this, [this] {
        m_progress->setValue(m_progress->value() - 1);
        if (m_progress->value() <= 0) {
            m_progressTimer->stop();
            m_progress->hide();
        }
    });
    m_toggleTimer = new QTimer(this);
    m_toggleTimer->setInterval(100);
    connect(m_toggleTimer, &QTimer::timeout, this, [this] {
        ++m_toggleTicks;
        // The timer ticks every 100 ms and stops after 100 ticks. The condition holds at ticks 1,
        // 11, 21 and so on up to 91, which makes ten toggles one second apart.
        if (m_toggleTicks % 10 == 1) {
            // The focused node is read anew for each toggle instead of being stored, so no pointer
            // is held across the ten seconds.
            ActuatorNode *n = focusedNode();
            if (n && m_hooks.toggleOnce)
                m_hooks.toggleOnce(n->data.Index);
            else if (n) {
                // Without a hook the toggle command is encoded here from the actuator's own record
                // and the current settings. An empty text means there is nothing to send, and the
                // countdown goes on.
                const QString text = EncodeActuator(n->data, Actuators::LoadEncoderContext(IniFile::harbix(), selectedGatewayHost()))
                                         .at(Slot::Toggle);
                if (!text.isEmpty())
                    sendToGateway(QStringLiteral("cmd=") + text);
            }
        }
        m_progress->setValue(100 - m_toggleTicks);
        if (m_toggleTicks >= 100) {
            m_toggleTimer->stop();
            m_progress->hide();
        }
    });
    m_scrollBarTimer = new QTimer(this);
    m_scrollBarTimer->setSingleShot(true);
    m_scrollBarTimer->setInterval(200);
    // Gives the scroll bars back once resizing has paused. resizeEvent() restarts this single-shot
    // timer, so it fires 200 ms after the last size change.
    connect(m_scrollBarTimer, &QTimer::timeout, this, [this] {
        m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    });
    m_blinkTimer = new QTimer(this);
    m_blinkTimer->setInterval(400);
    // Switches the dot shown by blinkReceived() off, on, off, on and off again, then stops after
    // five ticks of 400 ms. isVisible() is also false while the page of the dot is closed, so the
    // final hide() is needed to end in a known state.
    connect(m_blinkTimer, &QTimer::timeout, this, [this] {
        if (!m_blinkLabel)
            return;
        m_blinkLabel->setVisible(!m_blinkLabel->isVisible());
        if (++m_blinkCount >= 5) {
            m_blinkTimer->stop();
            m_blinkLabel->hide();
        }
    });
}

TForm9::~TForm9() = default;

void TForm9::setHooks(Hooks hooks)
{
    m_hooks = std::move(hooks);
}

void TForm9::setEventChannel(EventChannel *channel)
{
    // Drops the connections of the former channel first, otherwise its codes and answers would
    // still arrive beside those of the new one. Passing null just detaches the window.
    if (m_channel)
        disconnect(m_channel, nullptr, this, nullptr);
    m_channel = channel;
    if (!channel)
        return;
    connect(channel, &EventChannel::senderCode, this, &TForm9::handleSenderCode);
    connect(channel, &EventChannel::datagramReceived, this,
            [this](const QHostAddress &sender, const QString &text) {
                bool ok = false;
                // A sender on a dual-stack socket may show up as an IPv4-mapped IPv6 address. It
                // is turned into the dotted IPv4 form used in the lists; senders without such a
                // form are ignored.
                const QHostAddress v4(sender.toIPv4Address(&ok));
                if (ok)
                    handleSearchAnswer(v4.toString(), text);
            });
}

// ---------------------------------------------------------------- the gateway link

bool TForm9::sendToGateway(const QString &text)
{
    return SendControl(Link::CurrentGatewayTarget(), text);
}

bool TForm9::sendToGatewayQuietly(const QString &text)
{
    // The silent way to the gateway, returning false where sendToGateway() goes through
    // SendControl(). With no gateway selected, or with one reached through the cloud, nothing is
    // sent.
    const GatewayTarget target = Link::CurrentGatewayTarget();
    if (!target.selected() || target.isCloud())
        return false;
    LinkLog::append(text);
    // The text is cut to MaxCommandLength before it is converted to the gateway's code page. The
    // log above has the uncut text.
    const HttpAnswer a = Link::PerformHttpOnWorker(Link::ControlRequest(target.hostWithPort(), Cp1252::fromUnicode(text.left(MaxCommandLength)),
                                                            target.access, GatewayTimeouts::command()));
    return a.deliveredToGateway();
}

bool TForm9::requireGateway()
{
    return RequireDevice();
}

QString TForm9::selectedGatewayHost() const
{
    return Link::CurrentGatewayTarget().host();
}

// ---------------------------------------------------------------- building

void TForm9::buildTree()
{
    // The tree works directly on the registry in m_cfg. The delegate belongs to the tree, the
    // model to the window.
    m_model = new ActuatorTreeModel(m_cfg, this);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("VST"));
    m_tree->setModel(m_model);
    m_tree->setItemDelegate(new ActuatorDelegate(m_tree));
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setAlternatingRowColors(true);
    m_tree->setUniformRowHeights(false);
    m_tree->setDragEnabled(true);
    m_tree->setAcceptDrops(true);
    m_tree->setDropIndicatorShown(true);
    m_tree->setDragDropMode(QAbstractItemView::DragDrop);
    m_tree->setDefaultDropAction(Qt::MoveAction);
    // Editing starts with the platform's edit key or a click on a row that is already selected.
    // The list and code cells that open on the first click are handled in eventFilter().
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->header()->setSectionsMovable(true);
    m_tree->header()->setSectionsClickable(true);
    m_tree->header()->setSortIndicatorShown(true);
    m_tree->header()->setStretchLastSection(false);
    // Key presses go to the tree itself but mouse presses to its viewport, so the filter is needed
    // on both.
    m_tree->installEventFilter(this);
    m_tree->viewport()->installEventFilter(this);
    connect(m_tree->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The header has already turned its sort arrow when this signal arrives, so the order read
        // here is the new one.
        const Qt::SortOrder order = m_tree->header()->sortIndicatorOrder();
        const ActuatorNode *focused = focusedNode();
        m_model->sort(section, order);
        m_tree->expandAll();
        if (focused)
            focusNode(focused); // nodes keep their addresses when sorted
        // Sorting rearranges the registry and not just the view, so it counts as a change.
        markTreeChanged();
    });
    connect(m_tree->header(), &QHeaderView::sectionResized, this, [this](int section, int, int) {
        // Only a column the user drags changes the stored ratios.
        if (!isVisible() || !(QGuiApplication::mouseButtons() & Qt::LeftButton))
            return;
        int total = 0;
        for (int c = 0; c < ActuatorTreeModel::ColumnCount; ++c)
            total += m_tree->columnWidth(c);
        // Space left over at the right edge goes to column 7, unless that is the one being
        // dragged. In a viewport of 780 pixels with columns totalling 750, column 7 grows by 30.
        const int rest = m_tree->viewport()->width() - total;
        if (rest > 0 && section != 7) {
            // Widening column 7 would send the same signal and run this handler again.
            const QSignalBlocker b(m_tree->header());
            m_tree->setColumnWidth(7, m_tree->columnWidth(7) + rest);
        }
        takeColumnRatios();
    });
    connect(m_tree->header(), &QHeaderView::sectionHandleDoubleClicked, this, [this](int section) {
        ActuatorNode *n = focusedNode();
        if (!n)
            return;
        // Fits the column to the text of the focused row and not to the longest text. The column
        // is widened but not narrowed: a text of 100 pixels asks for 170 in column 0 and for 120
        // elsewhere.
        const int w = m_tree->fontMetrics().horizontalAdvance(m_model->data(m_model->indexOf(n, section)).toString())
            + (section == 0 ? 70 : 20);
        if (m_tree->columnWidth(section) < w)
            m_tree->setColumnWidth(section, w);
    });
    // The current row and the selection are followed separately. A new current row fills the page,
    // while a changed selection just affects which menu entries and buttons are usable.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { onFocusChanged(); });
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateMenuState(); });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Must be set before the menu opens. The menu's aboutToShow handler would otherwise treat
        // it as opened from the menu bar and bring back the entries hidden here.
        m_menuFromTree = true;
        updateMenuState(false);
        menuBarOnlyItems(false);
        m_menu->popup(m_tree->viewport()->mapToGlobal(pos));
    });
    connect(m_model, &ActuatorTreeModel::cellCommitted, this, &TForm9::onCellCommitted);
    connect(m_model, &ActuatorTreeModel::protocolChosen, this, [this](ActuatorNode *) { markTreeChanged(); });
    connect(m_model, &ActuatorTreeModel::moveRequested, this, &TForm9::moveNode);
    connect(m_tree->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // Scrolling hides the list over the "Typ" cell.
        if (auto *c = m_tree->findChild<QComboBox *>(QStringLiteral("CB_CellProtocol")))
            c->hide();
    });
}

QComboBox *TForm9::markerList(const char *name)
{
    auto *c = new QComboBox;
    c->setObjectName(QString::fromLatin1(name));
    // fillMarkerLists() recognises the marker lists by this property. No parent is given, since
    // the page's layout adopts the list when it is added. Row 0 is "no marker".
    c->setProperty("hxMarkerList", true);
    c->addItem(QStringLiteral("-/-"));
    return c;
}

QComboBox *TForm9::typeList(const char *name, int page)
{
    auto *c = new QComboBox;
    c->setObjectName(QString::fromLatin1(name));
    // The row number is what readPage() delivers as typeIndex, so the entries must be in the order
    // that the page conversion expects.
    c->addItems(Actuators::TypeListEntries(page));
    return c;
}

QWidget *TForm9::brandsGroup(const char *name, const QStringList &brands)
{
    auto *g = new QGroupBox(QStringLiteral("Kompatible Marken"));
    auto *l = new QVBoxLayout(g);
    for (const QString &b : brands) {
        auto *lb = new QLabel(b, g);
        // Brand names are not to be translated.
        lb->setProperty("hxNoTranslate", true);
        l->addWidget(lb);
    }
    auto *help = button(name, QStringLiteral("?"), g);
    help->setProperty("hxNoTranslate", true);
    connect(help, &QPushButton::clicked, this, [this] {
        Base::ShowTranslatedMessage(Actuators::CompatibleBrandsNote(m_hooks.supportMail));
    });
    l->addWidget(help);
    return g;
}

QWidget *TForm9::buildTrustPage()
{
    auto *w = new QWidget;
    auto *g = new QGridLayout(w);
    m_itHouse = new QComboBox(w);
    m_itHouse->setObjectName(QStringLiteral("CB_ITHouse"));
    // Rows 0 to 15 are the house codes A to P, and the entry added after the loop gets row 16.
    // That number is tested in several places as "manual", so no entry may be inserted before it.
    for (char c = 'A'; c <= 'P'; ++c)
        m_itHouse->addItem(QString(QLatin1Char(c)));
    m_itHouse->addItem(Translate(QStringLiteral("Manuell")));
    m_itChannel = numberList("CB_ITChannel", 1, 16, w);
    m_itId = edit("ED_ITId", w);
    hexField(m_itId, 8, true);
    m_itSwitches = check("CB_ITSwitches", QStringLiteral("Aktor besitzt Schalter zum Einstellen der Adresse"), w);
    m_itExtraLong = check("CB_ITExtraLong", QStringLiteral("Extra lange senden"), w);
    m_itType = typeList("CB_ITType", ManagerPage::Trust);
    m_itMarker = markerList("CB_ITMarker");
    g->addWidget(label(QStringLiteral("Hauscode:"), w), 0, 0);
    g->addWidget(m_itHouse, 0, 1);
    g->addWidget(label(QStringLiteral("Kanal:"), w), 1, 0);
    g->addWidget(m_itChannel, 1, 1);
    g->addWidget(label(QStringLiteral("Hex Format:"), w), 2, 0);
    g->addWidget(m_itId, 2, 1);
    g->addWidget(receivedMark("SH_ITReceived", w), 2, 2);
    g->addWidget(m_itSwitches, 3, 0, 1, 3);
    g->addWidget(m_itExtraLong, 4, 0, 1, 3);
    g->addWidget(label(QStringLiteral("Typ:"), w), 5, 0);
    g->addWidget(m_itType, 5, 1);
    g->addWidget(label(QStringLiteral("Marker:"), w), 6, 0);
    g->addWidget(m_itMarker, 6, 1);
    g->addWidget(brandsGroup("BT_ITHelp", {QStringLiteral("Trust"), QStringLiteral("intertechno"), QStringLiteral("ELRO"),
                                            QStringLiteral("Homeeasy"), QStringLiteral("Chacon"), QStringLiteral("Nexa"),
                                            QStringLiteral("Smartwares")}),
                 0, 3, 7, 1);
    connect(m_itHouse, &QComboBox::activated, this, [this] { trustListsChanged(); });
    connect(m_itChannel, &QComboBox::activated, this, [this] {
        // Picking a channel while the house code is manual or empty switches to house code A,
        // since a channel means something only together with a house code.
        if (m_itHouse->currentIndex() == 16 || m_itHouse->currentIndex() < 0)
            setComboIndex(m_itHouse, 0);
        trustListsChanged();
    });
    connect(m_itSwitches, &QCheckBox::clicked, this, [this] { trustListsChanged(); });
    // textEdited reports typing and not setText(), so the ID computed by trustListsChanged() does
    // not clear the lists it came from.
    connect(m_itId, &QLineEdit::textEdited, this, [this] { trustIdEdited(); });
    return w;
}

void TForm9::trustListsChanged()
{
    // Keeps the lists and the ID field consistent. With a house code the ID is computed from the
    // lists and locked; with "Manuell" it is the other way round, the channel is emptied and
    // locked and the ID can be typed.
    if (m_itHouse->currentIndex() == 16) {
        setComboIndex(m_itChannel, -1);
        m_itChannel->setEnabled(false);
        m_itId->setEnabled(true);
        return;
    }
    m_itChannel->setEnabled(true);
    if (m_itChannel->currentIndex() < 0)
        setComboIndex(m_itChannel, 0);
    // After trustIdEdited() no house code is selected. The typed ID is kept then, because there is
    // nothing to compute a new one from.
    if (m_itHouse->currentIndex() < 0)
        return;
    m_itId->setText(Actuators::TrustDeviceIdText(m_itHouse->currentIndex(), m_itChannel->currentIndex(), m_itSwitches->isChecked()));
    m_itId->setEnabled(false);
}

void TForm9::trustIdEdited()
{
    // A typed ID need not match any house code and channel, so both lists lose their selection and
    // the switch option is taken back.
    setComboIndex(m_itHouse, -1);
    setComboIndex(m_itChannel, -1);
    const QSignalBlocker b(m_itSwitches);
    m_itSwitches->setChecked(false);
}

QWidget *TForm9::buildFs20Page()
{
    auto *w = new QWidget;
    auto *g = new QGridLayout(w);
    m_fsHouse = edit("ED_FS20House", w);
    // Six digits can be typed, more than the range allows; the textEdited handler below lowers the
    // value to the limit.
    m_fsHouse->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), m_fsHouse));
    m_fsGroup = numberList("CB_FS20Group", 1, 16, w);
    m_fsSub = numberList("CB_FS20Sub", 1, 16, w);
    m_fsCode = edit("ED_FS20Code", w);
    // The mask offers eight digits, a hyphen and four more digits. eventFilter() narrows the
    // digits to 1 to 4, which a mask cannot express.
    m_fsCode->setInputMask(QStringLiteral("99999999-9999;_"));
    m_fsCode->installEventFilter(this);
    m_fsType = typeList("CB_FS20Type", ManagerPage::FS20);
    m_fsExtraLong = check("CB_FS20ExtraLong", QStringLiteral("Extra lange senden"), w);
    m_fsMarker = markerList("CB_FS20Marker");
    g->addWidget(label(QStringLiteral("Hauscode:"), w), 0, 0);
    g->addWidget(m_fsHouse, 0, 1);
    g->addWidget(label(QStringLiteral("Addressgruppe:"), w), 1, 0);
    g->addWidget(m_fsGroup, 1, 1);
    g->addWidget(label(QStringLiteral("Unteradresse:"), w), 2, 0);
    g->addWidget(m_fsSub, 2, 1);
    g->addWidget(label(QStringLiteral("FS20 Format:"), w), 3, 0);
    g->addWidget(m_fsCode, 3, 1);
    g->addWidget(receivedMark("SH_FS20Received", w), 3, 2);
    g->addWidget(label(QStringLiteral("Typ:"), w), 4, 0);
    g->addWidget(m_fsType, 4, 1);
    g->addWidget(m_fsExtraLong, 5, 0, 1, 2);
    g->addWidget(label(QStringLiteral("Marker:"), w), 6, 0);
    g->addWidget(m_fsMarker, 6, 1);
    connect(m_fsHouse, &QLineEdit::textEdited, this, [this](const QString &t) {
        // Typing 70000 turns into 65535 before the code is computed. setText() does not emit
        // textEdited, so the handler does not run twice.
        if (t.toLongLong() > 65535)
            m_fsHouse->setText(QStringLiteral("65535"));
        fs20PartsChanged();
    });
    connect(m_fsGroup, &QComboBox::activated, this, [this] { fs20PartsChanged(); });
    connect(m_fsSub, &QComboBox::activated, this, [this] { fs20PartsChanged(); });
    connect(m_fsCode, &QLineEdit::textEdited, this, [this] { fs20FieldEdited(); });
    return w;
}

void TForm9::fs20PartsChanged()
{
    // Computes the FS20 code from house code, group and sub-address. qMax turns a list without a
    // selection, index -1, into the first entry.
    m_fsCode->setText(Actuators::Fs20FieldText(m_fsHouse->text().toInt(), qMax(0, m_fsGroup->currentIndex()),
                                    qMax(0, m_fsSub->currentIndex())));
}

void TForm9::fs20FieldEdited()
{
    int house = 0, group = 0, sub = 0;
    // The opposite way of fs20PartsChanged(): a code typed by the user sets the three parts. While
    // it cannot be split, the parts keep their values. Neither direction triggers the other, since
    // programmatic changes emit no textEdited and setComboIndex() blocks signals.
    if (!Actuators::Fs20FieldParts(m_fsCode->text(), &house, &group, &sub))
        return;
    m_fsHouse->setText(QString::number(house));
    setComboIndex(m_fsGroup, group);
    setComboIndex(m_fsSub, sub);
}

QWidget *TForm9::buildUnirollPage()
{
    auto *w = new QWidget;
    auto *g = new QGridLayout(w);
    m_uniBlind = numberList("CB_UniBlind", 1, 100, w);
    m_uniMarker = markerList("CB_UniMarker");
    m_uniExtraLong = check("CB_UniExtraLong", QStringLiteral("Extra lange senden"), w);
    g->addWidget(label(QStringLiteral("Jalousie Nr.:"), w), 0, 0);
    g->addWidget(m_uniBlind, 0, 1);
    g->addWidget(label(QStringLiteral("Marker:"), w), 1, 0);
    g->addWidget(m_uniMarker, 1, 1);
    g->addWidget(m_uniExtraLong, 2, 0, 1, 2);
    // The empty stretched row keeps the controls at the top of the page.
    g->setRowStretch(3, 1);
    return w;
}

// The Sonos and Hue address lists: found devices plus "Manuelle Eingabe", which turns the
// list into a free edit field.
static QComboBox *addressList(const char *name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    // The manual entry is there from the start, so an address can be typed before any search.
    // refreshLanList() rebuilds the list with this entry at the end.
    c->addItem(Translate(QStringLiteral("Manuelle Eingabe")), kManualEntry);
    c->setItemDelegate(new AddressEntryDelegate(c));
    // "Manuelle Eingabe" turns the list into a free edit field: digits and dots, at most
    // three dots and three digits in a row.
    QObject::connect(c, &QComboBox::activated, c, [c](int row) {
        if (c->itemData(row).toInt() != kManualEntry)
            return;
        // Making the list editable creates its line edit. The validator and the cleared text
        // belong to that line edit, so this has to come first.
        c->setEditable(true);
        c->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,3}(\\.[0-9]{0,3}){0,3}")), c));
        // Without this the caption of the manual entry would remain selected and could be taken
        // for the content of the field.
        c->setCurrentIndex(-1);
        c->clearEditText();
        c->setFocus();
    });
    return c;
}

QWidget *TForm9::buildSonosPage()
{
    auto *w = new QWidget;
    auto *g = new QGridLayout(w);
    m_sonosIp = addressList("CB_SonosIP", w);
    auto *search = button("BT_SonosSearch", QStringLiteral("..."), w);
    search->setProperty("hxNoTranslate", true);
    g->addWidget(label(QStringLiteral("Player IP:"), w), 0, 0);
    g->addWidget(m_sonosIp, 0, 1);
    g->addWidget(search, 0, 2);
    g->setRowStretch(1, 1);
    connect(search, &QPushButton::clicked, this, &TForm9::searchLanDevices);
    return w;
}

QWidget *TForm9::buildGiraPage()
{
    auto *w = new QWidget;
    auto *g = new QGridLayout(w);
    m_giraId = edit("ED_GiraId", w);
    // Up to six hex digits, with 0 excluded by the last argument.
    hexField(m_giraId, 6, false);
    m_giraGroup = new QComboBox(w);
    m_giraGroup->setObjectName(QStringLiteral("CB_GiraGroup"));
    m_giraGroup->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    m_giraChannel = numberList("CB_GiraChannel", 1, 8, w);
    m_giraType = typeList("CB_GiraType", ManagerPage::Gira);
    m_giraMarker = markerList("CB_GiraMarker");
    g->addWidget(label(QStringLiteral("Hauscode:"), w), 0, 0);
    g->addWidget(m_giraId, 0, 1);
    g->addWidget(receivedMark("SH_GiraReceived", w), 0, 2);
    g->addWidget(label(QStringLiteral("Gruppe:"), w), 1, 0);
    g->addWidget(m_giraGroup, 1, 1);
    g->addWidget(label(QStringLiteral("Kanal:"), w), 2, 0);
    g->addWidget(m_giraChannel, 2, 1);
    g->addWidget(label(QStringLiteral("Typ:"), w), 3, 0);
    g->addWidget(m_giraType, 3, 1);
    g->addWidget(label(QStringLiteral("Marker:"), w), 4, 0);
    g->addWidget(m_giraMarker, 4, 1);
    g->addWidget(brandsGroup("BT_GiraHelp", {QStringLiteral("GIRA"), QStringLiteral("Berker"), QStringLiteral("Jung")}), 0, 3, 5, 1);
    return w;
}

QWidget *TForm9::buildRomotecPage()
{
    auto *w = new QWidget;
    auto *g = new QGridLayout(w);
    m_romId = edit("ED_RomId", w);
    hexField(m_romId, 7, false);
    m_romChannel = new QComboBox(w);
    m_romChannel->setObjectName(QStringLiteral("CB_RomChannel"));
    // Row 0 is the master, so here the index equals the channel number, unlike in the lists made
    // by numberList(), which start at 1. resetControls() therefore selects row 1 for channel 1.
    m_romChannel->addItem(QStringLiteral("0 (Master)"));
    for (int i = 1; i <= 15; ++i)
        m_romChannel->addItem(QString::number(i));
    m_romExtraLong = check("CB_RomExtraLong", QStringLiteral("Extra lange senden"), w);
    m_romHideLong = check("CB_RomHideLong", QStringLiteral("Langbefehle verbergen"), w);
    m_romHideCenter = check("CB_RomHideCenter", QStringLiteral("Befehl für Mittelposition verbergen"), w);
    m_romMarker = markerList("CB_RomMarker");
    g->addWidget(label(QStringLiteral("Hauscode:"), w), 0, 0);
    g->addWidget(m_romId, 0, 1);
    g->addWidget(receivedMark("SH_RomReceived", w), 0, 2);
    g->addWidget(label(QStringLiteral("Kanal:"), w), 1, 0);
    g->addWidget(m_romChannel, 1, 1);
    g->addWidget(m_romExtraLong, 2, 0, 1, 2);
    g->addWidget(m_romHideLong, 3, 0, 1, 2);
    g->addWidget(m_romHideCenter, 4, 0, 1, 2);
    g->addWidget(label(QStringLiteral("Marker:"), w), 5, 0);
    g->addWidget(m_romMarker, 5, 1);
    g->addWidget(brandsGroup("BT_RomHelp", {QStringLiteral("Romotec"), QStringLiteral("SIRO ERB-LE"), QStringLiteral("CE24"),
                                             QStringLiteral("Rolladen 7"), QStringLiteral("im elektroncis"),
                                             QStringLiteral("3T Components")}),
                 0, 3, 6, 1);
    return w;
}

QWidget *TForm9::buildSiroPage()
{
    auto *w = new QWidget;
    auto *g = new QGridLayout(w);
    auto *learn = button("BT_SiroLearn", QStringLiteral("Lernen"), w);
    auto *codes = new QGroupBox(QStringLiteral("Gelernte Codes"), w);
    auto *cg = new QGridLayout(codes);
    m_siroUp = edit("ED_SiroUp", codes);
    m_siroStop = edit("ED_SiroStop", codes);
    m_siroDown = edit("ED_SiroDown", codes);
    // The three codes come from received signals through handleSenderCode() and cannot be typed.
    for (QLineEdit *e : {m_siroUp, m_siroStop, m_siroDown})
        e->setReadOnly(true);
    cg->addWidget(label(QStringLiteral("Rauf:"), codes), 0, 0);
    cg->addWidget(m_siroUp, 0, 1);
    cg->addWidget(label(QStringLiteral("Stopp:"), codes), 1, 0);
    cg->addWidget(m_siroStop, 1, 1);
    cg->addWidget(label(QStringLiteral("Runter:"), codes), 2, 0);
    cg->addWidget(m_siroDown, 2, 1);
    m_siroMarker = markerList("CB_SiroMarker");
    g->addWidget(learn, 0, 0);
    g->addWidget(codes, 1, 0, 1, 2);
    g->addWidget(label(QStringLiteral("Marker:"), w), 2, 0);
    g->addWidget(m_siroMarker, 2, 1);
    connect(learn, &QPushButton::clicked, this, &TForm9::learnSiro);
    return w;
}

QWidget *TForm9::buildSomfyPage()
{
    auto *w = new QWidget;
    auto *g = new QGridLayout(w);
    auto *fresh = button("BT_SomfyNew", QStringLiteral("Neuer Aktor"), w);
    m_somfyId = edit("ED_SomfyId", w);
    hexField(m_somfyId, 6, false);
    // The ID is made by newSomfyId(). As setText() is not checked by the validator, a generated ID
    // may contain a 0.
    m_somfyId->setReadOnly(true);
    m_somfyType = typeList("CB_SomfyType", ManagerPage::Somfy);
    m_somfyMarker = markerList("CB_SomfyMarker");
    g->addWidget(fresh, 0, 0);
    g->addWidget(label(QStringLiteral("ID:"), w), 1, 0);
    g->addWidget(m_somfyId, 1, 1);
    g->addWidget(label(QStringLiteral("Typ:"), w), 2, 0);
    g->addWidget(m_somfyType, 2, 1);
    g->addWidget(label(QStringLiteral("Marker:"), w), 3, 0);
    g->addWidget(m_somfyMarker, 3, 1);
    connect(fresh, &QPushButton::clicked, this, &TForm9::newSomfyId);
    return w;
}

QWidget *TForm9::buildOlympiaPage()
{
    auto *w = new QWidget;
    auto *g = new QGridLayout(w);
    m_olySiren = new QRadioButton(QStringLiteral("Sirene"), w);
    m_olySiren->setObjectName(QStringLiteral("RB_Siren"));
    m_olyRemote = new QRadioButton(QStringLiteral("Fernbedienung"), w);
    m_olyRemote->setObjectName(QStringLiteral("RB_Remote"));
    m_learnSiren = button("BT_LearnSiren", QStringLiteral("Sirene anlernen"), w);
    m_sirenId = edit("ED_SirenId", w);
    // A hidden field that holds the ID of the learned siren. It takes part in readPage() and
    // writePage() like a visible one, and while it is empty a siren cannot be added.
    m_sirenId->hide();
    m_olyMarker = markerList("CB_OlyMarker");
    g->addWidget(m_olySiren, 0, 0);
    g->addWidget(m_olyRemote, 1, 0);
    g->addWidget(m_learnSiren, 2, 0);
    g->addWidget(label(QStringLiteral("Marker:"), w), 3, 0);
    g->addWidget(m_olyMarker, 3, 1);
    connect(m_learnSiren, &QPushButton::clicked, this, &TForm9::learnSiren);
    connect(m_olyRemote, &QRadioButton::toggled, this, [this](bool on) {
        // The Add button is shared by all pages, so it is touched only while this page is open. A
        // remote can be added at once, a siren needs its learned ID.
        if (openPage() == ManagerPage::Olympia)
            m_add->setEnabled(on || !m_sirenId->text().isEmpty());
        // Learning applies to sirens and is blocked while a learning run is active.
        m_learnSiren->setEnabled(!on && !m_sirenLearning);
    });
    return w;
}

QWidget *TForm9::buildCameraPage()
{
    auto *w = new QWidget;
    auto *g = new QGridLayout(w);
    m_cameraUrl = edit("ED_CameraUrl", w);
    auto *test = button("BT_CameraTest", QStringLiteral("Test"), w);
    m_cameraTiles = check("CB_CameraTiles", QStringLiteral("Kamerabilder gekachelt darstellen"), w);
    g->addWidget(label(QStringLiteral("Snapshot URL:"), w), 0, 0);
    g->addWidget(m_cameraUrl, 0, 1);
    g->addWidget(test, 0, 2);
    g->addWidget(label(QStringLiteral("Die Snapshot URL entnehmen Sie bitte der Anleitung der Kamera."), w), 1, 0, 1, 3);
    g->addWidget(label(QStringLiteral("myip kann als Platzhalter für die ext. IP-Adresse genutzt werden."), w), 2, 0, 1, 3);
    g->addWidget(m_cameraTiles, 3, 0, 1, 3);
    connect(test, &QPushButton::clicked, this, &TForm9::testCamera);
    return w;
}

QWidget *TForm9::buildAlexaBellPage()
{
    auto *w = new QWidget;
    auto *v = new QVBoxLayout(w);
    auto *a = label(QStringLiteral("Um eine Alexa Türklingel anzulegen, reicht ein Klick auf Hinzufügen."), w);
    auto *b = label(QStringLiteral("Hinweis: Nachdem das Gerät von Alexa gefunden wurde, muss es in der Alexa App "
                                   "zunächst eingeschaltet werden."),
                    w);
    a->setWordWrap(true);
    b->setWordWrap(true);
    v->addWidget(a);
    v->addWidget(b);
    v->addStretch(1);
    return w;
}

QWidget *TForm9::buildIrPage()
{
    auto *w = new QWidget;
    auto *g = new QGridLayout(w);
    auto *choice = new QGroupBox(QStringLiteral("Auswahl"), w);
    choice->setObjectName(QStringLiteral("GB_Choice"));
    auto *cv = new QVBoxLayout(choice);
    const char *names[] = {"RB_IR", "RB_433", "RB_868", "RB_HM", "RB_LAN", "RB_PC"};
    const QString texts[] = {QStringLiteral("Infrarot"), QStringLiteral("433 MHz"), QStringLiteral("868 MHz"),
                             QStringLiteral("Homematic"), QStringLiteral("LAN"), QStringLiteral("PC")};
    auto *group = new QButtonGroup(w);
    // The button id is the IrOption value, also used as the index into m_irOptions, so names and
    // texts must follow the order of the IrOption constants.
    for (int i = 0; i < IrOption::Count; ++i) {
        auto *rb = new QRadioButton(texts[i], choice);
        rb->setObjectName(QString::fromLatin1(names[i]));
        group->addButton(rb, i);
        cv->addWidget(rb);
        m_irOptions.push_back(rb);
    }
    m_button1 = edit("ED_Key1", w);
    m_button2 = edit("ED_Key2", w);
    m_learn1 = button("BT_Learn1", QStringLiteral("Lernen"), w);
    m_learn2 = button("BT_Learn2", QStringLiteral("Lernen"), w);
    m_test1 = button("BT_Test1", QStringLiteral("Test"), w);
    m_test2 = button("BT_Test2", QStringLiteral("Test"), w);
    m_irMarker = markerList("CB_IRMarker");
    m_duration = numberList("CB_Duration", 1, 20, w);
    m_battery = check("CB_Battery", QStringLiteral("Aktor ist Batterie-betrieben"), w);
    g->addWidget(choice, 0, 0, 5, 1);
    g->addWidget(label(QStringLiteral("Taste 1:"), w), 0, 1);
    g->addWidget(m_button1, 0, 2);
    g->addWidget(m_learn1, 0, 3);
    g->addWidget(m_test1, 0, 4);
    g->addWidget(label(QStringLiteral("Taste 2:"), w), 1, 1);
    g->addWidget(m_button2, 1, 2);
    g->addWidget(m_learn2, 1, 3);
    g->addWidget(m_test2, 1, 4);
    g->addWidget(label(QStringLiteral("Marker:"), w), 2, 1);
    g->addWidget(m_irMarker, 2, 2);
    g->addWidget(label(QStringLiteral("Signaldauer:"), w), 3, 1);
    g->addWidget(m_duration, 3, 2);
    g->addWidget(m_battery, 4, 1, 1, 3);
    connect(group, &QButtonGroup::idClicked, this, [this] { irOptionChanged(); });
    auto configure = [this](int key) {
        // A reference, so the hook edits the manager's stored key directly. The lambda is copied
        // into the connections below and therefore captures nothing but this.
        KeyFields &f = key == 1 ? m_key1 : m_key2;
        m_editedKey = key;
        // When the hook reports a change, the test buttons are adapted, because the key may have
        // gained or lost its code.
        if (m_hooks.configureKey && m_hooks.configureKey(key, irOption(), f))
            updateTestButtons();
    };
    connect(m_learn1, &QPushButton::clicked, this, [configure] { configure(1); });
    connect(m_learn2, &QPushButton::clicked, this, [configure] { configure(2); });
    connect(m_test1, &QPushButton::clicked, this, [this] { testKey(1); });
    connect(m_test2, &QPushButton::clicked, this, [this] { testKey(2); });
    return w;
}

int TForm9::irOption() const
{
    // The position of the checked button is the option. Infrared is the answer when none is
    // checked.
    for (int i = 0; i < int(m_irOptions.size()); ++i)
        if (m_irOptions[size_t(i)]->isChecked())
            return i;
    return IrOption::Infrared;
}

void TForm9::irOptionChanged()
{
    const int option = irOption();
    const bool radio = option == IrOption::Infrared || option == IrOption::Rf433 || option == IrOption::Rf868
        || option == IrOption::Homematic;
    const QString caption = Translate(radio ? QStringLiteral("Lernen") : QStringLiteral("Konfigurieren"));
    m_learn1->setText(caption);
    m_learn2->setText(caption);
    // The duration applies to infrared, 433 and 868 MHz. For the other kinds the list is emptied
    // and locked, and readPage() then reports a duration of 0.
    const bool duration = radio && option != IrOption::Homematic;
    m_duration->setEnabled(duration);
    // Coming back from a kind without a duration leaves the list empty, so it starts on its first
    // entry again. A duration already chosen is kept.
    if (duration && m_duration->currentIndex() < 0)
        setComboIndex(m_duration, 0);
    if (!duration)
        setComboIndex(m_duration, -1);
    m_battery->setVisible(option == IrOption::Homematic);
    updateTestButtons();
}

void TForm9::updateTestButtons()
{
    // A key can be tested as soon as it has a code; its caption does not matter.
    m_test1->setEnabled(!m_key1.code.isEmpty());
    m_test2->setEnabled(!m_key2.code.isEmpty());
}

void TForm9::resetControls()
{
    // Three small helpers bring groups of controls to their starting state. The lists are set with
    // blocked signals, so no page handler runs while others are still being reset.
    const auto first = [](std::initializer_list<QComboBox *> lists) {
        for (QComboBox *c : lists)
            setComboIndex(c, 0);
    };
    const auto uncheck = [](std::initializer_list<QCheckBox *> boxes) {
        for (QCheckBox *b : boxes)
            b->setChecked(false);
    };
    const auto clear = [](std::initializer_list<QLineEdit *> fields) {
        for (QLineEdit *e : fields)
            e->clear();
    };
    // Every "Marker:" list on "-/-", every type list on its first type.
    first({m_itMarker, m_fsMarker, m_uniMarker, m_giraMarker, m_romMarker, m_siroMarker, m_somfyMarker, m_olyMarker,
           m_irMarker, m_itType, m_fsType, m_giraType, m_somfyType});

    // Trust: house code A, channel 1, the device-ID field locked on its sample code.
    first({m_itHouse, m_itChannel});
    m_itChannel->setEnabled(true);
    m_itId->setText(QStringLiteral("974500"));
    m_itId->setEnabled(false);
    uncheck({m_itSwitches, m_itExtraLong});

    // FS20: house code 0, group and sub-address 1; the FS20 field follows them.
    m_fsHouse->setText(QStringLiteral("0"));
    first({m_fsGroup, m_fsSub});
    uncheck({m_fsExtraLong});
    fs20PartsChanged();

    first({m_uniBlind});
    uncheck({m_uniExtraLong});

    // Sonos and Hue: no address chosen, the lists no longer free edit fields.
    for (QComboBox *c : {m_sonosIp, m_hueBridge}) {
        // Taking the edit mode away also removes the line edit with its validator and any address
        // typed there.
        c->setEditable(false);
        c->setCurrentIndex(-1);
    }
    m_hueAuth->setEnabled(false);

    clear({m_giraId});
    first({m_giraGroup, m_giraChannel});

    clear({m_romId});
    // Row 1 is channel 1, because row 0 is the master.
    setComboIndex(m_romChannel, 1);
    uncheck({m_romExtraLong, m_romHideLong, m_romHideCenter});

    clear({m_siroUp, m_siroStop, m_siroDown, m_somfyId, m_sirenId, m_cameraUrl});
    m_olySiren->setChecked(true);

    // IR - Funk - LAN: infrared, the keys "EIN" and "AUS" without codes, duration 1.
    m_irOptions[size_t(IrOption::Infrared)]->setChecked(true);
    m_button1->setText(Translate(QStringLiteral("EIN")));
    m_button2->setText(Translate(QStringLiteral("AUS")));
    m_key1 = {};
    m_key2 = {};
    setComboIndex(m_duration, 0);
    uncheck({m_battery});
    // setChecked() does not emit idClicked, so captions, duration and test buttons have to be
    // brought in line by hand.
    irOptionChanged();
}

QWidget *TForm9::buildHuePage()
{
    auto *w = new QWidget;
    auto *g = new QGridLayout(w);
    m_hueBridge = addressList("CB_HueBridge", w);
    auto *search = button("BT_HueSearch", QStringLiteral("..."), w);
    search->setProperty("hxNoTranslate", true);
    m_hueAuth = button("BT_HueAuth", QStringLiteral("Authentifizieren"), w);
    auto *note = label(QStringLiteral("Antivirus Programme können eine erfolgreiche Authenfizierung behindern. In solch "
                                      "einem Fall deaktivieren Sie das Programm bitte vorübergehend."),
                       w);
    note->setWordWrap(true);
    g->addWidget(label(QStringLiteral("Hue Bridge:"), w), 0, 0);
    g->addWidget(m_hueBridge, 0, 1);
    g->addWidget(search, 0, 2);
    g->addWidget(m_hueAuth, 1, 1);
    g->addWidget(note, 2, 0, 1, 3);
    connect(search, &QPushButton::clicked, this, &TForm9::searchLanDevices);
    connect(m_hueAuth, &QPushButton::clicked, this, &TForm9::authoriseBridge);
    connect(m_hueBridge, &QComboBox::editTextChanged, this, [this](const QString &t) {
        // The signal is of interest while an address is typed; for a found device the buttons are
        // set by handleSearchAnswer().
        if (!m_hueBridge->isEditable())
            return;
        // The two buttons ask for different things: authorising needs a complete dotted address,
        // adding is offered as soon as the address part is not empty.
        m_hueAuth->setEnabled(Actuators::IsDottedIPv4(t));
        if (openPage() == ManagerPage::Hue)
            m_add->setEnabled(!Actuators::AddressPart(t).isEmpty());
    });
    return w;
}

void TForm9::buildPages()
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PC_Pages"));
    // Every page caption whole: no scroll arrows, the window as wide as the tabs.
    m_pages->setUsesScrollButtons(false);
    m_pages->setElideMode(Qt::ElideNone);
    struct P
    {
        QWidget *(TForm9::*build)();
        const char *name;
        const char *caption;
    };
    // The order of this table gives the tab numbers, and those are compared with the ManagerPage
    // constants throughout the class. A page added here needs its constant at the same position.
    const P pages[] = {{&TForm9::buildTrustPage, "TS_Trust", "Trust"},
                       {&TForm9::buildFs20Page, "TS_FS20", "FS20"},
                       {&TForm9::buildUnirollPage, "TS_Uniroll", "Uniroll"},
                       {&TForm9::buildSonosPage, "TS_Sonos", "Sonos"},
                       {&TForm9::buildGiraPage, "TS_Gira", "GIRA"},
                       {&TForm9::buildRomotecPage, "TS_Romotec", "Romotec"},
                       {&TForm9::buildSiroPage, "TS_Siro", "SIRO ERB"},
                       {&TForm9::buildSomfyPage, "TS_Somfy", "Somfy RTS"},
                       {&TForm9::buildOlympiaPage, "TS_Olympia", "Olympia Protect"},
                       {&TForm9::buildCameraPage, "TS_Camera", "IP Kamera"},
                       {&TForm9::buildAlexaBellPage, "TS_AlexaBell", "Alexa Klingel"},
                       {&TForm9::buildIrPage, "TS_IR", "IR - Funk - LAN"},
                       {&TForm9::buildHuePage, "TS_Hue", "Philips Hue"}};
    // Creates the pages through pointers to the build methods. The pages hidden afterwards remain
    // in the tab widget, so the numbers of the others do not shift.
    for (const P &p : pages) {
        QWidget *w = (this->*p.build)();
        w->setObjectName(QString::fromLatin1(p.name));
        m_pages->addTab(w, QString::fromUtf8(p.caption));
    }
    // Kinds no longer sold: their pages show while such an actuator is focused.
    for (int page : {int(ManagerPage::FS20), int(ManagerPage::Uniroll), int(ManagerPage::Romotec), int(ManagerPage::Siro)})
        m_pages->setTabVisible(page, false);
    // Connected after the tabs exist. Adding the first tab already changes the current page, and
    // pageChanged() uses the Add button, which buildButtons() makes later.
    connect(m_pages, &QTabWidget::currentChanged, this, &TForm9::pageChanged);
}

void TForm9::buildButtons()
{
    auto *row = new QHBoxLayout;
    m_add = button("BT_Add", QStringLiteral("Hinzufügen"), this);
    m_update = button("BT_Update", QStringLiteral("Aktualisieren"), this);
    m_ok = button("BT_OK", QStringLiteral("OK"), this);
    m_cancel = button("BT_Cancel", QStringLiteral("Abbrechen"), this);
    // A child of the window outside any layout. teachIn() and toggle10x() place it over the tree
    // themselves before they show it.
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("PB_Teach"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_update->setEnabled(false);
    // Otherwise Enter in one of the page fields could press one of these four buttons.
    for (QPushButton *b : {m_add, m_update, m_ok, m_cancel})
        b->setAutoDefault(false);
    row->addWidget(m_add);
    row->addWidget(m_update);
    row->addStretch(1);
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    // The cast relies on the constructor having installed a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    connect(m_add, &QPushButton::clicked, this, &TForm9::BT_AddClick);
    connect(m_update, &QPushButton::clicked, this, &TForm9::BT_UpdateClick);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        cancelTeachIn();
        // open() decides by this flag and not by the dialog's result code, so it has to be set
        // before accept() ends exec().
        m_accept = true;
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        cancelTeachIn();
        m_accept = false;
        reject();
    });
}

void TForm9::buildMenus()
{
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MM_Main"));
    m_menu = new QMenu(QStringLiteral("Bearbeiten"), this);
    m_menu->setObjectName(QStringLiteral("MI_Edit"));
    // Makes a menu entry. One with a shortcut is added to the window as well, so the keys work
    // while the menu is closed. The object name is essential: updateMenuState() finds the entries
    // by it.
    auto item = [this](QMenu *menu, const char *name, const QString &german, const QKeySequence &keys = {}) {
        QAction *a = menu->addAction(german);
        a->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);
        }
        return a;
    };
    connect(item(m_menu, "mi_Undo", QStringLiteral("Rückgängig"), QKeySequence(Qt::CTRL | Qt::Key_Z)), &QAction::triggered, this,
            [this] {
                if (m_hooks.undo) {
                    // Undo may replace nodes, so the view lets go of them before the hook runs.
                    // Without a hook the entry does nothing.
                    m_model->beginReset();
                    m_hooks.undo();
                    m_model->endReset();
                    afterEdit(true);
                }
            });
    connect(item(m_menu, "mi_Redo", QStringLiteral("Wiederherstellen"), QKeySequence(Qt::CTRL | Qt::Key_Y)), &QAction::triggered,
            this, [this] {
                if (m_hooks.redo) {
                    // The same bracket as for undo, as the nodes may be replaced here too.
                    m_model->beginReset();
                    m_hooks.redo();
                    m_model->endReset();
                    afterEdit(true);
                }
            });
    connect(item(m_menu, "mi_Rename", QStringLiteral("Umbenennen"), QKeySequence(Qt::CTRL | Qt::Key_R)), &QAction::triggered, this,
            &TForm9::renameFocused);
    connect(item(m_menu, "mi_Delete", QStringLiteral("Löschen"), QKeySequence(Qt::CTRL | Qt::Key_Delete)), &QAction::triggered,
            this, &TForm9::deleteSelected);
    connect(item(m_menu, "mi_NewZone", QStringLiteral("Neue Zone"), QKeySequence(Qt::CTRL | Qt::Key_N)), &QAction::triggered,
            this, &TForm9::newZone);
    connect(item(m_menu, "mi_BackgroundChoose", QStringLiteral("Hintergrund wählen")), &QAction::triggered, this,
            &TForm9::chooseBackground);
    connect(item(m_menu, "mi_BackgroundRemove", QStringLiteral("Hintergrund entfernen")), &QAction::triggered, this,
            &TForm9::removeBackground);
    connect(item(m_menu, "mi_ZoneExport", QStringLiteral("Zone exportieren")), &QAction::triggered, this, &TForm9::exportZone);
    connect(item(m_menu, "mi_ZoneImport", QStringLiteral("Zone importieren")), &QAction::triggered, this, &TForm9::importZone);
    m_menu->addSeparator();
    connect(item(m_menu, "mi_Register", QStringLiteral("Aktor anmelden")), &QAction::triggered, this,
            [this] { teachIn(TeachKind::Register); });
    connect(item(m_menu, "mi_Unregister", QStringLiteral("Aktor abmelden")), &QAction::triggered, this,
            [this] { teachIn(TeachKind::Unregister); });
    connect(item(m_menu, "mi_ClearMemory", QStringLiteral("Speicher komplett löschen")), &QAction::triggered, this,
            [this] { teachIn(TeachKind::ClearMemory); });
    connect(item(m_menu, "mi_Toggle10", QStringLiteral("Toggeln 10x")), &QAction::triggered, this, &TForm9::toggle10x);
    m_menu->addSeparator();
    QMenu *sensor = m_menu->addMenu(QStringLiteral("Sensor zuweisen"));
    sensor->menuAction()->setObjectName(QStringLiteral("mi_Sensor"));
    auto *sensorGroup = new QActionGroup(this);
    // The number s is the value stored in the zone: 0 for none, 1 to 10 for the channels, 11 for
    // the internal sensor and 12 for Openweathermap. The group keeps one entry checked at a time.
    for (int s = 0; s <= 12; ++s) {
        const QString text = s == 0 ? QStringLiteral("Keiner")
            : s <= 10               ? QStringLiteral("Kanal %1").arg(s)
            : s == 11               ? QStringLiteral("Intern")
                                    : QStringLiteral("Openweathermap");
        QAction *a = item(sensor, "", text);
        a->setObjectName(QStringLiteral("mi_Sensor%1").arg(s));
        a->setCheckable(true);
        sensorGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, s] { setSensor(s); });
    }
    QMenu *ext = m_menu->addMenu(QStringLiteral("Extender zuweisen"));
    ext->menuAction()->setObjectName(QStringLiteral("mi_Extender"));
    // Number 0 takes the assignment away, 1 to 8 select an extender. updateMenuState() later
    // replaces the captions by the names from the settings.
    for (int n = 0; n <= 8; ++n) {
        QAction *a = item(ext, "", n == 0 ? QStringLiteral("Keiner") : QStringLiteral("Extender %1").arg(n));
        a->setObjectName(QStringLiteral("mi_Extender%1").arg(n));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, n] { setExtender(n); });
    }
    QAction *web = item(m_menu, "mi_HideWeb", QStringLiteral("Im Web-Interface verbergen"));
    web->setCheckable(true);
    connect(web, &QAction::triggered, this, &TForm9::toggleHideWeb);
    QMenu *alexa = m_menu->addMenu(QStringLiteral("Alexa Optionen"));
    alexa->menuAction()->setObjectName(QStringLiteral("mi_Alexa"));
    // The submenu's own entry carries a check mark too; updateMenuState() sets it when at least
    // one of the three options below is on.
    alexa->menuAction()->setCheckable(true);
    QAction *light = item(alexa, "mi_AlexaLight", QStringLiteral("Typ Licht"));
    light->setCheckable(true);
    connect(light, &QAction::triggered, this, &TForm9::toggleAlexaLight);
    QAction *hide = item(alexa, "mi_HideAlexa", QStringLiteral("Vor Alexa verbergen"));
    hide->setCheckable(true);
    connect(hide, &QAction::triggered, this, &TForm9::toggleHideAlexa);
    QAction *zoneName = item(alexa, "mi_AlexaZoneName", QStringLiteral("Zonenname muss mit genannt werden"));
    zoneName->setCheckable(true);
    connect(zoneName, &QAction::triggered, this, &TForm9::toggleAlexaZoneName);
    m_menu->addSeparator();
    connect(item(m_menu, "mi_Print", QStringLiteral("Drucken"), QKeySequence(Qt::CTRL | Qt::Key_P)), &QAction::triggered, this,
            [this] {
                QPrinter printer(QPrinter::HighResolution);
                // A print hook takes the place of the dialog, and its answer decides whether
                // anything is printed.
                const bool go = m_hooks.printDialog ? m_hooks.printDialog(printer) : QPrintDialog(&printer, this).exec() == QDialog::Accepted;
                if (go)
                    printTree(printer);
            });
    bar->addMenu(m_menu);
    // Opened from the menu bar, the entries are brought up to date here. For the tree's context
    // menu this was done before the popup.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        if (!m_menuFromTree)
            updateMenuState(true);
    });
    // Brings the entries hidden for the context menu back, because hidden actions would not react
    // to their shortcuts.
    connect(m_menu, &QMenu::aboutToHide, this, [this] {
        m_menuFromTree = false;
        menuBarOnlyItems(true);
    });

    QMenu *view = bar->addMenu(QStringLiteral("Ansicht"));
    view->setObjectName(QStringLiteral("MI_View"));
    connect(item(view, "MI_Collapse", QStringLiteral("Ansicht minimieren"), QKeySequence(Qt::CTRL | Qt::Key_G)),
            &QAction::triggered, this, [this] { m_tree->collapseAll(); });
    connect(item(view, "MI_Expand", QStringLiteral("Ansicht maximieren"), QKeySequence(Qt::CTRL | Qt::Key_F)),
            &QAction::triggered, this, [this] { m_tree->expandAll(); });
    m_showIndex = item(view, "MI_ShowIndex", QStringLiteral("Zeige Index"));
    m_showIndex->setCheckable(true);
    connect(m_showIndex, &QAction::toggled, this, [this](bool on) { m_model->setShowIndex(on); });
}

// ---------------------------------------------------------------- opening and closing

int TForm9::open(int focusIndex)
{
    // The stored position and column widths are read for the first opening; later openings keep
    // the window as the user left it.
    if (m_firstShow)
        restoreGeometryFromSettings();
    m_model->reload();
    m_tree->expandAll();
    m_model->setExtenderNames(extenderShownNames());
    // An index of 0 or less means no wish. If it names no actuator, the first node of the tree is
    // taken on the first opening or when nothing has the focus.
    const ActuatorNode *target = focusIndex > 0 ? Model::FindActuatorByIndex(m_cfg.actuators, focusIndex) : nullptr;
    if (!target && (m_firstShow || !focusedNode()))
        target = m_cfg.actuators.firstChild();
    if (target)
        focusNode(target);
    // The state to which Cancel returns. It must be saved before exec(), ahead of any edit made in
    // the window.
    Actuators::SaveManagerSnapshot(m_cfg, m_snapshotFolder);
    m_treeChanged = false;
    m_accept = false;
    // The marker texts come from the configuration and may have changed since the last opening.
    fillMarkerLists();
    if (m_firstShow)
        m_cameraTiles->setChecked(IniFile::harbix().readBool(kConfig, QStringLiteral("Camera tiles"), false));
    m_firstShow = false;
    // Called by hand, since neither signal fires when page and focus are the same as at the last
    // closing.
    pageChanged(m_pages->currentIndex());
    onFocusChanged();

    const int result = exec();

    const ActuatorNode *f = focusedNode();
    // For a focused zone its first child is reported. An empty zone, or no focus at all, gives
    // index 0.
    if (f && f->data.isZone())
        f = f->firstChild();
    m_closedFocusIndex = f ? f->data.Index : 0;
    if (m_accept) {
        emit registryAccepted(m_treeChanged, m_closedFocusIndex);
    } else {
        // The restore replaces every node of both trees: the views let go of them first.
        emit treesAboutToBeRestored();
        // The restore is wrapped in a model reset, between the two signals by which the other
        // views let go of the old nodes and take up the new ones.
        m_model->beginReset();
        Actuators::RestoreManagerSnapshot(m_cfg, m_snapshotFolder);
        m_model->endReset();
        emit treesRestored();
        m_tree->expandAll();
        m_treeChanged = false;
    }
    // The pointer must not outlive this opening, because the node may have been replaced by the
    // restore.
    m_updateNode = nullptr;
    m_model->setUpdateNode(nullptr);
    // Closing does not stop the timers or the learning modes by itself. The gateway is told to
    // leave a learning mode that is still active.
    cancelTeachIn();
    endLearningStates();
    // Window size and columns are saved after Cancel too; they are not part of the registry that
    // was restored.
    saveGeometryToSettings();
    IniFile::harbix().writeBool(kConfig, QStringLiteral("Camera tiles"), m_cameraTiles->isChecked());
    return result;
}

void TForm9::closeEvent(QCloseEvent *event)
{
    // The window's own close box keeps the changes.
    cancelTeachIn();
    // Has to precede accept(), since open() looks at this flag once exec() returns.
    m_accept = true;
    event->accept();
    accept();
}

void TForm9::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // The first Escape ends a running teach-in, a further one closes the window. As m_accept
        // is false then, open() restores the snapshot.
        if (teachInRunning()) {
            cancelTeachIn(); // the window stays open
            event->accept();
            return;
        }
        m_accept = false;
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TForm9::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Applies to the tree without modifiers. In a cell editor Delete keeps its usual meaning,
        // because the editor is a different object.
        if (watched == m_tree && k->key() == Qt::Key_Delete && k->modifiers() == Qt::NoModifier) {
            deleteSelected();
            return true;
        }
        // While the tree has the focus it sees Escape before the window does, so the teach-in is
        // cancelled here as well.
        if (watched == m_tree && k->key() == Qt::Key_Escape && teachInRunning()) {
            cancelTeachIn();
            return true;
        }
        if (watched == m_fsCode) {
            // Digits 1 to 4 only; Backspace and Delete are ignored.
            const QString t = k->text();
            if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete)
                return true;
            // Control characters are not printable and pass, so keys such as Tab still work.
            if (!t.isEmpty() && t.at(0).isPrint() && (t.at(0) < QLatin1Char('1') || t.at(0) > QLatin1Char('4')))
                return true;
        }
    }
    // A press beside the rows resets the two keys and is swallowed. A press on a row continues to
    // the view, which selects it as usual.
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *m = static_cast<QMouseEvent *>(event);
        if (!m_tree->indexAt(m->pos()).isValid()) {
            // A click on an empty area: the key fields and the selection are cleared.
            m_key1 = {};
            m_key2 = {};
            updateTestButtons();
            m_button1->setText(Translate(QStringLiteral("EIN")));
            m_button2->setText(Translate(QStringLiteral("AUS")));
            m_tree->clearSelection();
            return true;
        }
        const QModelIndex at = m_tree->indexAt(m->pos());
        ActuatorNode *n = m_model->nodeOf(at);
        // The "Typ" list and the code cells of IR, 433 and 868 actuators open on the click.
        if (n && OffersProtocolList(n->data) && (at.column() == 2 || at.column() == 6 || at.column() == 7)) {
            // The view must finish handling the press before the editor opens, so the call waits
            // for the next turn of the event loop. The persistent index becomes invalid if the row
            // disappears in between, and then nothing is opened.
            const QPersistentModelIndex cell(at);
            QTimer::singleShot(0, this, [this, cell] {
                if (cell.isValid())
                    m_tree->edit(cell);
            });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm9::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The timer is created near the end of the constructor; a resize before that has no finished
    // tree to adapt.
    if (!m_scrollBarTimer)
        return;
    // The scroll bars would make the columns jump while the window is dragged larger.
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applyColumnRatios();
    // Restarted by each resize step, so the bars stay off while the window is being dragged.
    m_scrollBarTimer->start();
}

void TForm9::applyColumnRatios()
{
    // Until takeColumnRatios() has run for the first time there are no ratios, and the widths stay
    // as they are.
    if (!m_tree || m_columnRatios.size() != size_t(ActuatorTreeModel::ColumnCount))
        return;
    const int w = m_tree->viewport()->width();
    const QSignalBlocker b(m_tree->header());
    int used = 0;
    for (int c = 1; c < ActuatorTreeModel::ColumnCount; ++c) {
        // Columns 1 to 7 get their share of the viewport and column 0 the remainder. With 800
        // pixels, shares adding up to 480 and a pixel ratio of 1, column 0 gets 800 - 480 - 21 =
        // 299, and at least 120 in any case.
        const int cw = int(m_columnRatios[size_t(c)] * w);
        m_tree->setColumnWidth(c, cw);
        used += cw;
    }
    m_tree->setColumnWidth(0, qMax(120, w - used - int(21 * devicePixelRatioF())));
}

void TForm9::restoreGeometryFromSettings()
{
    const IniFile ini = IniFile::harbix();
    // Without a known screen a size of 1280 by 1024 is assumed. On an available area of 1920 by
    // 1040 at the origin the centred start position is 570, 190.
    const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    const int cx = screen.x() + (screen.width() - kDesignWidth) / 2;
    const int cy = screen.y() + (screen.height() - kDesignHeight) / 2;
    // A window that was closed maximised is not maximised again but opens centred in its design
    // size.
    if (ini.readInteger(kConfig, QStringLiteral("Window9 State"), 0) != 0) {
        setGeometry(cx, cy, kDesignWidth, kDesignHeight);
    } else {
        int x = ini.readInteger(kConfig, QStringLiteral("Window9 X"), cx);
        int y = ini.readInteger(kConfig, QStringLiteral("Window9 Y"), cy);
        const int w = ini.readInteger(kConfig, QStringLiteral("Window9 W"), kDesignWidth);
        const int h = ini.readInteger(kConfig, QStringLiteral("Window9 H"), kDesignHeight);
        // Each axis is checked for itself. A left edge below 0 or beyond the screen's width is
        // replaced by the centred position for the stored size.
        if (x < 0 || x > screen.width())
            x = screen.x() + (screen.width() - w) / 2;
        if (y < 0 || y > screen.height())
            y = screen.y() + (screen.height() - h) / 2;
        setGeometry(x, y, w, h);
    }
    const QByteArray header = QByteArray::fromBase64(ini.readString(kConfig, QStringLiteral("Window9 Columns")).toLatin1());
    // Default widths apply when no column state is stored or when the header rejects it.
    if (header.isEmpty() || !m_tree->header()->restoreState(header)) {
        const int widths[] = {220, 90, 110, 80, 70, 80, 60, 60};
        for (int c = 0; c < ActuatorTreeModel::ColumnCount; ++c)
            m_tree->setColumnWidth(c, widths[c]);
    }
}

void TForm9::takeColumnRatios()
{
    const int tw = m_tree->viewport()->width();
    // Before the tree is laid out its width can be 0, and the division below would fail.
    if (tw <= 0)
        return;
    m_columnRatios.assign(ActuatorTreeModel::ColumnCount, 0.0);
    // A column of 80 pixels in a viewport of 800 is remembered as 0.1. Column 0 keeps the ratio 0,
    // since applyColumnRatios() gives it the rest.
    for (int c = 1; c < ActuatorTreeModel::ColumnCount; ++c)
        m_columnRatios[size_t(c)] = double(m_tree->columnWidth(c)) / tw;
}

void TForm9::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The ratios are taken once the layout has given the tree its width.
    QTimer::singleShot(0, this, [this] {
        // The ratios come from the restored widths, and applying them at once lets column 0 fill
        // the remaining space.
        takeColumnRatios();
        applyColumnRatios();
    });
}

void TForm9::saveGeometryToSettings()
{
    IniFile ini = IniFile::harbix();
    const QRect g = geometry();
    ini.writeInteger(kConfig, QStringLiteral("Window9 X"), g.x());
    ini.writeInteger(kConfig, QStringLiteral("Window9 Y"), g.y());
    ini.writeInteger(kConfig, QStringLiteral("Window9 W"), g.width());
    ini.writeInteger(kConfig, QStringLiteral("Window9 H"), g.height());
    // Any value but 0 makes restoreGeometryFromSettings() ignore the stored position and size.
    ini.writeInteger(kConfig, QStringLiteral("Window9 State"), isMaximized() ? 2 : 0);
    // The header state is binary; Base64 makes it fit into a text entry of the settings file.
    ini.writeString(kConfig, QStringLiteral("Window9 Columns"), QString::fromLatin1(m_tree->header()->saveState().toBase64()));
}

QStringList TForm9::extenderShownNames() const
{
    const IniFile ini = IniFile::harbix();
    QStringList names;
    // The name of extender n lies at index n - 1. One without a name shows its address, and one
    // without either adds an empty text, so the positions of the following ones do not shift.
    for (int n = 1; n <= 8; ++n) {
        const QString name = ini.readString(QStringLiteral("Wifi"), QStringLiteral("Extender Name %1").arg(n)).trimmed();
        names << (name.isEmpty() ? ini.readString(QStringLiteral("Wifi"), QStringLiteral("Extender IP %1").arg(n)).trimmed() : name);
    }
    return names;
}

void TForm9::fillMarkerLists()
{
    for (QComboBox *c : findChildren<QComboBox *>()) {
        if (!c->property("hxMarkerList").toBool())
            continue;
        // Remembered because clear() drops the selection. Entry 0 is "no marker" and marker m
        // follows at row m + 1, so the same row means the same marker after refilling.
        const int keep = c->currentIndex();
        const QSignalBlocker b(c);
        c->clear();
        c->addItem(QStringLiteral("-/-"));
        for (int m = 0; m < kMarkerCount; ++m)
            c->addItem(Model::MarkerListEntryText(m_cfg, m));
        c->setCurrentIndex(keep < 0 ? 0 : keep);
    }
    m_markersFilled = true;
}

// ---------------------------------------------------------------- focus and pages

ActuatorNode *TForm9::focusedNode() const
{
    return m_model->nodeOf(m_tree->currentIndex());
}

std::vector<ActuatorNode *> TForm9::selectedNodes() const
{
    std::vector<ActuatorNode *> out;
    // Asking for column 0 gives one index per selected row.
    for (const QModelIndex &i : m_tree->selectionModel()->selectedRows(0))
        if (ActuatorNode *n = m_model->nodeOf(i))
            out.push_back(n);
    QHash<const ActuatorNode *, int> pos;
    treeOrder(m_cfg.actuators, pos);
    // The selection model lists rows in the order they were selected. Callers take front() as the
    // topmost node, so the nodes are sorted by their place in the tree.
    std::sort(out.begin(), out.end(), [&](ActuatorNode *a, ActuatorNode *b) { return pos.value(a) < pos.value(b); });
    return out;
}

void TForm9::focusNode(const ActuatorNode *node, bool onlySelected)
{
    const QModelIndex i = m_model->indexOf(node);
    // A node that is null or not in the tree gives no valid index, and the focus stays where it
    // is.
    if (!i.isValid())
        return;
    m_tree->scrollTo(i);
    // Moving the current row triggers onFocusChanged() and so fills the page. With onlySelected
    // false the row is added to the selection, which selectNodes() uses to build up several rows.
    m_tree->selectionModel()->setCurrentIndex(
        i, (onlySelected ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) | QItemSelectionModel::Rows);
}

void TForm9::selectNodes(const std::vector<ActuatorNode *> &nodes)
{
    // The old selection goes first, then the nodes are added one by one; the last of them ends up
    // as the current row.
    m_tree->selectionModel()->clearSelection();
    for (ActuatorNode *n : nodes)
        focusNode(n, false);
}

int TForm9::openPage() const
{
    return m_pages->currentIndex();
}

void TForm9::setOpenPage(int page)
{
    if (page < 0 || page >= ManagerPage::Count)
        return;
    // Makes a page visible that buildPages() had hidden, so an existing actuator of such a kind
    // can be shown. The tab is not hidden again here.
    m_pages->setTabVisible(page, true);
    m_pages->setCurrentIndex(page);
}

void TForm9::onFocusChanged()
{
    ActuatorNode *n = focusedNode();
    m_model->setFocusedNode(n);
    updateMenuState();
    // While an update is pending the page holds the values about to be stored, so a focus change
    // must not overwrite them.
    if (!n || n->data.isZone() || m_updateNode)
        return;
    const int page = Actuators::PageOfProtocol(n->data.Protocol);
    if (page < 0)
        return;
    // Switching the tab runs pageChanged() first, which ends any learning and sets the Add button.
    // The record's values are written after that.
    setOpenPage(page);
    if (page == ManagerPage::Hue)
        return;
    // readPage() supplies the base, so values of other pages that the record says nothing about
    // can be carried over.
    writePage(Actuators::PageFromRecord(n->data, readPage()));
    if (page == ManagerPage::IrRfLan) {
        const PageValues v = Actuators::PageFromRecord(n->data, readPage());
        m_key1 = v.key1;
        m_key2 = v.key2;
        // writePage() checks the option without emitting idClicked, so captions and buttons are
        // adapted here. This may change the duration list, which is why the record's duration is
        // set afterwards. A stored 0 is shown as 1.
        irOptionChanged();
        if (m_duration->isEnabled())
            setComboIndex(m_duration, qMax(1, v.duration) - 1);
    }
}

void TForm9::pageChanged(int tab)
{
    // Leaving a page ends what was under way on it: the teach-in, the learning modes and a pending
    // update.
    m_model->setOpenPage(tab);
    cancelTeachIn();
    endLearningStates();
    if (m_updateNode) {
        m_updateNode = nullptr;
        m_model->setUpdateNode(nullptr);
    }
    switch (tab) {
    // Whether Add is usable depends on the page. SIRO needs its learned codes, Olympia a remote or
    // a learned siren, Hue an address; the remaining pages are checked in runAdd() when the button
    // is pressed.
    case ManagerPage::FS20: fs20PartsChanged(); m_add->setEnabled(true); break;
    case ManagerPage::Siro: m_add->setEnabled(Actuators::SiroCodesComplete(readPage())); break;
    case ManagerPage::Olympia: m_add->setEnabled(m_olyRemote->isChecked() || !m_sirenId->text().isEmpty()); break;
    case ManagerPage::Hue: m_add->setEnabled(!Actuators::AddressPart(m_hueBridge->currentText()).isEmpty()); break;
    default: m_add->setEnabled(true); break;
    }
    updateMenuState();
}

void TForm9::endLearningStates()
{
    // Ends up to three modes, each with its own state: learning of a key code, the receiver
    // switched for SIRO, and learning of a siren. A mode that is not active sends nothing, so the
    // method can be called at any change of page and at closing.
    if (m_hooks.codeLearningRunning && m_hooks.codeLearningRunning()) {
        sendToGateway(Actuators::StopCodeLearningText());
        if (m_hooks.codeLearningStopped)
            m_hooks.codeLearningStopped();
    }
    if (m_siroSwitched) {
        // The receiver is switched back if its setting is still 1, the same condition under which
        // learnSiro() switched it off.
        if (m_hooks.receiverMode433 && m_hooks.receiverMode433() == 1)
            sendToGateway(Actuators::SiroReceiverRestoreText());
        m_siroSwitched = false;
    }
    if (m_sirenLearning) {
        m_sirenLearning = false;
        m_learnSiren->setEnabled(true);
        sendToGateway(Actuators::EndSirenLearningText());
    }
}

PageValues TForm9::readPage() const
{
    // Collects the values of all pages, whichever is open. Marker, long sending and type exist on
    // several pages but have one place in PageValues, so the switch takes them from the open page.
    PageValues v;
    v.page = openPage();
    switch (v.page) {
    case ManagerPage::Trust:
        v.marker = comboIndex(m_itMarker);
        v.extraLong = m_itExtraLong->isChecked();
        v.typeIndex = comboIndex(m_itType);
        break;
    case ManagerPage::FS20:
        v.marker = comboIndex(m_fsMarker);
        v.extraLong = m_fsExtraLong->isChecked();
        v.typeIndex = comboIndex(m_fsType);
        break;
    case ManagerPage::Uniroll:
        v.marker = comboIndex(m_uniMarker);
        v.extraLong = m_uniExtraLong->isChecked();
        break;
    case ManagerPage::Gira:
        v.marker = comboIndex(m_giraMarker);
        v.typeIndex = comboIndex(m_giraType);
        break;
    case ManagerPage::Romotec:
        v.marker = comboIndex(m_romMarker);
        v.extraLong = m_romExtraLong->isChecked();
        break;
    case ManagerPage::Siro: v.marker = comboIndex(m_siroMarker); break;
    case ManagerPage::Somfy:
        v.marker = comboIndex(m_somfyMarker);
        v.typeIndex = comboIndex(m_somfyType);
        break;
    case ManagerPage::Olympia: v.marker = comboIndex(m_olyMarker); break;
    case ManagerPage::IrRfLan: v.marker = comboIndex(m_irMarker); break;
    default: break;
    }
    // A list without a selection yields -1, which is turned into the first entry here.
    v.marker = qMax(0, v.marker);
    v.typeIndex = qMax(0, v.typeIndex);
    v.trustHouse = m_itHouse->currentIndex();
    v.trustChannel = m_itChannel->currentIndex();
    v.trustDeviceId = m_itId->text();
    v.trustAddressSwitch = m_itSwitches->isChecked();
    v.fs20House = m_fsHouse->text().toInt();
    v.fs20Group = qMax(0, m_fsGroup->currentIndex());
    v.fs20Sub = qMax(0, m_fsSub->currentIndex());
    v.fs20Code = m_fsCode->text();
    v.blind = qMax(0, m_uniBlind->currentIndex());
    v.sonosIp = Actuators::AddressPart(m_sonosIp->currentText());
    v.giraId = m_giraId->text();
    v.giraGroup = qMax(0, m_giraGroup->currentIndex());
    v.giraChannel = qMax(0, m_giraChannel->currentIndex());
    v.romotecId = m_romId->text();
    v.romotecChannel = qMax(0, m_romChannel->currentIndex());
    v.hideLong = m_romHideLong->isChecked();
    v.hideCenter = m_romHideCenter->isChecked();
    v.siroUp = m_siroUp->text();
    v.siroStop = m_siroStop->text();
    v.siroDown = m_siroDown->text();
    v.somfyId = m_somfyId->text();
    v.olympiaRemote = m_olyRemote->isChecked();
    v.sirenId = m_sirenId->text();
    v.cameraUrl = m_cameraUrl->text();
    v.irOption = irOption();
    v.button1 = m_button1->text();
    v.button2 = m_button2->text();
    v.key1 = m_key1;
    v.key2 = m_key2;
    // The list starts at 1, so the index is raised by one. With no selection, -1 becomes 0,
    // meaning no duration.
    v.duration = m_duration->currentIndex() + 1;
    v.battery = m_battery->isChecked();
    v.hueBridge = m_hueBridge->currentText();
    return v;
}

void TForm9::writePage(const PageValues &v)
{
    // The counterpart of readPage(): marker, long sending and type go to the page named in v.page,
    // the other values to the controls of all pages. Received codes can thus fill a page that is
    // not open.
    auto marker = [&v](QComboBox *c) { setComboIndex(c, v.marker); };
    switch (v.page) {
    case ManagerPage::Trust:
        marker(m_itMarker);
        m_itExtraLong->setChecked(v.extraLong);
        setComboIndex(m_itType, v.typeIndex);
        break;
    case ManagerPage::FS20:
        marker(m_fsMarker);
        m_fsExtraLong->setChecked(v.extraLong);
        setComboIndex(m_fsType, v.typeIndex);
        break;
    case ManagerPage::Uniroll:
        marker(m_uniMarker);
        m_uniExtraLong->setChecked(v.extraLong);
        break;
    case ManagerPage::Gira:
        marker(m_giraMarker);
        setComboIndex(m_giraType, v.typeIndex);
        break;
    case ManagerPage::Romotec:
        marker(m_romMarker);
        m_romExtraLong->setChecked(v.extraLong);
        break;
    case ManagerPage::Siro: marker(m_siroMarker); break;
    case ManagerPage::Somfy:
        marker(m_somfyMarker);
        setComboIndex(m_somfyType, v.typeIndex);
        break;
    case ManagerPage::Olympia: marker(m_olyMarker); break;
    case ManagerPage::IrRfLan: marker(m_irMarker); break;
    default: break;
    }
    setComboIndex(m_itHouse, v.trustHouse);
    setComboIndex(m_itChannel, v.trustChannel);
    m_itChannel->setEnabled(v.trustHouse != 16);
    m_itId->setText(v.trustDeviceId);
    // The ID can be typed for a manual house code, row 16, and when no house code is selected.
    // Otherwise it follows from the lists and is locked.
    m_itId->setEnabled(v.trustHouse == 16 || v.trustHouse < 0);
    {
        const QSignalBlocker b(m_itSwitches);
        m_itSwitches->setChecked(v.trustAddressSwitch);
    }
    m_fsHouse->setText(QString::number(v.fs20House));
    setComboIndex(m_fsGroup, v.fs20Group);
    setComboIndex(m_fsSub, v.fs20Sub);
    // An empty code leaves the FS20 field alone, although house code, group and sub-address have
    // been set.
    if (!v.fs20Code.isEmpty())
        m_fsCode->setText(v.fs20Code);
    setComboIndex(m_uniBlind, v.blind);
    if (!v.sonosIp.isEmpty()) {
        const int row = m_sonosIp->findData(Actuators::LastAddressNumber(v.sonosIp));
        // The search goes by the last number of the address, which devices in different networks
        // may share, so the whole address is compared before the entry is selected. An address not
        // in the list is shown as free text.
        if (row >= 0 && Actuators::AddressPart(m_sonosIp->itemText(row)) == v.sonosIp) {
            m_sonosIp->setEditable(false);
            m_sonosIp->setCurrentIndex(row);
        } else {
            m_sonosIp->setEditable(true);
            m_sonosIp->setEditText(v.sonosIp);
        }
    }
    m_giraId->setText(v.giraId);
    setComboIndex(m_giraGroup, v.giraGroup);
    setComboIndex(m_giraChannel, v.giraChannel);
    m_romId->setText(v.romotecId);
    setComboIndex(m_romChannel, v.romotecChannel);
    m_romHideLong->setChecked(v.hideLong);
    m_romHideCenter->setChecked(v.hideCenter);
    m_siroUp->setText(v.siroUp);
    m_siroStop->setText(v.siroStop);
    m_siroDown->setText(v.siroDown);
    m_somfyId->setText(v.somfyId);
    {
        // With blocked signals the toggled handler does not change the Add and learn buttons while
        // values are being written.
        const QSignalBlocker a(m_olyRemote), b(m_olySiren);
        (v.olympiaRemote ? m_olyRemote : m_olySiren)->setChecked(true);
    }
    m_sirenId->setText(v.sirenId);
    m_cameraUrl->setText(v.cameraUrl);
    // Checking the button from here emits no idClicked; onFocusChanged() calls irOptionChanged()
    // itself afterwards.
    if (v.irOption >= 0 && v.irOption < int(m_irOptions.size()))
        m_irOptions[size_t(v.irOption)]->setChecked(true);
    m_button1->setText(v.button1);
    m_button2->setText(v.button2);
    m_key1 = v.key1;
    m_key2 = v.key2;
    // A duration of 0 becomes index -1, an empty list, which mirrors the reading in readPage().
    setComboIndex(m_duration, v.duration - 1);
    m_battery->setChecked(v.battery);
    updateTestButtons();
}

void TForm9::menuBarOnlyItems(bool visible)
{
    // The result of the lookup is used without a check, so these names have to match those given
    // in buildMenus().
    for (const char *n : {"mi_Undo", "mi_Redo", "mi_Print"})
        findChild<QAction *>(QString::fromLatin1(n))->setVisible(visible);
}

void TForm9::updateMenuState(bool fromMenuBar)
{
    auto act = [this](const char *name) { return findChild<QAction *>(QString::fromLatin1(name)); };
    // A hidden action ignores its shortcut: these are hidden only while the tree's menu is
    // open (menuBarOnlyItems), so Ctrl+Z, Ctrl+Y and Ctrl+P work wherever the focus is.
    if (fromMenuBar)
        menuBarOnlyItems(true);
    const std::vector<ActuatorNode *> sel = selectedNodes();
    ActuatorNode *f = focusedNode();
    const bool one = sel.size() == 1;
    const bool zone = f && f->data.isZone();
    // An empty record serves when nothing has the focus, so the check marks below have values to
    // read.
    const TTreeDataAktor empty;
    const TTreeDataAktor &d = f ? f->data : empty;
    act("mi_Alexa")->setChecked(d.AlexaLight || d.HideAlexa || d.AlexaZoneName);
    act("mi_HideAlexa")->setChecked(d.HideAlexa);
    act("mi_AlexaZoneName")->setChecked(d.AlexaZoneName);
    act("mi_AlexaLight")->setChecked(d.AlexaLight);
    act("mi_HideWeb")->setChecked(d.HideWeb);
    // Zones cannot be taught, so a default set of entries is used for them and for an empty focus.
    const TeachInEntries t = zone || !f ? TeachInEntries{} : Actuators::TeachInMenuState(d);
    act("mi_Register")->setEnabled(t.registerOn);
    act("mi_Unregister")->setEnabled(t.unregisterOn);
    act("mi_ClearMemory")->setEnabled(t.clearOn);
    act("mi_Toggle10")->setEnabled(t.toggleOn);
    act("mi_AlexaLight")->setEnabled(!zone);
    // For zones the extender menu is off, and most zone commands ask for exactly one selected row.
    // The sensor marks come from SubAddress, the field in which setSensor() stores the choice.
    if (zone) {
        act("mi_Extender")->setEnabled(false);
        for (const char *n : {"mi_Rename", "mi_Delete", "mi_BackgroundChoose", "mi_Sensor", "mi_ZoneExport"})
            act(n)->setEnabled(one);
        act("mi_BackgroundRemove")->setEnabled(!d.Background.isEmpty());
        for (int s = 0; s <= 12; ++s)
            act(QStringLiteral("mi_Sensor%1").arg(s).toLatin1().constData())->setChecked(d.SubAddress == s);
    } else {
        for (const char *n : {"mi_Sensor", "mi_BackgroundChoose", "mi_BackgroundRemove", "mi_ZoneExport"})
            act(n)->setEnabled(false);
        // Renaming works on the focused row, deleting on the selected ones, hence the different
        // conditions.
        act("mi_Rename")->setEnabled(f != nullptr);
        act("mi_Delete")->setEnabled(!sel.empty());
        const bool ext = f && one && Actuators::ProtocolTakesExtender(d.Protocol);
        act("mi_Extender")->setEnabled(ext);
        const QStringList names = extenderShownNames();
        const IniFile ini = IniFile::harbix();
        // Brings the extender entries in line with the settings: one without an address cannot be
        // chosen, and one without a name is shown with its number.
        for (int n = 1; n <= 8; ++n) {
            QAction *a = act(QStringLiteral("mi_Extender%1").arg(n).toLatin1().constData());
            const QString address = ini.readString(QStringLiteral("Wifi"), QStringLiteral("Extender IP %1").arg(n)).trimmed();
            const QString name = ini.readString(QStringLiteral("Wifi"), QStringLiteral("Extender Name %1").arg(n)).trimmed();
            a->setEnabled(!address.isEmpty());
            a->setText(name.isEmpty() ? Translate(QStringLiteral("Extender")) + QStringLiteral(" %1").arg(n) : name);
            a->setChecked(d.Extender == n);
        }
        // The entry for no extender is usable as long as one is assigned.
        act("mi_Extender0")->setEnabled(d.Extender != 0);
        act("mi_Extender0")->setChecked(d.Extender == 0);
    }
    // "Aktualisieren": exactly one actuator, not an Olympia remote, not on the Hue page.
    m_update->setEnabled(one && f && !zone && d.Protocol != ActProto::OlympiaRemote && openPage() != ManagerPage::Hue);
}

// ---------------------------------------------------------------- editing

void TForm9::markTreeChanged()
{
    m_treeChanged = true;
}

void TForm9::afterEdit(bool structural)
{
    // After a structural change the model is reloaded and the tree opened again, so callers set
    // the focus afterwards. Otherwise repainting the rows is enough, and focus and selection stay.
    if (structural) {
        m_model->reload();
        m_tree->expandAll();
    } else {
        m_model->refreshAll();
    }
    markTreeChanged();
    emit registryEdited();
}

void TForm9::showWarning(const QString &german)
{
    Messages::Request r;
    r.text = german;
    r.kind = Messages::Kind::Warning;
    Messages::show(r);
}

void TForm9::BT_AddClick()
{
    runAdd(nullptr);
}

void TForm9::BT_UpdateClick()
{
    ActuatorNode *n = focusedNode();
    if (!n || n->data.isZone())
        return;
    // Set before the question appears: the row turns yellow, and neither a focus change nor a
    // received code can alter the page while the user decides.
    m_updateNode = n;
    m_model->setUpdateNode(n);
    Messages::Request q;
    q.text = QString::fromUtf8(kMsgReallyUpdate);
    q.kind = Messages::Kind::Question;
    q.buttons = Messages::OkButton | Messages::CancelButton;
    q.defaultAnswer = Messages::Answer::Cancel;
    if (Messages::show(q) == Messages::Answer::Ok) {
        runAdd(n);
    } else {
        m_updateNode = nullptr;
        m_model->setUpdateNode(nullptr);
        // Declining discards the changes on the page by writing the record's values back.
        writePage(Actuators::PageFromRecord(n->data, readPage()));
    }
}

void TForm9::runAdd(ActuatorNode *updateNode)
{
    // Hue actuators are fetched from the bridge and not built from page values, so they take their
    // own way.
    if (openPage() == ManagerPage::Hue) {
        importFromHue();
        return;
    }
    const PageValues v = readPage();
    const PageCheck check = Actuators::CheckPageForAdd(v);
    // Nothing in the registry has changed yet. The check may fail without a message, and it can
    // ask for the focus on the player address.
    if (!check.ok) {
        if (!check.message.isEmpty())
            ShowMessageBox(check.message);
        if (check.focusField)
            m_sonosIp->setFocus();
        m_updateNode = nullptr;
        m_model->setUpdateNode(nullptr);
        return;
    }
    // The undo point is taken after the check and before the first change, so a rejected page
    // leaves no undo step behind.
    if (m_hooks.saveUndoPoint)
        m_hooks.saveUndoPoint();
    const AddOutcome out = Actuators::AddFromPage(m_cfg, v, selectedNodes(), updateNode, m_random);
    m_updateNode = nullptr;
    m_model->setUpdateNode(nullptr);
    // The actuator is there already: it gets the focus instead of a second copy being made.
    if (out.kind == AddOutcome::Existing) {
        focusNode(out.node);
        ShowMessageBox(out.message);
        return;
    }
    if (out.kind == AddOutcome::Refused)
        return;
    if (out.markersChanged)
        m_cfg.MarkChanged();
    afterEdit(true);
    // The focus can be set only after afterEdit(), because the reload there discards the old
    // indexes.
    focusNode(out.node);
    emit actuatorStored(out.node->data.Index, out.kind == AddOutcome::Updated);
    // The name of a new actuator is opened for editing at once; after an update it is left alone.
    if (out.kind == AddOutcome::Added)
        m_tree->edit(m_model->indexOf(out.node, 0));
}

void TForm9::importFromHue()
{
    const QString bridge = Actuators::AddressPart(m_hueBridge->currentText());
    if (bridge.isEmpty())
        return;
    IniFile ini = IniFile::harbix();
    const QString user = Actuators::ReadHueUser(ini, CredentialStore::instance(), bridge);
    // Each bridge has its own user entry. Without one the bridge cannot be asked, and the user is
    // told to authenticate first.
    if (user.isEmpty()) {
        ShowMessageBox(QString::fromUtf8(kMsgHueAuthenticate));
        return;
    }
    if (m_hooks.saveUndoPoint)
        m_hooks.saveUndoPoint();
    // The target zone depends on the selection, which the reset below clears, so it is determined
    // before.
    ActuatorNode *zone = Actuators::TargetParentForAdd(m_cfg.actuators, selectedNodes());
    // The requests keep the event loop running while nodes are added: the view waits.
    m_model->beginReset();
    const HueImport r = Actuators::ImportFromBridge(m_cfg.actuators, *zone, bridge, user, m_http);
    m_model->endReset();
    m_tree->expandAll();
    // The tree counts as changed when something was added or updated; an import without any result
    // just shows its message.
    if (!r.added.empty() || !r.updated.empty())
        afterEdit(true);
    if (!r.message.isEmpty())
        ShowMessageBox(r.message);
    if (!r.added.empty())
        focusNode(r.added.front());
}

void TForm9::onCellCommitted(ActuatorNode *node, int column, const RenameOutcome &outcome)
{
    // The outcome matters for column 0, the name. A name already taken is reported, and a rejected
    // one changes nothing else.
    if (column == 0 && outcome.showTaken)
        ShowMessageBox(QString::fromUtf8(kMsgNameTaken));
    if (column == 0 && !outcome.accepted)
        return;
    if (outcome.markersChanged)
        m_cfg.MarkChanged();
    if (column == 6 || column == 7) {
        const bool lan = node->data.Protocol == ActProto::Lan;
        KeyFields &k = column == 6 ? m_key1 : m_key2;
        // Columns 6 and 7 hold the codes of the two keys. LAN actuators keep them as addresses in
        // Url1 and Url2, the others in Code1 and Code2. The copy in the manager's keys makes the
        // page and the test buttons follow the edited cell.
        k.code = column == 6 ? (lan ? node->data.Url1 : node->data.Code1) : (lan ? node->data.Url2 : node->data.Code2);
        updateTestButtons();
        m_update->setEnabled(false);
    }
    markTreeChanged();
    focusNode(node);
    emit registryEdited();
}

void TForm9::renameFocused()
{
    if (ActuatorNode *n = focusedNode())
        m_tree->edit(m_model->indexOf(n, 0));
}

void TForm9::deleteSelected()
{
    // The pointers are collected first, as the next steps empty the selection.
    const std::vector<ActuatorNode *> sel = selectedNodes();
    if (sel.empty())
        return;
    if (m_hooks.saveUndoPoint)
        m_hooks.saveUndoPoint();
    // Selection and focus are released before the nodes are deleted, so neither view nor model is
    // left with a pointer to a deleted node.
    m_tree->selectionModel()->clear();
    m_model->setFocusedNode(nullptr);
    m_model->beginReset();
    const DeleteOutcome out = Actuators::DeleteRegistryNodes(m_cfg, sel);
    m_model->endReset();
    m_tree->expandAll();
    // Deleting can be refused entirely; then the registry is not marked as changed.
    if (out.deleted > 0) {
        markTreeChanged();
        emit registryEdited();
    }
    // The outcome names the node to focus next. The first selected node may be used instead only
    // if nothing was deleted, because its pointer could be dangling otherwise.
    if (out.focus)
        focusNode(out.focus);
    else if (!sel.empty() && out.deleted == 0)
        focusNode(sel.front());
    if (!out.message.isEmpty())
        showWarning(out.message);
}

void TForm9::newZone()
{
    ActuatorNode *z = Actuators::AppendNewZone(m_cfg.actuators);
    afterEdit(true);
    focusNode(z);
    // The new zone's name opens for editing right away. This needs the index of the reloaded
    // model, so it comes after afterEdit().
    m_tree->edit(m_model->indexOf(z, 0));
}

void TForm9::moveNode(ActuatorNode *dragged, ActuatorNode *target, RegistryDrop pos)
{
    if (!dragged || !target)
        return;
    if (m_hooks.saveUndoPoint)
        m_hooks.saveUndoPoint();
    // Moving changes parents and rows, so it happens inside a reset. A refused move leaves the
    // tree expanded again but not marked as changed.
    m_model->beginReset();
    const bool moved = Actuators::MoveRegistryNode(m_cfg.actuators, *dragged, *target, pos);
    m_model->endReset();
    m_tree->expandAll();
    if (!moved)
        return;
    markTreeChanged();
    emit registryEdited();
    // The node keeps its address when moved, so the pointer passed in can still be used for the
    // focus.
    focusNode(dragged);
}

void TForm9::exportZone()
{
    const std::vector<ActuatorNode *> sel = selectedNodes();
    // Exactly one row must be selected, and it must be a zone.
    if (sel.size() != 1 || !sel.front()->data.isZone())
        return;
    const ActuatorNode &zone = *sel.front();
    const QString filter = QStringLiteral("Harbix ") + Translate(QStringLiteral("Zone")) + QStringLiteral(" (*.hbz)");
    const QString proposed = ZoneDisplayName(zone.data) + QString::fromLatin1(kZoneFileExtension);
    // The first argument tells the hook whether a file is to be written, true here and false when
    // importing.
    const QString chosen = m_hooks.chooseFile ? m_hooks.chooseFile(true, filter, proposed)
                                              : QFileDialog::getSaveFileName(this, QString(), proposed, filter);
    if (chosen.isEmpty())
        return;
    QString error;
    if (!Model::SaveZoneFile(Model::ZoneFilePathFor(chosen), m_cfg, zone, &error))
        Base::ShowTranslatedMessage(error);
}

void TForm9::importZone()
{
    const QString filter = QStringLiteral("Harbix ") + Translate(QStringLiteral("Zone")) + QStringLiteral(" (*.hbz)");
    const QString chosen = m_hooks.chooseFile ? m_hooks.chooseFile(false, filter, QString())
                                              : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    if (!chosen.isEmpty())
        importZoneFile(chosen);
}

bool TForm9::importZoneFile(const QString &path)
{
    QString error;
    // The file is read completely before anything else happens. If that fails, the error is shown
    // and neither the registry nor the undo list has been touched.
    std::unique_ptr<ActuatorNode> zone = Model::ReadZoneFile(path, &error, m_cfg.fs20HouseCode);
    if (!zone) {
        Base::ShowTranslatedMessage(error);
        return false;
    }
    if (m_hooks.saveUndoPoint)
        m_hooks.saveUndoPoint();
    m_model->beginReset();
    // The registry takes ownership of the zone; the returned plain pointer is used for the focus
    // and must not be deleted.
    ActuatorNode *z = Model::AppendImportedZone(m_cfg.actuators, std::move(zone));
    m_model->endReset();
    m_tree->expandAll();
    markTreeChanged();
    emit registryEdited();
    focusNode(z);
    return true;
}

void TForm9::chooseBackground()
{
    ActuatorNode *z = focusedNode();
    if (!z || !z->data.isZone() || selectedNodes().size() > 1)
        return;
    const QString filter = QStringLiteral("JPG ") + Translate(QStringLiteral("Dateien")) + QStringLiteral(" (*.jpg)");
    const QString chosen = m_hooks.chooseFile ? m_hooks.chooseFile(false, filter, z->data.Background)
                                              : QFileDialog::getOpenFileName(this, QString(), z->data.Background, filter);
    // Covers a cancelled dialog as well as a typed name without a file behind it.
    if (chosen.isEmpty() || !QFileInfo::exists(chosen))
        return;
    // The zone remembers the bare file name, while the hook below gets the full path so that it
    // can fetch the picture.
    z->data.Background = QFileInfo(chosen).fileName();
    if (m_hooks.importWebPicture)
        m_hooks.importWebPicture(chosen);
    afterEdit(false);
}

void TForm9::removeBackground()
{
    ActuatorNode *z = focusedNode();
    if (!z || !z->data.isZone() || z->data.Background.isEmpty())
        return;
    if (m_hooks.saveUndoPoint)
        m_hooks.saveUndoPoint();
    z->data.Background.clear();
    afterEdit(false);
}

void TForm9::setSensor(int sensor)
{
    ActuatorNode *z = focusedNode();
    if (!z || !z->data.isZone())
        return;
    // Zones keep the number of their sensor in SubAddress. The menu delivers 0 to 12, which fits
    // into the eight bits.
    z->data.SubAddress = quint8(sensor);
    afterEdit(false);
}

void TForm9::setExtender(int n)
{
    ActuatorNode *a = focusedNode();
    if (!a || a->data.isZone())
        return;
    a->data.Extender = n;
    afterEdit(false);
}

void TForm9::toggleHideWeb()
{
    const std::vector<ActuatorNode *> sel = selectedNodes();
    ActuatorNode *f = focusedNode();
    if (sel.empty() && !f)
        return;
    // The new state is the opposite of the focused row's and goes to all selected rows, so a mixed
    // selection becomes uniform. If the focused row is visible and another one hidden, both are
    // hidden afterwards.
    const bool on = !(f ? f->data.HideWeb : sel.front()->data.HideWeb);
    for (ActuatorNode *n : sel)
        n->data.HideWeb = on;
    // Without a selection the focused row alone is switched.
    if (f && sel.empty())
        f->data.HideWeb = on;
    afterEdit(false);
}

void TForm9::toggleAlexaLight()
{
    const auto sel = selectedNodes();
    // Changes the topmost selected row and skips zones, which have no light type.
    if (!sel.empty() && !sel.front()->data.isZone()) {
        sel.front()->data.AlexaLight = !sel.front()->data.AlexaLight;
        afterEdit(false);
    }
}

void TForm9::toggleHideAlexa()
{
    const auto sel = selectedNodes();
    if (!sel.empty()) {
        // Affects the topmost selected row, which may be a zone as well.
        sel.front()->data.HideAlexa = !sel.front()->data.HideAlexa;
        afterEdit(false);
    }
}

void TForm9::toggleAlexaZoneName()
{
    const auto sel = selectedNodes();
    if (!sel.empty()) {
        // Like the other Alexa options this switches the topmost selected row and leaves the rest
        // of the selection as it is.
        sel.front()->data.AlexaZoneName = !sel.front()->data.AlexaZoneName;
        afterEdit(false);
    }
}

// ---------------------------------------------------------------- teach-in and learning

bool TForm9::teachInRunning() const
{
    // True while commands are still being sent and also while the bar is counting down, whichever
    // lasts longer.
    return m_teachRunning || m_progressTimer->isActive();
}

void TForm9::cancelTeachIn()
{
    // The flag tells the sending passes to end; stopping the timers and hiding the bar clears the
    // display. The ten-fold toggling is stopped as well, since it uses the same bar.
    m_teachCancel = true;
    if (m_progressTimer)
        m_progressTimer->stop();
    if (m_toggleTimer)
        m_toggleTimer->stop();
    if (m_progress)
        m_progress->hide();
}

void TForm9::teachIn(TeachKind kind)
{
    ActuatorNode *n = focusedNode();
    // A second teach-in cannot start while one is running, because both would share the bar and
    // the cancel flag.
    if (!n || n->data.isZone() || teachInRunning())
        return;
    const TeachInPlan plan = Actuators::PlanTeachIn(n->data, kind);
    if (!plan.valid())
        return;
    // Checked before the messages, so the user is not sent to the actuator's learn button when no
    // gateway can be reached.
    if (!requireGateway())
        return;
    if (plan.warnOnlySomeActuators)
        ShowMessageBox(QString::fromUtf8(kMsgOnlySomeActuators), ShowMessages::OnlySomeActuators);
    ShowMessageBox(QString::fromUtf8(kMsgActivateLearnMode), ShowMessages::ActivateLearnMode);
    // Kinds without a bar are done with a single command, or with the message alone if there is
    // none.
    if (!plan.progressBar) {
        if (!plan.text.isEmpty())
            sendToGateway(plan.text);
        return;
    }
    // The bar lies over the actuator's row, from column 1 to the right edge.
    const QRect row = m_tree->visualRect(m_model->indexOf(n, 1));
    // The bar is a child of the window, so the row's place in the viewport has to be converted to
    // window coordinates.
    const QPoint at = m_tree->viewport()->mapTo(this, row.topLeft());
    m_progress->setGeometry(at.x(), at.y(), m_tree->viewport()->width() - row.left(), row.height());
    m_progress->setValue(100);
    m_progress->show();
    m_progress->raise();
    m_progressTimer->start(plan.tickMs);
    // cancelTeachIn() leaves the flag set, for instance after a change of page, so it has to be
    // cleared just before the passes begin.
    m_teachCancel = false;
    m_teachRunning = true;
    Actuators::RunTeachInPasses(plan, [this](const QString &t) { return sendToGateway(t); }, m_teachCancel);
    m_teachRunning = false;
}

void TForm9::toggle10x()
{
    ActuatorNode *n = focusedNode();
    if (!n || n->data.isZone() || !Actuators::TeachInMenuState(n->data).toggleOn)
        return;
    // Sets the counter back and shows a bar 16 pixels high at the lower edge of the tree. The
    // first toggle follows with the first timer tick, 100 ms later.
    m_toggleTicks = 0;
    m_progress->setGeometry(m_tree->geometry().left(), m_tree->geometry().bottom() - 18, m_tree->width(), 16);
    m_progress->setValue(100);
    m_progress->show();
    m_progress->raise();
    m_toggleTimer->start();
}

void TForm9::learnSiren()
{
    const qint32 id = IniFile::harbix().readInteger(kConfig, QStringLiteral("Olympia ID"), 0);
    // Not delivered: no message, the button stays enabled.
    if (!sendToGatewayQuietly(Actuators::LearnSirenText(id)))
        return;
    // Set after the gateway has received the command, so endLearningStates() ends only a learning
    // mode that was really started.
    m_sirenLearning = true;
    m_learnSiren->setEnabled(false);
    ShowMessageBoxTimed(QString::fromUtf8(kMsgInsertSirenBatteries));
}

void TForm9::learnSiro()
{
    // With receiver mode 1 the receiver is switched off for the time of learning. m_siroSwitched
    // prevents sending this again on a second click and tells endLearningStates() to restore it.
    if (m_hooks.receiverMode433 && m_hooks.receiverMode433() == 1 && !m_siroSwitched) {
        sendToGateway(Actuators::SiroReceiverOffText());
        m_siroSwitched = true;
    }
    m_siroUp->clear();
    m_siroStop->clear();
    m_siroDown->clear();
    // Add stays off until handleSenderCode() finds the codes complete.
    m_add->setEnabled(false);
    ShowMessageBox(QString::fromUtf8(kMsgPressSiroKeys), ShowMessages::PressUpStopDown);
}

void TForm9::handleSenderCode(const SenderCode &code)
{
    // While an update is being confirmed here or in the main window, received codes must not
    // change the values on the page.
    if (m_updateNode || (m_hooks.mainUpdateMode && m_hooks.mainUpdateMode()))
        return;
    // Reading all pages, changing the matching values and writing everything back leaves the other
    // controls as they were. A code that fits no page gives a negative number and is dropped.
    PageValues v = readPage();
    QString found;
    const int page = Actuators::ApplyReceivedCode(v, code.word, code.value, &found);
    if (page < 0)
        return;
    writePage(v);
    if (page == ManagerPage::Gira)
        setComboIndex(m_giraType, 0); // "Schalter", also while another page is open
    // writePage() has set this by the house code; for a received ID the address switch decides
    // instead.
    if (page == ManagerPage::Trust)
        m_itId->setEnabled(!v.trustAddressSwitch);
    // The Add button belongs to the open page, so a code for a page in the background does not
    // change it.
    if (page == ManagerPage::Siro && openPage() == ManagerPage::Siro)
        m_add->setEnabled(Actuators::SiroCodesComplete(v));
    if (page == ManagerPage::Olympia) {
        // The siren has answered, so learning is over and the button can be used again. The found
        // text is shown with a limit of three seconds.
        m_sirenLearning = false;
        m_learnSiren->setEnabled(true);
        if (openPage() == ManagerPage::Olympia)
            m_add->setEnabled(true);
        Messages::Request r;
        r.text = found;
        r.translated = true;
        r.timeoutMs = 3000;
        Messages::show(r);
    }
    blinkReceived(page);
}

void TForm9::blinkReceived(int page)
{
    // Four pages have a green dot; for the others there is nothing to blink.
    const char *name = page == ManagerPage::Trust ? "SH_ITReceived"
        : page == ManagerPage::FS20               ? "SH_FS20Received"
        : page == ManagerPage::Gira               ? "SH_GiraReceived"
        : page == ManagerPage::Romotec            ? "SH_RomReceived"
                                                  : nullptr;
    if (!name)
        return;
    // One timer serves all dots. A dot still blinking is hidden first, or it could stay visible
    // once the timer works for the next one.
    if (m_blinkLabel)
        m_blinkLabel->hide();
    m_blinkLabel = findChild<QLabel *>(QString::fromLatin1(name));
    // Starting again from 0 gives a repeated code its full blinking time.
    m_blinkCount = 0;
    if (m_blinkLabel) {
        m_blinkLabel->show();
        m_blinkTimer->start();
    }
}

void TForm9::newSomfyId()
{
    // The bound is exclusive, so 16777216, which is 2 to the power of 24, gives values up to
    // FFFFFF, the largest that fits the six digits of the field. Without a random source the ID is
    // made from 0.
    m_somfyId->setText(Base::HexMinText(m_random ? m_random(16777216) : 0));
}

void TForm9::testKey(int key)
{
    sendKeyTest(key, m_key1, m_key2);
}

void TForm9::testFromKeyWindow(int key, const KeyFields &fields, bool learnedCode)
{
    // Works on copies, so a test from the key window does not change the stored keys. A learned
    // code is tried on both keys and keeps their other values; otherwise the given fields replace
    // one key. With key 2, k2 is replaced and k1 stays as stored.
    KeyFields k1 = m_key1, k2 = m_key2;
    if (learnedCode) {
        k1.code = fields.code;
        k2.code = fields.code;
    } else {
        (key == 2 ? k2 : k1) = fields;
    }
    sendKeyTest(key, k1, k2);
}

void TForm9::sendKeyTest(int key, const KeyFields &k1, const KeyFields &k2)
{
    const PageValues v = readPage();
    // Builds a temporary actuator from the page and the two keys. It is encoded like a real one
    // but not added to the registry.
    TTreeDataAktor a;
    a.Index = 0;
    a.Marker = v.marker;
    a.Repeats = v.duration;
    a.Protocol = IrOption::protocol(v.irOption);
    a.SwitchType = a.Protocol;
    // The code goes into both places, because LAN actuators read it as an address and the other
    // kinds as a code.
    a.Code1 = a.Url1 = k1.code;
    a.Data1 = k1.data;
    a.Method1 = k1.method;
    a.NoEncode1 = k1.noEncode;
    a.Code2 = a.Url2 = k2.code;
    a.Data2 = k2.data;
    a.Method2 = k2.method;
    a.NoEncode2 = k2.noEncode;
    // Key 1 sends the "on" command and any other number the "off" command. If the encoder has no
    // text for it, nothing is sent.
    const QString text = EncodeActuator(a, Actuators::LoadEncoderContext(IniFile::harbix(), selectedGatewayHost())).at(key == 1 ? Slot::On : Slot::Off);
    if (!text.isEmpty())
        sendToGateway(QStringLiteral("cmd=") + text);
}

void TForm9::testCamera()
{
    QString url = m_cameraUrl->text().trimmed();
    // Brings the address to a form with exactly one leading scheme: it is cut off here, "myip" is
    // replaced by the dynamic DNS name, any scheme that came along with that name is removed, and
    // one is put in front. With the name "home", "myip/a.jpg" becomes "home/a.jpg" before the
    // scheme is added.
    if (url.startsWith(QLatin1String("http://")))
        url.remove(0, 7);
    const QString dns = m_hooks.dynamicDnsName ? m_hooks.dynamicDnsName() : QString();
    if (!dns.isEmpty())
        url.replace(QLatin1String("myip"), dns);
    url.remove(QLatin1String("http://"));
    url.prepend(QLatin1String("http://"));
    if (m_hooks.openUrl)
        m_hooks.openUrl(url);
    else
        QDesktopServices::openUrl(QUrl(url));
}

// ---------------------------------------------------------------- Hue and Sonos

void TForm9::refreshLanList(QComboBox *list, const QStringList &addresses)
{
    // Remembers what the list shows before it is emptied: the typed text of an editable list,
    // otherwise the address of the selected entry.
    const QString keep = list->isEditable() ? list->currentText() : Actuators::AddressPart(list->currentText());
    // Neither an empty selection nor the manual entry counts as a chosen device.
    const bool chosen = list->currentIndex() >= 0 && list->itemData(list->currentIndex()).toInt() != kManualEntry;
    const QSignalBlocker b(list);
    list->clear();
    for (const QString &a : addresses) {
        list->addItem(a, Actuators::LastAddressNumber(a));
        // The name is kept under its own role and drawn behind the address by
        // AddressEntryDelegate.
        list->setItemData(list->count() - 1, m_lan.name(a), kDeviceNameRole);
    }
    list->addItem(Translate(QStringLiteral("Manuelle Eingabe")), kManualEntry);
    int row = -1;
    // Looks for the remembered address among the devices and leaves out the last row, the manual
    // entry.
    for (int i = 0; i < list->count() - 1; ++i)
        if (Actuators::AddressPart(list->itemText(i)) == keep)
            row = i;
    // With nothing chosen before and two devices found, row 0 is selected. If a chosen device is
    // no longer in the list, the row stays -1 and no other device is put in its place.
    if (!chosen && row < 0 && !addresses.isEmpty())
        row = 0; // no entry chosen yet: the first one
    list->setCurrentIndex(row);
    // The drop-down is only as wide as the list unless told otherwise; the names drawn
    // after the addresses would be cut off.
    QAbstractItemView *view = list->view();
    // Widest entry, frame on both sides and scroll bar. A widest entry of 180 pixels, a frame of 1
    // and a bar of 16 give 198. The hint includes the names thanks to
    // AddressEntryDelegate::sizeHint().
    view->setMinimumWidth(view->sizeHintForColumn(0) + 2 * view->frameWidth()
                          + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void TForm9::handleSearchAnswer(const QString &address, const QString &text)
{
    // Answers that bring nothing for the lists end here. The others rebuild both lists, so devices
    // appear one after the other while the search is running.
    if (!m_lan.searchAnswer(address, text, m_http))
        return;
    refreshLanList(m_hueBridge, m_lan.bridges());
    refreshLanList(m_sonosIp, m_lan.players());
    // A bridge can be authorised as soon as it has answered. Add is enabled just while the Hue
    // page is open, since the button is shared.
    if (Actuators::IsBridgeAnswer(text)) {
        m_hueAuth->setEnabled(true);
        if (openPage() == ManagerPage::Hue)
            m_add->setEnabled(true);
    }
}

void TForm9::searchLanDevices()
{
    for (QComboBox *list : {m_hueBridge, m_sonosIp}) {
        // Both lists go back to plain selection with nothing chosen, so refreshLanList() can
        // select the first device that answers. The old entries remain until then.
        list->setEditable(false);
        list->setCurrentIndex(-1);
    }
    if (m_channel)
        m_channel->startSearch();
}

void TForm9::authoriseBridge()
{
    IniFile ini = IniFile::harbix();
    HueAuthContext ctx;
    ctx.http = m_http;
    // The three functions refer to the local ini object. That is sound because ctx is used up
    // within this method and does not outlive it.
    ctx.readUser = [&ini](const QString &a) { return Actuators::ReadHueUser(ini, CredentialStore::instance(), a); };
    ctx.storeUser = [&ini](const QString &a, const QString &u) { Actuators::StoreHueUser(ini, CredentialStore::instance(), a, u); };
    ctx.dropUser = [&ini](const QString &a) { Actuators::DropHueUser(ini, CredentialStore::instance(), a); };
    ctx.requireDevice = [this] { return requireGateway(); };
    const HueAuth r = Actuators::AuthoriseAtBridge(Actuators::AddressPart(m_hueBridge->currentText()), ctx);
    const QString msg = Actuators::HueAuthMessage(r);
    // Some results have no text and are passed over silently. A bad address puts the cursor back
    // into the field, and success makes Add usable.
    if (!msg.isEmpty())
        ShowMessageBox(msg);
    if (r == HueAuth::BadAddress)
        m_hueBridge->setFocus();
    if (r == HueAuth::Success)
        m_add->setEnabled(true);
}

// ---------------------------------------------------------------- printing

void TForm9::printTree(QPrinter &printer)
{
    // Collects the printed lines as text, including the header repeated on each page. If the
    // printer cannot be started, the list stays empty.
    m_printedRows.clear();
    QPainter p;
    if (!p.begin(&printer))
        return;
    // The tree as 800 pixels wide, fully expanded, with its header, page by page.
    const QRect page = p.viewport();
    // The rest of the method calculates in units of 1/800 of the page width. A page 4000 dots wide
    // gives the factor 5, and a height of 5600 dots becomes 1120 units.
    const qreal scale = page.width() / 800.0;
    p.scale(scale, scale);
    const int pageHeight = int(page.height() / scale);
    const int rowH = 20;
    // The widths must add up to 800, the width the page is scaled to: 230 + 100 + 110 + 3 * 80 + 2
    // * 60.
    const int widths[] = {230, 100, 110, 80, 80, 80, 60, 60};
    QFont f = font();
    f.setPointSize(8);
    p.setFont(f);
    // Prints the column titles in bold with a line below and returns the place of the first row,
    // so a header at 0 gives 24. The normal font is set again for the rows.
    auto header = [&](int y) {
        QFont b = f;
        b.setBold(true);
        p.setFont(b);
        int x = 0;
        QStringList cells;
        for (int c = 0; c < ActuatorTreeModel::ColumnCount; ++c) {
            const QString h = m_model->headerData(c, Qt::Horizontal).toString();
            p.drawText(QRect(x, y, widths[c], rowH), Qt::AlignVCenter | Qt::TextSingleLine, h);
            cells << h;
            x += widths[c];
        }
        m_printedRows << cells.join(QLatin1Char('\t'));
        p.drawLine(0, y + rowH, 800, y + rowH);
        p.setFont(f);
        return y + rowH + 4;
    };
    int y = header(0);
    // A std::function can call itself for the children. The position y is shared by all levels
    // through the reference, so rows continue below each other whatever their depth.
    std::function<void(const ActuatorNode &, int)> rows = [&](const ActuatorNode &parent, int depth) {
        for (const auto &ch : parent.children()) {
            // Starts a new page before a row that would not fit. At a height of 1120 and a first
            // row at 24, 54 rows fit: the last one begins at 1084, while the next would end at
            // 1124.
            if (y + rowH > pageHeight) {
                printer.newPage();
                y = header(0);
            }
            QFont rf = f;
            rf.setBold(ch->data.isZone());
            p.setFont(rf);
            int x = 0;
            QStringList cells;
            for (int c = 0; c < ActuatorTreeModel::ColumnCount; ++c) {
                // The texts come from the model, so the print shows the same wording as the tree,
                // and collapsed branches are printed as well.
                const QString t = m_model->data(m_model->indexOf(ch.get(), c)).toString();
                // Only the first column is indented, by 16 units per level; its width shrinks by
                // the same amount, so the following columns stay in line.
                const int indent = c == 0 ? depth * 16 : 0;
                p.drawText(QRect(x + indent, y, widths[c] - indent, rowH), Qt::AlignVCenter | Qt::TextSingleLine, t);
                cells << t;
                x += widths[c];
            }
            m_printedRows << QString(depth, QLatin1Char(' ')) + cells.join(QLatin1Char('\t'));
            y += rowH;
            rows(*ch, depth + 1);
        }
    };
    rows(m_cfg.actuators, 0);
    p.end();
}
