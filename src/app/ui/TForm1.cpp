/*
 * Runs the main window: it builds the layout and menus, owns the dialogs that exist for the whole
 * run, and takes the configuration through new, open, save, transfer and close. The tree and both
 * editors share one EditingContext; after the configuration is replaced, the context is told first
 * and the lists are rebuilt from it. The constructor prepares the parts without showing them, and
 * startUp() then loads the first file, places the window and shows or hides it. Commands that
 * would discard changes go through querySaveChanges().
 */
#include "app/ui/TForm1.h"

#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/Language.h"
#include "base/Messages.h"
#include "base/RecentFiles.h"
#include "base/Settings.h"
#include "base/Translate.h"
#include "app/ui/DifferencesDialog.h"
#include "app/ui/FeatureMenus.h"
#include "app/ui/ProgramVersion.h"
#include "app/ui/ShellHooks.h"
#include "app/ui/TForm12.h"
#include "actuators/ui/TForm22.h"
#include "actuators/ui/TForm9.h"
#include "app/ui/TForm16.h"
#include "app/ui/TForm17.h"
#include "app/ui/TForm19.h"
#include "app/ui/TForm2.h"
#include "app/ui/UpdateNotice.h"
#include "app/ui/WindowTranslation.h"
#include "editor/EditingContext.h"
#include "editor/MarkerLogic.h"
#include "editor/ScenePrint.h"
#include "editor/UndoStore.h"
#include "editor/ui/ActionEditor.h"
#include "editor/ui/MarkerStrip.h"
#include "editor/ui/SceneTreeModel.h"
#include "editor/ui/SceneTreeView.h"
#include "editor/ui/TForm13.h"
#include "generate/ZonePictures.h"
#include "editor/ui/TForm20.h"
#include "editor/ui/TriggerEditor.h"
#include "link/AccessData.h"
#include "transfer/ui/TransferUi.h"
#include "link/DeviceEntry.h"
#include "link/ConfigDownload.h"
#include "link/DeviceList.h"
#include "link/EventChannel.h"
#include "link/GatewayClient.h"
#include "link/LinkHooks.h"
#include "link/NetworkGuard.h"
#include "model/ConfigFile.h"
#include "model/Configuration.h"
#include "model/ModelTexts.h"
#include "model/ZoneFile.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageWriter>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kNeedSave = QStringLiteral("Die Konfiguration hat sich geändert. Möchten Sie speichern?");
constexpr int kMinWidth = 886;
constexpr int kMinHeight = 738;
constexpr int kStartWidth = 890;

// A text already in the user's language (a path, a system message, joined sentences) in
// the standard box with the kind's icon. A question without a presenter is cancelled.
Messages::Answer showTranslated(const QString &text, Messages::Kind kind, unsigned buttons = Messages::OkButton)
{
    Messages::Request r;
    r.text = text;
    r.translated = true;
    r.kind = kind;
    r.buttons = buttons;
    // With a Cancel button among the choices the default is Cancel, otherwise Ok. A plain notice
    // therefore ends in Ok, while a question is not taken as agreed by default.
    r.defaultAnswer = (buttons & Messages::CancelButton) ? Messages::Answer::Cancel : Messages::Answer::Ok;
    return Messages::show(r);
}

// "Szenen" / "Aktionen" painted upwards beside the editors.
class VerticalCaption : public QWidget
{
public:
    VerticalCaption(const QString &german, QWidget *parent) : QWidget(parent), m_german(german)
    {
        setFixedWidth(22);
        setObjectName(QStringLiteral("PB_") + german);
        // Painted from the German word through Translate, not a control text.
        setProperty("hxNoTranslate", true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QFont f(UiFontFamily(), 12);
        p.setFont(f);
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        // The origin moves to the lower left corner and the axes turn by 90 degrees, so the text
        // runs upwards. The rectangle below therefore takes the widget's height as its width and
        // the width as its height.
        p.translate(0, height());
        p.rotate(-90);
        p.drawText(QRect(0, 0, height(), width()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("  ") + Translate(m_german));
    }

private:
    QString m_german;
};
}

// A status bar panel that draws its text 12 pixels from the left, 2 from the top.
class StatusTextPanel : public QWidget
{
public:
    explicit StatusTextPanel(QWidget *parent) : QWidget(parent) { setMinimumHeight(18); }
    void setText(const QString &t)
    {
        m_text = t;
        update();
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect().adjusted(12, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_text);
    }

private:
    QString m_text;
};

TForm1::TForm1(Configuration &cfg, QWidget *parent) : QMainWindow(parent), m_cfg(cfg)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Harbix"));
    setMinimumSize(kMinWidth, kMinHeight);

    Settings settings;
    // bounded() excludes its limit, so the number handed over lies between 0 and 65535.
    settings.prepareAtStart([] { return int(QRandomGenerator::global()->bounded(65536)); });

    // Made before buildLayout(), because the tree, both editors and the marker strip take a
    // reference to it. The destructor has to respect the same order in reverse.
    m_ctx = new EditingContext(m_cfg, AppPaths::settingsFolder(), this);
    buildLayout();
    buildMenus();

    // The windows the main window owns; each exists once for the whole run.
    m_form2 = new TForm2(this);
    m_form12 = new TForm12(this);
    TForm12::setInstance(m_form12);
    TForm12::installPresenter();
    DifferencesDialog::installPresenter(); // the question before a transfer; the rest to TForm12
    m_form13 = new TForm13(m_cfg, this);
    m_form16 = new TForm16(this);
    m_form17 = new TForm17(this);
    m_form19 = new TForm19(this);
    m_form20 = new TForm20(*m_ctx, this);
    // Needs the context and both editors, since its hooks and signal handlers use them.
    installActuatorManager();

    // The marker becomes the action editor's choice before the dialog opens, because
    // openMarkerConfig() returns only after the dialog was closed.
    connect(m_form20, &TForm20::configureMarker, this, [this](int marker) {
        m_actions->setChosenMarker(marker);
        openMarkerConfig(marker);
    });
    connect(m_form20, &TForm20::conditionApplied, this, [this] {
        m_tree->viewport()->update();
        m_panel1->update();
    });
    // The marker's number is not needed: the list, the labels and the tree are refreshed as a
    // whole.
    connect(m_form13, &TForm13::markerConfigured, this, [this](int) {
        m_actions->rebuildMarkerList();
        m_form20->rewriteLabels();
        m_tree->viewport()->update();
    });
    connect(m_form13, &TForm13::coloursChanged, this, &TForm1::refreshMarkerViews);

    // A change reported by the configuration puts the star into the caption and makes the transfer
    // button usable again, whichever window made the change.
    connect(&m_cfg, &Configuration::changed, this, [this] {
        updateCaption();
        m_btUpdate->setEnabled(true);
    });

    m_tray = new QSystemTrayIcon(this);
    m_tray->setObjectName(QStringLiteral("TrayIcon"));
    m_tray->setToolTip(QStringLiteral("Harbix"));
    // Without a window icon the style's computer picture stands in, because the tray entry needs a
    // picture the user can see and click.
    m_tray->setIcon(QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                        : QApplication::windowIcon());
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // Left, right and double click bring the window back; a middle click does nothing.
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::Context || r == QSystemTrayIcon::DoubleClick)
            bringBack();
    });

    m_balloonCount = settings.showBalloonCount();
    m_mode433 = settings.mode433();
    m_mode868 = settings.mode868();
    // Restored without being sent to the gateway.
    if (auto *list = m_triggers->findChild<QComboBox *>(QStringLiteral("cb_mode433")))
        list->setCurrentIndex(qBound(0, m_mode433, list->count() - 1));
    if (auto *list = m_triggers->findChild<QComboBox *>(QStringLiteral("cb_mode868")))
        list->setCurrentIndex(qBound(0, m_mode868, list->count() - 1));
    // Connected after the lists were restored, so that a signal raised by the restoring cannot
    // replace the stored modes with bounded ones.
    connect(m_triggers, &TriggerEditor::receiverModeChanged, this, [this](int m433, int m868) {
        m_mode433 = m433;
        m_mode868 = m868;
    });

    // The tree is set directly as well, because setChecked() emits toggled only when the state
    // differs. A stored "off" equals the initial state of the action and would not reach the tree
    // through it.
    m_tree->setCheckSupport(settings.checkSupport());
    m_checkSupport->setChecked(settings.checkSupport());
    m_tree->setMarkSameActuator(settings.markSameActuator());
    m_markSame->setChecked(settings.markSameActuator());

    installHooks();

    // The handle is kept because the function uses this window; the destructor has to remove it
    // before the members go.
    m_translationHook = addAfterTranslation([this] {
        update();
        m_tree->viewport()->update();
        m_triggers->PC_EventChange(m_triggers->currentIndex());
        m_actions->rebuildActuatorList();
        m_triggers->rebuildChannelList();
        m_form20->rewriteLabels();
        updateCaption();
        // The split between tree and editors and the column widths the user set stay; the
        // editors only grow when a language's page tabs need more room.
        const int col0 = m_tree->columnWidth(0);
        fitEditorWidths(true);
        // The layout is carried out at once instead of later in the event loop. Otherwise the tree
        // would still change its size after the column width has been put back.
        if (QWidget *c = centralWidget(); c && c->layout())
            c->layout()->activate();
        m_tree->setColumn0Width(col0);
    });

    // The language's table and the menu; windows are translated in the start-up sequence.
    connect(&Language::instance(), &Language::aboutToChange, this, [] { TranslateAllWindows(false); });
    connect(&Language::instance(), &Language::changed, this, [] {
        UpdateQtTranslations(Language::instance().current());
        UpdateShortcutKeyNames(Language::instance().isGerman());
        TranslateAllWindows(true);
    });
    buildLanguageMenu();
    UpdateQtTranslations(Language::instance().current());
    UpdateShortcutKeyNames(Language::instance().isGerman());
    rebuildRecentMenu();
    buildThemeMenu();

    m_form17->loadFromCurrent();
    m_form19->loadFromCurrent();

    connect(&DeviceListModel::instance(), &DeviceListModel::selectionChanged, this,
            [this](const QString &text) { m_panel2->setText(text); });
    // The signal reports later selections only, so the entry that is already selected is shown by
    // hand.
    m_panel2->setText(DeviceListModel::instance().currentText());

    resize(kStartWidth, kMinHeight);
}

TForm1::~TForm1()
{
    removeAfterTranslation(m_translationHook);
    // The global pointer is cleared only if it still names this window's dialog; one that was set
    // by another window stays.
    if (TForm12::instance() == m_form12)
        TForm12::setInstance(nullptr);
    if (m_tray)
        m_tray->hide();
    // The whole set of hooks is emptied, because httpBusy refers to this window. The function that
    // opens the setup window after a search goes with it.
    Link::linkHooks() = LinkHooks{};
    // The windows that use the editing context go before it (it was created first).
    delete m_form20;
    // The marker strip sits in the status bar, so deleting the central widget would not take it
    // along, although it uses the context too.
    delete m_panel1;
    // takeCentralWidget() hands the widget to the caller, who has to delete it. The tree and both
    // editors go with it while the context still exists.
    delete takeCentralWidget();
}

void TForm1::buildLayout()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("PN_Main"));

    m_gbTransfer = new QGroupBox(central);
    m_gbTransfer->setObjectName(QStringLiteral("GB_Transfer"));
    m_btUpdate = new QPushButton(QStringLiteral("Übertragen"), m_gbTransfer);
    m_btUpdate->setObjectName(QStringLiteral("BT_Update"));
    m_btBrowser = new QPushButton(QStringLiteral("Browser"), m_gbTransfer);
    m_btBrowser->setObjectName(QStringLiteral("BT_Browser"));
    m_btUpdate->setMinimumHeight(30);
    m_btBrowser->setMinimumHeight(30);
    auto *gl = new QHBoxLayout(m_gbTransfer);
    gl->setContentsMargins(6, 6, 6, 6);
    gl->addWidget(m_btUpdate, 2);
    gl->addWidget(m_btBrowser, 1);
    connect(m_btUpdate, &QPushButton::clicked, this, &TForm1::BT_UpdateClick);
    connect(m_btBrowser, &QPushButton::clicked, this, &TForm1::BT_BrowserClick);

    // They meet only in the editing context.
    m_tree = new SceneTreeView(*m_ctx, central);
    m_triggers = new TriggerEditor(*m_ctx, central);
    m_actions = new ActionEditor(*m_ctx, central);
    for (QTabWidget *editor : {static_cast<QTabWidget *>(m_triggers), static_cast<QTabWidget *>(m_actions)}) {
        // With neither scroll buttons nor shortened captions, the tab bar needs its full width;
        // fitEditorWidths() provides it.
        editor->setUsesScrollButtons(false);
        editor->setElideMode(Qt::ElideNone);
    }
    fitEditorWidths();

    auto *triggerButtons = new QHBoxLayout;
    triggerButtons->addStretch();
    triggerButtons->addWidget(m_triggers->addButton());
    triggerButtons->addWidget(m_triggers->updateButton());
    auto *actionButtons = new QHBoxLayout;
    actionButtons->addWidget(m_actions->testButton());
    actionButtons->addStretch();
    actionButtons->addWidget(m_actions->addButton());
    actionButtons->addWidget(m_actions->updateButton());

    auto *left = new QVBoxLayout;
    left->addWidget(m_gbTransfer);
    left->addWidget(m_tree, 1);
    // The tree ends 20 pixels above the status bar.
    left->addSpacing(20);

    auto *right = new QGridLayout;
    right->addWidget(new VerticalCaption(QStringLiteral("Szenen"), central), 0, 0);
    auto *triggerColumn = new QVBoxLayout;
    triggerColumn->addWidget(m_triggers, 1);
    triggerColumn->addLayout(triggerButtons);
    right->addLayout(triggerColumn, 0, 1);
    right->addWidget(new VerticalCaption(QStringLiteral("Aktionen"), central), 1, 0);
    auto *actionColumn = new QVBoxLayout;
    actionColumn->addWidget(m_actions, 1);
    actionColumn->addLayout(actionButtons);
    right->addLayout(actionColumn, 1, 1);
    // The scene and action rows share the height 4 to 6, about 240 and 360 of 600 pixels, unless a
    // minimum size demands more.
    right->setRowStretch(0, 4);
    right->setRowStretch(1, 6);

    auto *main = new QHBoxLayout;
    main->addLayout(left, 1);
    main->addLayout(right, 0);

    m_progress = new QProgressBar(central);
    m_progress->setObjectName(QStringLiteral("PB_http"));
    m_progress->setFixedHeight(4);
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(50);
    connect(m_progressTimer, &QTimer::timeout, this, [this] {
        if (m_progress->value() < m_progress->maximum())
            m_progress->setValue(m_progress->value() + 1);
    });

    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(6, 6, 6, 0);
    outer->setSpacing(4);
    outer->addLayout(main, 1);
    outer->addWidget(m_progress);
    setCentralWidget(central);

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    m_panel0 = new StatusTextPanel(bar);
    m_panel0->setObjectName(QStringLiteral("SB_Panel0"));
    m_panel0->setFixedWidth(300);
    m_panel1 = new MarkerStrip(*m_ctx, bar);
    m_panel1->setFixedWidth(422);
    m_panel2 = new StatusTextPanel(bar);
    m_panel2->setObjectName(QStringLiteral("SB_Panel2"));
    bar->addWidget(m_panel0);
    bar->addWidget(m_panel1);
    bar->addWidget(m_panel2, 1);
    bar->setFixedHeight(26);
    setStatusBar(bar);

    connect(m_tree, &SceneTreeView::statusText, this, &TForm1::setStatusText);
    connect(m_actions, &ActionEditor::statusText, this, &TForm1::setStatusText);
    connect(m_actions, &ActionEditor::configureMarkerRequested, this, &TForm1::openMarkerConfig);
}

void TForm1::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    // The object name is more than a label: joinMenuItem() finds the action by it, so a renamed
    // item would stay disabled. The caption is the German text, read as UTF-8 because of its
    // umlauts.
    auto item = [this](QMenu *menu, const char *name, const char *caption, const QKeySequence &key = {}) {
        QAction *a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        return a;
    };
    auto joinedLater = [](QAction *a) {
        // Items of windows made beside the main window (setup, ProgramWindows.h): usable
        // once their window is joined to the main window.
        a->setEnabled(false);
        return a;
    };

    m_fileMenu = bar->addMenu(QStringLiteral("Datei"));
    m_fileMenu->setObjectName(QStringLiteral("MI_File"));
    connect(item(m_fileMenu, "MI_New", "Neu", QKeySequence(Qt::CTRL | Qt::Key_N)), &QAction::triggered, this, &TForm1::MI_NeuClick);
    connect(item(m_fileMenu, "MI_Open", "Öffnen...", QKeySequence(Qt::CTRL | Qt::Key_O)), &QAction::triggered, this,
            &TForm1::MI_OpenClick);
    connect(item(m_fileMenu, "MI_Save", "Speichern", QKeySequence(Qt::CTRL | Qt::Key_S)), &QAction::triggered, this,
            &TForm1::MI_SaveClick);
    connect(item(m_fileMenu, "MI_SaveAs", "Speichern unter...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)),
            &QAction::triggered, this, &TForm1::MI_SaveAsClick);
    connect(item(m_fileMenu, "MI_LoadFromDevice", "Von Domora laden", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)),
            &QAction::triggered, this, &TForm1::MI_LoadFromDeviceClick);
    m_fileMenu->addSeparator();
    connect(item(m_fileMenu, "MI_Print", "Drucken"), &QAction::triggered, this, &TForm1::MI_PrintClick);
    m_fileMenu->addSeparator();
    for (int j = 0; j < 4; ++j) {
        // The four entries exist from the start with Ctrl+1 to Ctrl+4; rebuildRecentMenu() changes
        // just their text and visibility. The shared name given here is replaced by a numbered one
        // in the next line.
        m_recent[j] = item(m_fileMenu, "MI_LF", "", QKeySequence(Qt::CTRL | (Qt::Key_1 + j)));
        m_recent[j]->setObjectName(QStringLiteral("MI_LF") + QString::number(j + 1));
        m_recent[j]->setVisible(false);
        // Paths are data, never looked up in the language table.
        m_recent[j]->setProperty("hxNoTranslateText", true);
        connect(m_recent[j], &QAction::triggered, this, [this, j] {
            // The list is read again at the click, so the entry opens what the settings hold now.
            // An index beyond the list or an empty path does nothing.
            const QStringList files = RecentFiles::read(IniFile::harbix());
            if (j < files.size() && !files.at(j).isEmpty())
                OpenConfiguration(files.at(j), true);
        });
    }
    m_fileMenu->addSeparator();
    // Goes through closeEvent(), so unsaved changes are asked about here too.
    connect(item(m_fileMenu, "MI_Exit", "Beenden"), &QAction::triggered, this, &QWidget::close);

    // "Bearbeiten" is the tree's context menu.
    m_editMenu = m_tree->contextMenu();
    if (m_editMenu) {
        m_editMenu->setTitle(QStringLiteral("Bearbeiten"));
        bar->addMenu(m_editMenu);
    }

    m_optionsMenu = bar->addMenu(QStringLiteral("Optionen"));
    m_optionsMenu->setObjectName(QStringLiteral("MI_Options"));
    m_languageMenu = m_optionsMenu->addMenu(QStringLiteral("Sprache festlegen"));
    m_languageMenu->setObjectName(QStringLiteral("MI_Language"));
    m_languageMenu->menuAction()->setObjectName(QStringLiteral("MI_Language"));
    joinedLater(item(m_optionsMenu, "MI_Setup", "Domora Setup", QKeySequence(Qt::CTRL | Qt::Key_W)));
    joinedLater(item(m_optionsMenu, "MI_RemoteControl", "Fernbedienung"));
    joinedLater(item(m_optionsMenu, "MI_Pronto", "Pronto Code Tabelle", QKeySequence(Qt::CTRL | Qt::Key_H)));
    joinedLater(item(m_optionsMenu, "MI_Astro", "Astrofunktion"));
    joinedLater(item(m_optionsMenu, "MI_TimeTemp", "Uhrzeit und Temperatur", QKeySequence(Qt::CTRL | Qt::Key_T)));
    // Hidden as well as disabled. joinMenuItem() enables an item but does not show it, so joining
    // the window alone does not bring this entry into the menu.
    joinedLater(item(m_optionsMenu, "MI_Receiver", "Empfänger Einstellungen"))->setVisible(false);
    joinedLater(item(m_optionsMenu, "MI_FunctionTest", "Funktionstest"))->setVisible(false);
    m_themeMenu = m_optionsMenu->addMenu(QStringLiteral("Thema wählen"));
    m_themeMenu->setObjectName(QStringLiteral("MI_Theme"));
    m_themeMenu->menuAction()->setObjectName(QStringLiteral("MI_Theme"));
    m_optionsMenu->addSeparator();
    m_hideUnnamed = item(m_optionsMenu, "MI_HideUnnamedMarkers", "Unbenannte Marker ausblenden");
    m_hideUnnamed->setCheckable(true);
    // Connected to triggered and not to toggled: MI_NeuClick() and afterLoad() set the check mark
    // from the program, and toggled would then flip the configuration's value and mark it as
    // changed.
    connect(m_hideUnnamed, &QAction::triggered, this, &TForm1::MI_HideUnnamedMarkersClick);
    connect(item(m_optionsMenu, "MI_DefaultMarkerColours", "Alle Marker auf Standardfarben setzen"), &QAction::triggered,
            this, &TForm1::MI_DefaultMarkerColoursClick);

    m_viewMenu = bar->addMenu(QStringLiteral("Ansicht"));
    m_viewMenu->setObjectName(QStringLiteral("MI_View"));
    connect(m_viewMenu, &QMenu::aboutToShow, this, [this] { m_tree->updateMenuState(false); });
    connect(item(m_viewMenu, "MI_Collapse", "Ansicht minimieren", QKeySequence(Qt::CTRL | Qt::Key_G)), &QAction::triggered,
            m_tree, &SceneTreeView::collapseAllNodes);
    connect(item(m_viewMenu, "MI_Expand", "Ansicht maximieren", QKeySequence(Qt::CTRL | Qt::Key_F)), &QAction::triggered,
            m_tree, &SceneTreeView::expandAllNodes);
    m_markerSelection = item(m_viewMenu, "MI_MarkerSelection", "Marker Auswahl", QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(m_markerSelection, &QAction::triggered, this, &TForm1::MI_MarkerSelectionClick);
    connect(item(m_viewMenu, "MI_ActuatorManager", "Aktorenverwaltung", QKeySequence(Qt::CTRL | Qt::Key_A)),
            &QAction::triggered, this, [this] { m_ctx->openActuatorManager(m_actions->chosenActuatorIndex()); });
    m_viewMenu->addSeparator();
    m_checkSupport = item(m_viewMenu, "MI_CheckSupport", "Szenen deaktivieren");
    m_checkSupport->setCheckable(true);
    // Here toggled is wanted, since the constructor's setChecked() and a click should both reach
    // the tree. The setting is stored at once, not at close.
    connect(m_checkSupport, &QAction::toggled, this, [this](bool on) {
        m_tree->setCheckSupport(on);
        Settings().setCheckSupport(on);
    });
    m_markSame = item(m_viewMenu, "MI_MarkSameActuator", "Gleiche Aktoren hervorheben");
    m_markSame->setCheckable(true);
    connect(m_markSame, &QAction::toggled, this, [this](bool on) {
        m_tree->setMarkSameActuator(on);
        Settings().setMarkSameActuator(on);
    });
    m_viewMenu->addSeparator();
    joinedLater(item(m_viewMenu, "MI_Debug", "Debug", QKeySequence(Qt::CTRL | Qt::Key_D)));

    FeatureMenus::install(*this, m_fileMenu, m_viewMenu, m_editMenu);

    m_helpMenu = bar->addMenu(QStringLiteral("Hilfe"));
    m_helpMenu->setObjectName(QStringLiteral("MI_Help"));
    connect(item(m_helpMenu, "MI_SysInfo", "Systeminformationen", QKeySequence(Qt::CTRL | Qt::Key_I)), &QAction::triggered,
            this, &TForm1::MI_SysInfoClick);
    joinedLater(item(m_helpMenu, "MI_FirmwareUpdate", "Firmware Update"));
    joinedLater(item(m_helpMenu, "MI_Register", "Register", QKeySequence(Qt::CTRL | Qt::Key_R)))->setVisible(false);
}

void TForm1::buildLanguageMenu()
{
    // The menu can be built again: clear() deletes the actions that belong to the menu, and a new
    // group takes the new ones.
    m_languageMenu->clear();
    delete m_languageGroup;
    m_languageGroup = new QActionGroup(this);
    m_languageGroup->setExclusive(true);
    for (const QString &name : Language::instance().available()) {
        QAction *a = m_languageMenu->addAction(name);
        a->setObjectName(QStringLiteral("MI_Lang_") + name);
        a->setCheckable(true);
        // Compared without regard to case, so a stored name in another spelling still marks its
        // entry.
        a->setChecked(name.compare(Language::instance().current(), Qt::CaseInsensitive) == 0);
        // Language names stay as they are in every language.
        a->setProperty("hxNoTranslateText", true);
        m_languageGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, name] { chooseLanguage(name); });
    }
}

void TForm1::chooseLanguage(const QString &language)
{
    IniFile ini = IniFile::harbix();
    Language::instance().setCurrent(language, ini);
    // The texts can be compared with the language name because these actions are excluded from
    // translation.
    for (QAction *a : m_languageGroup->actions())
        a->setChecked(a->text().compare(language, Qt::CaseInsensitive) == 0);
}

void TForm1::buildThemeMenu()
{
    m_themeMenu->clear();
    delete m_themeGroup;
    m_themeGroup = new QActionGroup(this);
    m_themeGroup->setExclusive(true);
    const int stored = Settings().theme();
    // A theme gets an entry only if its folder exists, and it keeps its number: with the folders
    // "Theme 1" and "Theme 4" the menu shows "Thema 1" and "Thema 4". If the stored theme has no
    // folder, no entry is marked.
    for (int n = 1; n <= 10; ++n) {
        if (!QFileInfo(AppPaths::inProgram(QStringLiteral("Theme ") + QString::number(n))).isDir())
            continue;
        QAction *a = m_themeMenu->addAction(QStringLiteral("Thema ") + QString::number(n));
        a->setObjectName(QStringLiteral("MI_Theme") + QString::number(n));
        a->setCheckable(true);
        a->setChecked(n == stored);
        m_themeGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, n] { chooseTheme(n); });
    }
    m_themeMenu->addSeparator();
    QAction *choose = m_themeMenu->addAction(QStringLiteral("Hintergrund wählen"));
    choose->setObjectName(QStringLiteral("MI_ChooseBackground"));
    connect(choose, &QAction::triggered, this, &TForm1::MI_ChooseBackgroundClick);
    QAction *remove = m_themeMenu->addAction(QStringLiteral("Hintergrund entfernen"));
    remove->setObjectName(QStringLiteral("MI_RemoveBackground"));
    connect(remove, &QAction::triggered, this, &TForm1::MI_RemoveBackgroundClick);
}

void TForm1::chooseTheme(int theme)
{
    Settings().setTheme(theme);
    // The object name is compared and not the text, because "Thema" may have been translated.
    for (QAction *a : m_themeGroup->actions())
        a->setChecked(a->objectName() == QStringLiteral("MI_Theme") + QString::number(theme));
}

void TForm1::rebuildRecentMenu()
{
    const QStringList files = RecentFiles::read(IniFile::harbix());
    for (int j = 0; j < 4; ++j) {
        const QString path = j < files.size() ? files.at(j) : QString();
        // With two recent files, the third and fourth entries get an empty path and disappear from
        // the menu.
        m_recent[j]->setVisible(!path.isEmpty());
        QString caption = RecentFiles::caption(j + 1, path);
        // A menu takes a single "&" as the mark of a shortcut letter. Doubled, "A&B.hbc" appears
        // with its ampersand.
        m_recent[j]->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
}

void TForm1::addRecent(const QString &path)
{
    IniFile ini = IniFile::harbix();
    RecentFiles::add(ini, path);
    rebuildRecentMenu();
}

// Gives both editors one common width. With tab bars of 430 and 390 pixels and page minimums below
// that, the result is 430 + 8 = 438. With growOnly the present width is the lower limit, so a
// language with shorter captions does not make the editors narrower again.
void TForm1::fitEditorWidths(bool growOnly)
{
    // The editors are 400 wide, or as wide as their page tabs need in the current language
    // and font, so that no page hides behind scroll arrows; the tree takes the rest.
    int width = growOnly ? std::max(400, m_triggers->width()) : 400;
    // Nor narrower than their pages need: a squeezed page cuts its captions.
    for (QTabWidget *editor : {static_cast<QTabWidget *>(m_triggers), static_cast<QTabWidget *>(m_actions)})
        width = std::max({width, editor->tabBar()->sizeHint().width() + 8, editor->minimumSizeHint().width()});
    m_triggers->setFixedWidth(width);
    m_actions->setFixedWidth(width);
}

void TForm1::installHooks()
{
    EditingContext::GatewayLink link;
    link.requireDevice = [] { return RequireDevice(); };
    // The target is looked up at each call, so a gateway chosen later is used without installing
    // the link again.
    link.sendControl = [](const QString &text) { return SendControl(Link::CurrentGatewayTarget(), text); };
    // "Test" encodes for the selected gateway (an extender's routes differ from the master's).
    link.selectedHost = [] { return DeviceListModel::instance().selectedAddress(); };
    // The context reaches the gateway through these three functions alone, which keeps the editors
    // free of direct calls to the device list.
    m_ctx->setLink(std::move(link));
    // This hook is global and refers to this window; the destructor clears it.
    Link::linkHooks().httpBusy = [this](bool busy) { startHttpProgress(busy); };
}

void TForm1::installActuatorManager()
{
    m_form9 = new TForm9(m_cfg, this);
    TForm9::Hooks h;
    h.saveUndoPoint = [this] { m_ctx->SaveUndoPoint(); };
    h.undo = [this] { m_ctx->undo(); };
    h.redo = [this] { m_ctx->redo(); };
    h.receiverMode433 = [this] { return m_triggers->mode433(); };
    // Each edit mode other than Adding counts as updating for the manager.
    h.mainUpdateMode = [this] { return m_ctx->editMode() != EditingContext::EditMode::Adding; };
    // The manager is the parent, so the print dialog appears above it and not behind it.
    h.printDialog = [this](QPrinter &p) { return QPrintDialog(&p, m_form9).exec() == QDialog::Accepted; };
    // A chosen zone picture is scaled for the local and the cloud pages, which copy it from there.
    h.importWebPicture = [this](const QString &path) {
        Generate::PrepareZonePicture(path, QString(), AppPaths::userDataFolder(), &m_cfg);
    };
    m_form9->setHooks(h);
    connect(m_ctx, &EditingContext::actuatorManagerRequested, this, [this](int index) { m_form9->open(index); });
    // An edit in the manager changes the registry that the action editor's list was built from.
    // The context is told before the list is built again.
    connect(m_form9, &TForm9::registryEdited, this, [this] {
        m_ctx->actuatorRegistryChanged();
        m_actions->rebuildActuatorList();
    });
    connect(m_form9, &TForm9::actuatorStored, this, [this](int index, bool updated) {
        if (updated)
            m_actions->chooseActuator(index);
    });
    connect(m_form9, &TForm9::registryAccepted, this, [this](bool changed, int index) {
        m_ctx->actuatorRegistryChanged();
        m_actions->rebuildActuatorList();
        // Index 0 stands for "no actuator to choose" and leaves the selection as it is.
        if (index)
            m_actions->chooseActuator(index);
        // Accepting the manager without a change does not mark the configuration, so no needless
        // save question follows.
        if (changed)
            m_cfg.MarkChanged();
    });
    // "Abbrechen" restored the snapshot, the scene tree included.
    connect(m_form9, &TForm9::treesRestored, this, [this] {
        m_ctx->treesWereReplaced();
        m_actions->rebuildActuatorList();
    });
}

void TForm1::attachSetup(std::function<void()> openSetup, std::function<void()> openFirmware)
{
    joinMenuItem("MI_Setup", this, std::move(openSetup));
    joinMenuItem("MI_FirmwareUpdate", this, std::move(openFirmware));
}

// Enables the named item and connects it. An unknown name gives null, and without a function the
// item is returned as it was. The connection ends with the context object, so a destroyed window
// is not called. Each call adds a connection: joining the same item twice would run both functions
// at one click.
QAction *TForm1::joinMenuItem(const char *name, QObject *context, std::function<void()> open)
{
    QAction *a = findChild<QAction *>(QString::fromLatin1(name));
    if (!a || !open)
        return a;
    a->setEnabled(true);
    connect(a, &QAction::triggered, context, std::move(open));
    return a;
}

void TForm1::startHttpProgress(bool busy)
{
    if (busy) {
        // The bar shows time and not the amount of data: from 2 it gains 1 every 50 ms and reaches
        // 100 after 98 steps, about 4.9 seconds. A longer request leaves it full until the link
        // reports that it is idle.
        m_progress->setValue(2);
        m_progressTimer->start();
    } else {
        m_progressTimer->stop();
        m_progress->setValue(0);
    }
}

QString TForm1::chooseFile(bool save, const QString &filter, const QString &initial)
{
    // An installed chooser replaces the system's file dialogs. In both cases an empty string means
    // that nothing was chosen, and the callers stop there.
    if (m_chooser)
        return m_chooser(save, filter, initial);
    if (save)
        return QFileDialog::getSaveFileName(this, QString(), initial, filter);
    return QFileDialog::getOpenFileName(this, QString(), initial, filter);
}

QString TForm1::captionText() const
{
    QString caption = QStringLiteral("Harbix");
    const QString name = QFileInfo(m_cfg.fileName).fileName();
    // A new, untouched configuration shows "Harbix" alone. "home.hbc" gives "Harbix - home.hbc",
    // and after a change "Harbix - home.hbc *". A changed configuration without a name still gets
    // the dash and the star.
    if (!name.isEmpty() || m_cfg.isChanged())
        caption += QStringLiteral(" - ") + name;
    if (m_cfg.isChanged())
        caption += QStringLiteral(" *");
    return caption;
}

void TForm1::updateCaption() { setWindowTitle(captionText()); }

void TForm1::setStatusText(const QString &text) { m_panel0->setText(text); }
QString TForm1::statusText() const { return m_panel0->text(); }

void TForm1::refreshMarkerViews()
{
    m_panel1->update();
    // A hidden marker window can be left out, because MI_MarkerSelectionClick() refreshes it
    // before showing it.
    if (m_form20->isVisible())
        m_form20->refresh();
}

// ---- start-up -------------------------------------------------------------------------

void TForm1::startUp(const CommandLine &commandLine)
{
    if (m_started)
        return;
    // A second call of startUp() has no effect. The flag also tells changeEvent() that a minimised
    // window may now move to the notification area.
    m_started = true;
    m_commandLine = commandLine;
    Settings settings;

    resize(kStartWidth, height());

    m_update = new UpdateNotice(this);
    // Connected before start(), so that a result cannot arrive unheard.
    connect(m_update, &UpdateNotice::finished, this, &TForm1::updateCheckFinished);
    {
        const ShellHooks::CloudAccess cloud = ShellHooks::cloudAccess();
        // The start page is passed on when a login is set; the password does not matter here,
        // unlike for the browser button further down.
        m_update->start(cloud.login.isEmpty() ? QString() : cloud.startPage);
    }

    m_hidden = commandLine.containsMinimize() || settings.autostart();

    // The texts in the code are German, so that language needs no pass over the windows.
    if (!Language::instance().isGerman())
        TranslateAllWindows(true);
    ApplyFonts();
    // Measured again after ApplyFonts() and the translation, since both change the width of the
    // page tabs.
    fitEditorWidths();

    settings.setCommandLineWindowHandle(QCoreApplication::applicationPid());

    // The most recent file is the default, and an empty list gives an empty path. A configuration
    // on the command line takes its place; a zone file does not, it is imported into the recent
    // one afterwards.
    QString toOpen = RecentFiles::read(settings.ini()).value(0);
    QString zoneFile;
    switch (commandLine.fileKind()) {
    case CommandLine::FileKind::Configuration:
        toOpen = commandLine.firstArgument();
        break;
    case CommandLine::FileKind::ZoneFile:
        zoneFile = commandLine.firstArgument();
        break;
    case CommandLine::FileKind::None:
        break;
    }

    // Brings every view into the state of an empty configuration first. If the file below is
    // missing or cannot be read, the user can still work with that.
    MI_NeuClick();
    if (!toOpen.isEmpty() && QFileInfo(toOpen).isFile()) {
        LoadOptions opts;
        opts.silent = true;
        // Called directly and not through OpenConfiguration(): the program starts without a save
        // question, without a message about a missing file and without a change to the recent
        // list.
        loadWhole(toOpen, opts);
    }

    // The zone joins the configuration that is shown (imported before the last file was
    // opened, it would be replaced by it unseen). A zone file that cannot be read says so
    // (the manager shows the reason).
    if (!zoneFile.isEmpty() && m_form9->importZoneFile(zoneFile)) {
        // The import added an actuator outside the editors, so both lists are built again, and the
        // configuration is marked because its file does not contain the zone yet.
        m_ctx->actuatorRegistryChanged();
        m_actions->rebuildActuatorList();
        m_triggers->rebuildChannelList();
        m_cfg.MarkChanged();
        // The manager shows the imported zone, as a modal window once start-up is done.
        const ActuatorNode *zone = m_cfg.actuators.lastChild();
        const int zoneIndex = zone ? zone->data.Index : 0;
        QTimer::singleShot(0, this, [this, zoneIndex] { m_ctx->openActuatorManager(zoneIndex); });
    }

    if (commandLine.request()) {
        // The request is handed over in memory, never through the settings file: it may
        // carry access data.
        QTimer::singleShot(0, this, [this, text = commandLine.text()] { sendRequestOf(text); });
    }

    // Done while the window is still hidden, so it appears in its place and does not jump there.
    restoreGeometry();

    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();

    m_tree->setFocus();

    const ShellHooks::CloudAccess cloud = ShellHooks::cloudAccess();
    // The same condition as in browserUrl(), so the caption tells where the button leads: login
    // and password together mean the cloud.
    m_btBrowser->setText(!cloud.login.isEmpty() && cloud.hasPassword ? Translate(QStringLiteral("Cloud Zugang"))
                                                                      : QStringLiteral("Browser"));
    m_triggers->rebuildChannelList();
    updateCaption();

    if (m_hidden) {
        // Without a notification area a hidden window could never be brought back.
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            hide();
            m_tray->show();
        } else {
            showMinimized();
        }
    } else {
        show();
    }
}

void TForm1::applySavedWindowState()
{
    // Only the maximised and minimised states need a step; with any other value the window stays
    // as restoreGeometry() placed it.
    const int state = Settings().windowState();
    if (state == Settings::Maximised)
        showMaximized();
    else if (state == Settings::Minimised)
        showMinimized();
}

void TForm1::restoreGeometry()
{
    Settings settings;
    const QScreen *screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    QSize size = this->size();
    const auto stored = settings.windowRect();
    if (settings.windowState() == 0 && stored) {
        // A stored size below the minimum is raised: 800 x 600 becomes 886 x 738. With a window
        // state other than 0 the stored rectangle is left aside and the window is centred.
        size = QSize(qMax(stored->width(), kMinWidth), qMax(stored->height(), kMinHeight));
        resize(size);
    }
    // On a free area of 1920 x 1080 starting at 0,0, a window of 886 x 738 goes to x = 517 and y =
    // 171. The size must be settled before this calculation.
    const int centredX = avail.left() + (avail.width() - size.width()) / 2;
    const int centredY = avail.top() + (avail.height() - size.height()) / 2;
    int x = centredX, y = centredY;
    if (settings.windowState() == 0 && stored) {
        x = stored->x();
        y = stored->y();
        // Each axis is judged alone: a stored x beyond the right edge is replaced by the centred
        // one, while a usable y is kept. This brings back a window whose monitor is no longer
        // there.
        if (x < 0 || x > avail.right())
            x = centredX;
        if (y < 0 || y > avail.bottom())
            y = centredY;
    }
    move(x, y);
}

void TForm1::attachEventChannel(EventChannel *events)
{
    // A null channel is passed on to both receivers before the return; only the connections below
    // need a real one.
    m_triggers->attachEventChannel(events);
    m_form9->setEventChannel(events);
    if (!events)
        return;
    connect(events, &EventChannel::selectedGatewayReply, this, [this](const WhoAmIReply &reply) {
        m_form2->setDeviceInfo(reply.firmware.value_or(QString()), reply.hardware.value_or(QString()),
                               reply.macFormatted.value_or(QString()));
        // Modes missing from the reply leave the shown ones untouched, while a missing firmware,
        // hardware or MAC is shown as empty.
        applyReceiverModes(reply.mode433, reply.mode868);
    });
    // Each reply and each choice in the device list: the transfer button names the address.
    connect(events, &EventChannel::selectedEntryShown, this, [this](const QString &entry) {
        m_btUpdate->setToolTip(DeviceHost(entry, false, CurrentAccess::get().port));
    });
    // The two windows show what every request uses; a gateway's reply may have changed it.
    connect(events, &EventChannel::accessDataChanged, this, [this] {
        m_form17->loadFromCurrent();
        m_form19->loadFromCurrent();
    });
}

void TForm1::applyReceiverModes(std::optional<int> mode433, std::optional<int> mode868)
{
    if (!mode433 && !mode868)
        return;
    // A single reported mode is completed with the other one from the editor: 433 = 2 with the
    // editor's 868 at 1 sets 2 and 1. Both are then read back, so the values stored at close are
    // those the editor holds.
    m_triggers->setReceiverModes(mode433.value_or(m_triggers->mode433()), mode868.value_or(m_triggers->mode868()));
    m_mode433 = m_triggers->mode433();
    m_mode868 = m_triggers->mode868();
}

void TForm1::handleForwardedCommandLine(const QStringList &arguments)
{
    const CommandLine cl(arguments);
    // A further start of the program without arguments just wants the window. With arguments only
    // a request is acted on, and the window stays as it is, also when it is hidden.
    if (!cl.hasArguments()) {
        bringBack();
        return;
    }
    if (cl.request())
        sendRequestOf(cl.text());
}

void TForm1::sendRequestOf(const QString &commandLineText)
{
    // A text without a request sends nothing. The result of sending is dropped, as there may be no
    // visible window to report it.
    const auto request = CommandLine::requestIn(commandLineText);
    if (request)
        ShellHooks::sendControl(*request);
}

void TForm1::bringBack()
{
    show();
    // Only the minimised bit is cleared, so a window that was maximised before comes back
    // maximised.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
    setWindowOpacity(1.0);
}

// ---- "Neu", open, save ----------------------------------------------------------------

bool TForm1::querySaveChanges()
{
    // A description still being typed belongs to the configuration that is asked about.
    m_tree->endDescriptionEdit();
    if (!m_cfg.isChanged())
        return true;
    // True lets the caller go on and false stops it. "No" leaves the changed flag set: if the
    // caller then gives up, for instance because a download fails, the changes still count as
    // unsaved.
    switch (Base::AskYesNoCancel(kNeedSave)) {
    case Messages::Answer::Yes:
        // Going on after a failed or cancelled save would lose the changes.
        return MI_SaveClick();
    case Messages::Answer::No:
        return true;
    default:
        return false;
    }
}

void TForm1::MI_NeuClick()
{
    if (!querySaveChanges())
        return;
    m_btUpdate->setEnabled(true);
    m_tree->endDescriptionEdit();
    m_cfg.resetToNew();
    // Told right after the reset and before the editors are touched, because the context may still
    // refer to nodes of the former trees.
    m_ctx->treesWereReplaced();
    m_triggers->resetForNew();
    m_actions->resetForNew();
    m_actions->rebuildActuatorList();
    m_actions->rebuildMarkerList();
    m_hideUnnamed->setChecked(false);
    // The manager's pages and the LAN command window forget the last configuration's values.
    m_form9->resetControls();
    if (auto *lan = findChild<TForm22 *>(QStringLiteral("TForm22"), Qt::FindDirectChildrenOnly))
        lan->clearCommand();
    m_form20->hide();
    m_markerSelection->setChecked(false);
    m_ctx->resetEditMode();
    m_tree->clearNodeSelection();
    m_tree->setFocusedNode(nullptr, false);
    Markers::setListChanged(true);
    m_triggers->rebuildChannelList();
    m_form20->rewriteLabels();
    // Cleared after the lists and selections have been reset, so that a change reported by one of
    // these steps does not leave the new configuration marked. The caption is renewed afterwards,
    // as it depends on the flag.
    m_cfg.clearChanged();
    // The headers of the manual scene page, whatever row had the focus before.
    m_tree->setHeadersForKind(nkManual, false);
    updateCaption();
    refreshMarkerViews();
}

// Brings the context and the views in line with a configuration that loadWhole() has just taken
// over. The context comes first, since the lists are built on it. Without any scene no node gets
// the focus.
void TForm1::afterLoad()
{
    m_ctx->treesWereReplaced();
    m_actions->rebuildActuatorList(ActionEditor::ChooseFirst);
    m_actions->rebuildMarkerList();
    m_triggers->rebuildChannelList();
    m_triggers->setCoordinates(m_cfg.latitude, m_cfg.longitude);
    m_hideUnnamed->setChecked(m_cfg.hideUnnamedMarkers);
    m_triggers->setCurrentIndex(TriggerEditor::PageButton);
    if (SceneNode *first = m_cfg.scenes.firstChild())
        m_tree->setFocusedNode(first);
    Markers::setListChanged(true);
    m_form20->rewriteLabels();
    updateCaption();
    refreshMarkerViews();
}

bool TForm1::OpenConfiguration(const QString &path, bool addToRecent)
{
    if (path.isEmpty())
        return false;
    // Checked before the save question, so the user is not asked to save for a file that cannot be
    // opened at all.
    if (!QFileInfo(path).isFile()) {
        ShowMessageBox(QString::fromUtf8(kMsgFileMissing));
        return false;
    }
    if (!querySaveChanges())
        return false;
    return openAsked(path, addToRecent);
}

// Opens without asking about unsaved changes; the caller must have done that. OpenConfiguration()
// and MI_LoadFromDeviceClick() both ask first and then come here, so the question appears once.
bool TForm1::openAsked(const QString &path, bool addToRecent)
{
    m_tree->endDescriptionEdit();
    LoadOptions opts;
    // The wrong-format message carries the warning icon.
    opts.onMessage = [](const QString &msg) { showTranslated(msg, Messages::Kind::Warning); };
    if (!loadWhole(path, opts))
        return false;
    // Only a file that was really loaded enters the recent list.
    if (addToRecent)
        addRecent(path);
    return true;
}

bool TForm1::loadWhole(const QString &path, const LoadOptions &opts)
{
    // Read into a fresh configuration; a file that is not readable to its end leaves the
    // current configuration, its changed flag and the recent list as they were.
    Configuration fresh;
    // The fresh configuration starts with the present values and not with the defaults; the file
    // is then read over them.
    m_cfg.copyValuesTo(fresh);
    if (!LoadConfiguration(path, fresh, opts).ok)
        return false;
    // Reached only after a complete read. afterLoad() has to follow directly, because until then
    // the views belong to the replaced configuration.
    m_cfg.takeOver(fresh);
    afterLoad();
    return true;
}

void TForm1::MI_OpenClick()
{
    // The endings are given in both spellings, because some file dialogs distinguish upper and
    // lower case.
    const QString filter = Translate(QStringLiteral("Alle Dateien")) + QStringLiteral(" (*.hbc *.HBC *.cbl *.CBL);;Harbix ")
                           + Translate(QStringLiteral("Konfiguration")) + QStringLiteral(" (*.hbc *.HBC);;Corbel ")
                           + Translate(QStringLiteral("Konfiguration")) + QStringLiteral(" (*.cbl *.CBL)");
    const QString file = chooseFile(false, filter, RecentFiles::read(IniFile::harbix()).value(0));
    if (!file.isEmpty())
        OpenConfiguration(file, true);
}

bool TForm1::saveTo(const QString &path)
{
    QString error;
    // The file name in the configuration is not touched here, so "Speichern unter" can wait for
    // success before it takes the new name. Without an error text the box at least names the path.
    if (!SaveConfiguration(path, m_cfg, &error)) {
        showTranslated(error.isEmpty() ? path : error, Messages::Kind::Critical);
        return false;
    }
    updateCaption();
    return true;
}

bool TForm1::MI_SaveClick()
{
    // The shortcut leaves the focus in a running description edit: what was typed is saved.
    m_tree->endDescriptionEdit();
    if (m_cfg.fileName.isEmpty())
        return MI_SaveAsClick();
    if (!m_cfg.fileName.endsWith(QLatin1String(".hbc"))) {
        // A configuration of another kind is saved beside the original under the new ending:
        // "home.cbl" becomes "home.hbc", and "home.v2.cbl" becomes "home.v2.hbc" because only the
        // last ending is cut. The comparison respects case, so ".HBC" is rewritten to ".hbc" as
        // well.
        const QFileInfo info(m_cfg.fileName);
        m_cfg.fileName = info.dir().filePath(info.completeBaseName() + QStringLiteral(".hbc"));
        addRecent(m_cfg.fileName);
    }
    return saveTo(m_cfg.fileName);
}

bool TForm1::MI_SaveAsClick()
{
    m_tree->endDescriptionEdit();
    const QString filter = QStringLiteral("Harbix ") + Translate(QStringLiteral("Konfiguration")) + QStringLiteral(" (*.hbc *.HBC)");
    QString file = chooseFile(true, filter, m_cfg.fileName);
    if (file.isEmpty())
        return false;
    // Only a name without any ending is completed: "home" becomes "home.hbc", while "home.old" is
    // saved as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".hbc");
    if (!saveTo(file))
        return false;
    // Set after the save succeeded; a failed attempt keeps the old name, and the next "Speichern"
    // still goes to the old file. The caption is renewed once more for the new name.
    m_cfg.fileName = file;
    updateCaption();
    addRecent(file);
    return true;
}

bool TForm1::MI_LoadFromDeviceClick()
{
    // Asked before the download, so a cancelled question costs no request to the gateway.
    if (!querySaveChanges())
        return false;
    if (!DownloadConfiguration(Link::CurrentGatewayTarget()))
        return false;
    const QString file = Link::DownloadedConfigurationPath();
    // Already asked above; the copy replaces the configuration.
    if (!QFileInfo(file).isFile() || !openAsked(file, false) || m_cfg.fileName.isEmpty())
        return false;
    // The name comes from the gateway: only its file-name part is used, so it cannot point
    // outside the settings folder. The program folder is not writable once installed.
    QString name = QFileInfo(m_cfg.configName).fileName();
    if (name.isEmpty())
        name = QStringLiteral("config.hbc");
    // The new name is set before saving. Otherwise MI_SaveClick() would write to the downloaded
    // copy and not to the user's own file.
    m_cfg.fileName = AppPaths::inSettings(name);
    updateCaption();
    if (!MI_SaveClick())
        return false;
    // Read from the configuration and not from the name above, because MI_SaveClick() may have
    // changed the ending.
    setStatusText(Translate(QStringLiteral("Die Konfiguration wurde gespeichert unter:")) + QLatin1Char(' ')
                  + QDir::toNativeSeparators(m_cfg.fileName));
    return true;
}

// ---- other commands -------------------------------------------------------------------

void TForm1::BT_UpdateClick()
{
    emit transferRequested();
    // The transfer reaches this window through the shell: the configuration and the two buttons as
    // pointers, saving and status text as functions. The receiver modes are those the trigger
    // editor shows now.
    TransferShell shell;
    shell.window = this;
    shell.cfg = &configuration();
    shell.transferButton = transferButton();
    shell.browserButton = browserButton();
    shell.save = [this] { return MI_SaveClick(); };
    shell.status = [this](const QString &text) { setStatusText(text); };
    shell.mode433 = m_triggers->mode433();
    shell.mode868 = m_triggers->mode868();
    RunTransfer(shell);
}

QString TForm1::browserUrl() const
{
    const ShellHooks::CloudAccess cloud = ShellHooks::cloudAccess();
    // The cloud comes before the gateway and needs no selected device. If no start page is
    // configured the result is empty, and BT_BrowserClick() then opens nothing.
    if (!cloud.login.isEmpty() && cloud.hasPassword)
        return cloud.startPage;
    if (!RequireDevice())
        return QString();
    const QString host = Link::CurrentGatewayTarget().hostWithPort();
    if (host.isEmpty())
        return QString();
    return QStringLiteral("http://") + host + QStringLiteral("/index.htm");
}

void TForm1::BT_BrowserClick()
{
    const QString url = browserUrl();
    if (url.isEmpty())
        return;
    const QUrl u(url);
    QString why;
    // Asked before the address leaves the program, since the system's browser is not bound by the
    // guard. A refusal without a reason of its own gets the general text.
    if (!NetworkGuard::allowHost(u.host(), &why)) {
        ShowMessageBox(why.isEmpty() ? NetworkGuard::refusalText(u.host()) : why);
        return;
    }
    QDesktopServices::openUrl(u);
}

void TForm1::MI_SysInfoClick() { m_form2->exec(); }

void TForm1::MI_MarkerSelectionClick()
{
    if (m_form20->isVisible()) {
        m_form20->hide();
        return;
    }
    // Refreshed before it is shown, because refreshMarkerViews() passes over the window while it
    // is hidden.
    m_form20->refresh();
    m_form20->show();
    m_form20->dockTo(this);
    m_form20->raise();
}

void TForm1::MI_HideUnnamedMarkersClick()
{
    // The configuration holds the value and the check mark follows it. The click has already
    // switched the mark, and setting it again corrects it if the two had drifted apart.
    m_cfg.hideUnnamedMarkers = !m_cfg.hideUnnamedMarkers;
    m_hideUnnamed->setChecked(m_cfg.hideUnnamedMarkers);
    m_cfg.MarkChanged();
}

void TForm1::MI_DefaultMarkerColoursClick()
{
    if (!Base::AskOkCancel(QStringLiteral("Möchten Sie wirklich aktualisieren?")))
        return;
    Markers::resetColours(m_cfg);
    refreshMarkerViews();
}

void TForm1::openMarkerConfig(int marker)
{
    // Loaded first, as exec() returns only when the dialog is closed.
    m_form13->loadMarker(marker);
    m_form13->exec();
}

void TForm1::MI_PrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printTree(printer);
}

bool TForm1::printTree(QPrinter &printer)
{
    // The whole tree, expanded, with its header, page by page.
    const SceneTreeModel *model = m_tree->sceneModel();
    ScenePrintOptions o;
    // The headers come from the model, so the printed columns carry the titles the tree shows at
    // the moment, in the current language.
    o.header0 = model->headerData(0, Qt::Horizontal).toString();
    o.header1 = model->headerData(1, Qt::Horizontal).toString();
    o.fontFamily = UiFontFamily();
    if (Editor::PrintSceneTree(printer, m_cfg, o))
        return true;
    // Printed into a file that cannot be written: no page came out, and the user is told.
    if (!printer.outputFileName().isEmpty())
        showTranslated(Translate(QStringLiteral("Die Datei konnte nicht geschrieben werden:")) + QLatin1Char(' ')
                           + QDir::toNativeSeparators(printer.outputFileName()),
                       Messages::Kind::Critical);
    return false;
}

void TForm1::MI_ChooseBackgroundClick()
{
    const QString filter = QStringLiteral("JPG ") + Translate(QStringLiteral("Dateien")) + QStringLiteral(" (*.jpg *.JPG)");
    const QString file = chooseFile(false, filter, QString());
    if (!file.isEmpty() && QFileInfo(file).isFile())
        setBackgroundPicture(file);
}

namespace {
bool writeScaled(const QImage &img, int width, const QString &path)
{
    // The image writer does not create folders, and the user's copy may be the first file in this
    // one.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The height follows the width: a picture of 2000 x 1000 becomes 540 x 270 for the theme and
    // 1280 x 640 for the cloud pages.
    const QImage scaled = img.scaledToWidth(width, Qt::SmoothTransformation);
    QImageWriter w(path, "jpeg");
    w.setQuality(60);
    return w.write(scaled);
}

// The user's copies of the shipped pictures: the shipped data stay as installed.
QString userPicture(const char *relative)
{
    return QDir(AppPaths::userDataFolder()).filePath(QLatin1String(relative));
}
}

bool TForm1::setBackgroundPicture(const QString &jpegPath)
{
    const QImage img(jpegPath);
    if (img.isNull()) {
        ShowMessageBox(QStringLiteral("Die Datei konnte nicht geladen werden, da das Datenformat nicht stimmt!"));
        return false;
    }
    // Taken after the picture was read, so a refused file leaves no undo point, and before the
    // first file is written.
    m_ctx->SaveUndoPoint();
    // If the first copy fails, the second is not attempted.
    const bool ok = writeScaled(img, 540, userPicture("Theme 2/pic/back.jpg"))
                    && writeScaled(img, 1280, userPicture("cloud/pic/back.jpg"));
    // Set also after a failure, because the first picture may already have been replaced.
    m_webChanged = true;
    if (!ok)
        showTranslated(AppPaths::userDataFolder(), Messages::Kind::Warning);
    return ok;
}

void TForm1::MI_RemoveBackgroundClick()
{
    // The theme's original picture becomes the background again.
    const QString original = AppPaths::inProgram(QStringLiteral("Theme 2/back.jpg"));
    const QString current = userPicture("Theme 2/pic/back.jpg");
    // Removed first, because QFile::copy() does not overwrite an existing file. If the theme has
    // no original picture, the place stays empty.
    QFile::remove(current);
    if (QFileInfo(original).isFile()) {
        QDir().mkpath(QFileInfo(current).absolutePath());
        QFile::copy(original, current);
    }
    // The cloud pages get no replacement; their copy is just removed.
    QFile::remove(userPicture("cloud/pic/back.jpg"));
    m_webChanged = true;
}

void TForm1::updateCheckFinished(const QString &newest)
{
    Settings settings;
    const UpdateDecision d = DecideUpdateNotice(settings.updateMessageCount(), m_updateShown, newest, kProgramVersion);
    if (d.newCount == 0)
        m_updateShown = true;
    // Stored before the question, so the count is kept whatever the user answers. A count of 0 has
    // also set m_updateShown, which goes into the next decision of this run.
    settings.setUpdateMessageCount(d.newCount);
    if (!d.ask)
        return;
    const QString text = Translate(QStringLiteral("Es ist eine neue Version von Harbix verfügbar!")) + QStringLiteral("\n\n")
                         + Translate(QStringLiteral("Möchten Sie die Download Seite öffnen?"));
    if (showTranslated(text, Messages::Kind::Question, Messages::OkButton | Messages::CancelButton) != Messages::Answer::Ok)
        return;
    // The address comes from the settings, so it can be empty or malformed; in that case, or if
    // the guard refuses the host, nothing is opened and no message appears.
    const QUrl page(UpdateSettings::downloadPageUrl(settings.ini()));
    if (page.isValid() && !page.isEmpty() && NetworkGuard::allowHost(page.host()))
        QDesktopServices::openUrl(page);
}

// ---- window events --------------------------------------------------------------------

void TForm1::storeSettingsAtClose()
{
    Settings settings;
    const QRect g = geometry();
    // The position is taken with the window frame and the size without it, since move() and
    // resize() in restoreGeometry() count the same way; mixed up, the window would wander at each
    // start. For a maximised or minimised window the rectangle it would return to is stored.
    settings.setWindowRect(isMaximized() || isMinimized() ? normalGeometry() : QRect(frameGeometry().topLeft(), g.size()));
    settings.setWindowState(isMaximized() ? Settings::Maximised : isMinimized() ? Settings::Minimised : Settings::Normal);
    settings.setShowBalloonCount(m_balloonCount);
    settings.setMode433(m_mode433);
    settings.setMode868(m_mode868);
}

void TForm1::closeEvent(QCloseEvent *e)
{
    if (!querySaveChanges()) {
        // An ignored event keeps the window open, with the undo files and the settings as they
        // were.
        e->ignore();
        return;
    }
    // From here on changeEvent() no longer sends the window to the notification area.
    m_closing = true;
    m_ctx->undoStore().flush(); // no point file may appear after the deletion
    UndoStore::deleteFiles(AppPaths::settingsFolder());
    storeSettingsAtClose();
    // The marker window is a window of its own and would otherwise stay on the screen. The tray
    // entry goes for the same reason.
    m_form20->hide();
    m_tray->hide();
    e->accept();
    QMainWindow::closeEvent(e);
}

void TForm1::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && isMinimized() && m_started && !m_closing
        && QSystemTrayIcon::isSystemTrayAvailable()) {
        // The program lives on in the notification area.
        QTimer::singleShot(0, this, [this] {
            // Runs from the event loop after the state change has been handled, so the window is
            // not hidden in the middle of it.
            hide();
            m_tray->show();
            // Asked once for each minimising, because the call also counts the balloon.
            if (noteMinimised()) {
                m_tray->showMessage(QStringLiteral("Harbix"),
                                    Translate(QStringLiteral("Harbix befindet sich nun in der Taskleiste. Bitte aklicken zum "
                                                             "Wiederherstellen!"))
                                        .left(255),
                                    QSystemTrayIcon::Information, 3000);
            }
        });
    }
}

bool TForm1::noteMinimised()
{
    // At most ten balloons in all runs: the counter is stored at close.
    if (m_balloonCount >= 10)
        return false;
    // A count of 9 rises to 10 and still shows the balloon; at 10 the answer is no, and the count
    // stays.
    ++m_balloonCount;
    return true;
}

void TForm1::moveEvent(QMoveEvent *e)
{
    QMainWindow::moveEvent(e);
    // A move can be reported before the constructor has made the marker window, hence the test of
    // the pointer.
    if (m_form20 && m_form20->isVisible())
        m_form20->followMain(this);
}

void TForm1::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    // The first panel takes all the width gained over the minimum: 300 at 886 pixels, 414 at 1000.
    // The marker strip keeps its fixed width.
    if (m_panel0)
        m_panel0->setFixedWidth(qMax(300, width() - kMinWidth + 300));
    if (m_form20 && m_form20->isVisible())
        m_form20->followMain(this);
}
