/*
 * Shows a gateway's settings on tab pages and carries them between the widgets, the settings file
 * and the gateway. SetupFields is the common form: fields gathers the widgets into one and
 * setFields spreads one out again, and loading, replies and applying go through this pair. m_marks
 * records which groups the user touched; runApply passes it to Link::ApplySetup, and it must
 * survive a setFields. Status reads, WiFi scans and the login check run in threads owned by the
 * window and report through queued signals. Search, selection and replies come from EventChannel,
 * which may be null, so its uses are guarded.
 */
#include "link/ui/TForm14.h"

#include "base/AppPaths.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Messages.h"
#include "base/Translate.h"
#include "link/AccessData.h"
#include "link/DeviceList.h"
#include "link/EventChannel.h"
#include "link/Firmware.h"
#include "link/FirmwareUpdate.h"
#include "link/GatewayClient.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Extra data on the rows of the network list. A row without a channel is drawn as a bare name,
// which is how NetworkDelegate tells "Anderes" from a network found by a scan.
constexpr int ChannelRole = Qt::UserRole + 10;
constexpr int QualityRole = Qt::UserRole + 11;

// Names a new widget and hands it back with its concrete type, so creation, naming and assignment
// fit into one expression.
template <class W>
W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QLabel *label(const QString &german, QWidget *parent = nullptr)
{
    return new QLabel(german, parent);
}

// The device list as drawn: text, a seen-square, "M" or "E" for master and extenders.
class DeviceDelegate : public QStyledItemDelegate
{
public:
    // The delegate reads the window's state through these two functions at paint time. Either may
    // be empty; paint tests them before the call.
    std::function<QChar(const QString &address)> mark;    // 'M', 'E' or null
    std::function<bool()> cloudComplete;
    QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        // The fixed height of 24 fits the 18-pixel square with 3 pixels above and below.
        return {QStyledItemDelegate::sizeHint(o, i).width(), 24};
    }
    // Draws the row itself instead of calling the base class. The painter is shared with the other
    // rows, so its font and pen are saved at the start and restored at the end.
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        QStyleOptionViewItem opt(o);
        initStyleOption(&opt, i);
        p->save();
        if (opt.state & QStyle::State_Selected)
            p->fillRect(opt.rect, opt.palette.highlight());
        QFont f = opt.font;
        f.setPointSize(10);
        p->setFont(f);
        const QString text = i.data().toString();
        p->drawText(opt.rect.adjusted(10, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
        p->setPen(opt.palette.color(QPalette::Button));
        p->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
        // The two special rows are recognised by their caption, so the comparison must use the
        // same text as the model. The manual row gets no square, as there is no device to report
        // on.
        const bool manual = text == DeviceListModel::manualCaption();
        const bool cloud = text == DeviceListModel::cloudCaption();
        if (!manual) {
            const QRect sq(opt.rect.left() + 136, opt.rect.top() + 3, 18, 18);
            // For the cloud row green means that login and password are both filled in; for a
            // gateway it is the model's seen flag.
            const bool green = cloud ? (cloudComplete && cloudComplete()) : i.data(DeviceListModel::SeenRole).toBool();
            p->fillRect(sq, green ? QColor(0, 255, 0) : QColor(255, 0, 0));
            // DeviceHost reduces the row's text before the lookup, because the result is compared
            // with the addresses in the extender fields. The cloud row gets no letter.
            const QChar m = cloud || !mark ? QChar() : mark(DeviceHost(text, false, QStringLiteral("80")));
            if (!m.isNull()) {
                p->setPen(QColor(192, 192, 192));
                p->drawRect(sq);
                QFont b = f;
                b.setBold(true);
                p->setFont(b);
                p->setPen(Qt::gray);
                p->drawText(sq, Qt::AlignCenter, QString(m));
            }
        }
        p->restore();
    }
};

// The WiFi list as drawn: name, " (Kanal n) " and four signal bars.
class NetworkDelegate : public QStyledItemDelegate
{
public:
    // Scanned networks and names the user entered with Enter carry a channel and get the suffix
    // and bars; other rows are drawn as text alone.
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        QStyleOptionViewItem opt(o);
        initStyleOption(&opt, i);
        p->save();
        if (opt.state & QStyle::State_Selected)
            p->fillRect(opt.rect, opt.palette.highlight());
        QString text = i.data().toString();
        const QVariant channel = i.data(ChannelRole);
        if (channel.isValid())
            text += QStringLiteral(" (") + Translate(QStringLiteral("Kanal")) + QLatin1Char(' ') + channel.toString()
                + QStringLiteral(") ");
        p->drawText(opt.rect.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        if (channel.isValid()) {
            // The four bars are 4, 8, 12 and 16 pixels high, start 210, 215, 220 and 225 pixels
            // from the left and share a base line. A result of 2 colours the first two green and
            // the rest grey.
            const int bars = Link::SignalBars(i.data(QualityRole).toInt());
            for (int b = 0; b < 4; ++b) {
                const int h = 4 * (b + 1);
                const QRect r(opt.rect.left() + 210 + 5 * b, opt.rect.bottom() - 4 - h, 4, h);
                p->fillRect(r, b < bars ? QColor(0, 160, 0) : QColor(160, 160, 160));
            }
        }
        p->restore();
    }
};

// An address octet: digits only, at most three, a value of at most `max`.
class OctetValidator : public QValidator
{
public:
    OctetValidator(int max, QObject *parent) : QValidator(parent), m_max(max) {}
    // Works while typing: Invalid refuses the keystroke. With a limit of 255, "30" is accepted but
    // a further 0 is not, since 300 is too large. An empty field is Intermediate, so the old
    // digits can be deleted first.
    State validate(QString &input, int &) const override
    {
        if (input.isEmpty())
            return Intermediate;
        if (input.size() > 3)
            return Invalid;
        for (QChar c : input)
            if (!c.isDigit())
                return Invalid;
        return input.toInt() <= m_max ? Acceptable : Invalid;
    }
    // Without it an empty field is not acceptable, and leaving it would not finish the edit.
    void fixup(QString &input) const override
    {
        if (input.isEmpty())
            input = QStringLiteral("0");
    }
private:
    int m_max;
};

// Turns tenths of a degree into text with a decimal comma and a plus sign: 15 gives "+1,5°C", -5
// gives "-0,5°C" and 0 gives "0,0°C".
QString offsetText(int tenths)
{
    QString t = QString::number(tenths / 10.0, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
    if (tenths > 0)
        t.prepend(QLatin1Char('+'));
    return t + QStringLiteral("°C");
}

// Stands in the labels while a version or MAC is unknown. Accessors such as macLabel return the
// label's text, so their callers can receive this too; m_mac is empty in that case.
const QString kNone = QStringLiteral("-/-");
} // namespace

// The order is fixed by what each step uses: buildFirmwarePage connects to m_firmware,
// connectEvents needs the widgets, and loadFromSettings fills them and may select a device, which
// the handlers connected before it must see.
TForm14::TForm14(EventChannel *events, DeviceListModel &list, QWidget *parent)
    : QDialog(parent), m_events(events), m_list(list)
{
    setObjectName(QStringLiteral("Form14"));
    setWindowTitle(QStringLiteral("Domora Setup"));
    m_firmware = new FirmwareUpdate(this);
    m_firmware->setEventChannel(events);
    build();
    connectEvents();
    loadFromSettings();
}

// Deleting a QThread that still runs aborts the program, and the child threads would be deleted
// right after this body. The scan is cancelled first to shorten the wait.
TForm14::~TForm14()
{
    if (m_scan)
        m_scan->cancel();
    // The workers are children of this window: let them finish before they go.
    for (QThread *t : findChildren<QThread *>())
        t->wait();
}

// ------------------------------------------------------------------------ building

void TForm14::build()
{
    // Puts the device row, the pages and the buttons together. The loop that switches off
    // auto-default comes after the layouts are filled, because it finds only buttons that are
    // already children of the dialog.
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(label(QStringLiteral("Gerät:")));
    m_devices = named(new QComboBox, "CB_Devices");
    // The box shows the shared model itself, so devices found elsewhere appear without any
    // copying.
    m_devices->setModel(&m_list);
    m_devices->setMinimumWidth(160);
    // A typed address must go through confirmManualEntry; otherwise the box would try to insert it
    // into the model on Enter.
    m_devices->setInsertPolicy(QComboBox::NoInsert);
    auto *delegate = new DeviceDelegate;
    // A view does not take ownership of its delegate, so the box is made its parent.
    delegate->setParent(m_devices);
    // Looks the address up in the extender fields: slot 0 is the master, 1 to 8 are extenders. An
    // empty address is turned away first, or it would match an unused slot. Since the fields are
    // read at each paint, a changed assignment needs no more than a repaint.
    delegate->mark = [this](const QString &address) -> QChar {
        if (address.isEmpty())
            return {};
        if (m_extIP[0]->text() == address)
            return QLatin1Char('M');
        for (int n = 1; n <= 8; ++n)
            if (m_extIP[size_t(n)]->text() == address)
                return QLatin1Char('E');
        return {};
    };
    delegate->cloudComplete = [this] { return !m_cloudLogin->text().isEmpty() && !m_cloudPwd->text().isEmpty(); };
    m_devices->setItemDelegate(delegate);
    top->addWidget(m_devices, 1);
    m_search = named(new QPushButton(QStringLiteral("Suchen")), "BT_Search");
    top->addWidget(m_search);
    root->addLayout(top);

    // The tabs must be added in the order of SetupPage, because currentPage, showPage and
    // showCloudPages cast between its values and the tab index.
    m_pages = named(new QTabWidget, "PC_Setup");
    m_pages->addTab(buildWlanPage(), QStringLiteral("WLAN Setup"));
    m_pages->addTab(buildMorePage(), QStringLiteral("Weiteres"));
    m_pages->addTab(buildTempPage(), QStringLiteral("Temp. Sensoren"));
    m_pages->addTab(buildEmailPage(), QStringLiteral("E-Mail Setup"));
    m_pages->addTab(buildExtenderPage(), QStringLiteral("Extender"));
    m_pages->addTab(buildCloudPage(), QStringLiteral("Alexa und Cloud"));
    m_pages->addTab(buildWebPage(), QStringLiteral("Web Optionen"));
    m_pages->addTab(buildFirmwarePage(), QStringLiteral("Firmware Update"));
    root->addWidget(m_pages, 1);
    // All page tabs in view, in every language and font: no scroll arrows, so the layout
    // makes the window as wide as its tabs (840 at least).
    m_pages->tabBar()->setUsesScrollButtons(false);
    m_pages->setElideMode(Qt::ElideNone);
    resize(840, height());

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = named(new QPushButton(QStringLiteral("OK")), "BT_OK");
    m_apply = named(new QPushButton(QStringLiteral("Übernehmen")), "bt_apply");
    m_cancel = named(new QPushButton(QStringLiteral("Abbrechen")), "BT_Cancel");
    buttons->addWidget(m_ok);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    root->addLayout(buttons);
    // Enter in a field (the device list, the network name) must not press a button.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    connect(m_ok, &QPushButton::clicked, this, &TForm14::BT_OKClick);
    connect(m_apply, &QPushButton::clicked, this, &TForm14::bt_applyClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::hide);
    // F5 goes through the button's click, which does nothing while the button is disabled, so a
    // running search is not started twice.
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, m_search, &QPushButton::click);
}

QWidget *TForm14::buildWlanPage()
{
    auto *page = named(new QWidget, "TS_Wlan");
    auto *grid = new QGridLayout(page);
    grid->addWidget(label(QStringLiteral("SSID:")), 0, 0);
    m_ssid = named(new QComboBox, "CB_SSID");
    m_ssid->setEditable(true);
    m_ssid->lineEdit()->setMaxLength(32);
    m_ssid->setItemDelegate(new NetworkDelegate);
    m_ssid->itemDelegate()->setParent(m_ssid);
    // The opened list is wide enough for the signal bars (drawn up to 229 pixels from the
    // left), however narrow the field is.
    m_ssid->view()->setMinimumWidth(240);
    grid->addWidget(m_ssid, 0, 1, 1, 4);
    m_scanButton = named(new QPushButton(QStringLiteral("...")), "BT_ScanSSID");
    m_scanButton->setFixedWidth(28);
    grid->addWidget(m_scanButton, 0, 5);
    m_scanBusy = named(new QLabel(QStringLiteral("…")), "AN_Scan");
    m_scanBusy->hide();
    grid->addWidget(m_scanBusy, 0, 6);
    grid->addWidget(label(QStringLiteral("Netzwerkschlüssel:")), 1, 0);
    m_pass = named(new QLineEdit, "ED_Pass");
    m_pass->setEchoMode(QLineEdit::Password);
    // The filter shows the key in clear while the field has the focus.
    m_pass->installEventFilter(this);
    grid->addWidget(m_pass, 1, 1, 1, 4);
    m_manualIp = named(new QCheckBox(QStringLiteral("Feste IP aktivieren")), "CB_ManualIP");
    grid->addWidget(m_manualIp, 2, 0, 1, 5);

    // These three arrays run in parallel: index r picks the caption, the name prefix and the group
    // of four fields. Row 0 is the device's own address, which the conditions on r below rely on.
    const char *rows[] = {"IP-Adresse:", "Subnet Mask:", "Default Gateway:", "Prim. DNS Server:"};
    const char *prefixes[] = {"ED_IP", "ED_Sub", "ED_Gate", "ED_DNS"};
    std::array<QLineEdit *, 4> *groups[] = {&m_ip, &m_sub, &m_gate, &m_dns};
    for (int r = 0; r < 4; ++r) {
        auto *l = label(QString::fromUtf8(rows[r]));
        // Captions and fields are collected together, so the fixed-IP box can switch them as one.
        // eventFilter also uses the list to recognise an address field.
        m_addressWidgets << l;
        grid->addWidget(l, 3 + r, 0);
        for (int o = 0; o < 4; ++o) {
            auto *e = new QLineEdit;
            e->setObjectName(QLatin1String(prefixes[r]) + QString::number(o + 1));
            e->setMaxLength(3);
            e->setFixedWidth(40);
            // The last octet of the device address stops at 254, as 255 is the broadcast address
            // in the usual network of 256 addresses. The other fields need 255, for instance in a
            // mask.
            e->setValidator(new OctetValidator(r == 0 && o == 3 ? 254 : 255, e));
            e->installEventFilter(this);
            (*groups[r])[size_t(o)] = e;
            m_addressWidgets << e;
            grid->addWidget(e, 3 + r, 1 + o);
            // textEdited reports typing only, so setFields neither marks the group nor starts the
            // copying. Typing 192.168.5 into the address gives gateway and DNS the same three
            // octets and leaves their fourth alone. The copies use setText and so do not trigger
            // this handler again.
            connect(e, &QLineEdit::textEdited, this, [this, r, o](const QString &t) {
                m_marks.wifi = true;
                if (r == 0 && o < 3) { // the first three octets follow into gateway and DNS
                    m_gate[size_t(o)]->setText(t);
                    m_dns[size_t(o)]->setText(t);
                }
            });
            connect(e, &QLineEdit::editingFinished, e, [e] {
                if (e->text().isEmpty())
                    e->setText(QStringLiteral("0"));
            });
        }
    }
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(7, 1); // the fields stay beside their labels; the room is on the right
    connect(m_pass, &QLineEdit::textEdited, this, [this] { m_marks.wifi = true; });
    // toggled also fires when setFields changes the box, so the fields follow a loaded value. The
    // focus moves only in a visible window, where a click is the likely cause.
    connect(m_manualIp, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget *w : m_addressWidgets)
            w->setEnabled(on);
        if (on && isVisible())
            m_ip[0]->setFocus();
    });
    connect(m_scanButton, &QPushButton::clicked, this, &TForm14::BT_ScanSSIDClick);
    // activated comes from a choice by the user, not from setCurrentIndex in fillNetworks. The
    // compared text must be the translated one that fillNetworks adds.
    connect(m_ssid, &QComboBox::activated, this, [this](int row) {
        if (m_ssid->itemText(row) != Translate(QStringLiteral("Anderes")))
            return;
        m_ssid->removeItem(row); // "Anderes": the user types a name
        m_ssid->setEditText(QString());
        m_ssid->setFocus();
    });
    // Enter adds a typed name to the list unless it is empty or already there. It gets channel 0
    // and quality 100, so it is drawn with a channel suffix and bars like a scanned network.
    connect(m_ssid->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        const QString name = m_ssid->currentText().trimmed();
        if (name.isEmpty() || m_ssid->findText(name) >= 0)
            return;
        m_ssid->addItem(name);
        m_ssid->setItemData(m_ssid->count() - 1, 0, ChannelRole);
        m_ssid->setItemData(m_ssid->count() - 1, 100, QualityRole);
        m_ssid->setCurrentIndex(m_ssid->count() - 1);
    });
    return page;
}

QWidget *TForm14::buildMorePage()
{
    auto *page = named(new QWidget, "TS_Weiteres");
    auto *v = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    m_gmt = named(new QComboBox, "CB_GMT");
    // The position is the value: index 1 is GMT + 1, and fields stores the bare index. The
    // thirteen cities must therefore match the range 0 to 12.
    const char *cities[] = {"London", "Berlin", "Athen", "Moskau", "Dubai", "Karachi", "Dhaka",
                            "Bangkok", "Peking", "Tokio", "Sydney", "Noumea", "Auckland"};
    for (int i = 0; i <= 12; ++i)
        m_gmt->addItem(QStringLiteral("GMT + %1 (%2)").arg(i).arg(QLatin1String(cities[i])));
    m_gmt->setProperty("hxNoTranslate", true);
    form->addRow(label(QStringLiteral("Zeitzone:")), m_gmt);
    v->addLayout(form);

    auto *dnsRow = new QHBoxLayout;
    m_useDns = named(new QCheckBox(QStringLiteral("DNS Service")), "cb_useDNS");
    dnsRow->addWidget(m_useDns);
    m_dnsLabel = named(new QLabel, "lb_dnsURL");
    m_dnsLabel->setCursor(Qt::PointingHandCursor);
    m_dnsLabel->installEventFilter(this);
    m_dnsLabel->hide();
    dnsRow->addWidget(m_dnsLabel, 1);
    m_dnsNote = named(new QLabel(QStringLiteral(": ext.Port")), "lb_extPort");
    m_dnsNote->setProperty("hxNoTranslate", true);
    m_dnsNote->hide();
    dnsRow->addWidget(m_dnsNote);
    v->addLayout(dnsRow);

    auto *logRow = new QHBoxLayout;
    m_logging = named(new QCheckBox(QStringLiteral("Logging")), "cb_logging");
    logRow->addWidget(m_logging);
    m_logPass = named(new QLineEdit, "ed_logPass");
    m_logPass->setMaxLength(16);
    m_logPass->setPlaceholderText(QStringLiteral("Kennwort"));
    m_logPass->installEventFilter(this);
    logRow->addWidget(m_logPass);
    m_logButton = named(new QPushButton(QStringLiteral("...")), "bt_logURL");
    // The button follows the logging box through the toggled connection below; this is the state
    // for an unticked box.
    m_logButton->setEnabled(false);
    logRow->addWidget(m_logButton);
    v->addLayout(logRow);

    m_ledsOff = named(new QCheckBox(QStringLiteral("LED immer aus")), "CB_ledsOff");
    v->addWidget(m_ledsOff);

    auto *auth = named(new QGroupBox(QStringLiteral("Authentifizierung (optional)")), "GB_Auth");
    auto *af = new QFormLayout(auth);
    m_loginName = named(new QLineEdit, "ED_LoginName");
    m_loginPass = named(new QLineEdit, "ED_LoginPass");
    const auto *loginChars = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-z]{0,15}")), this);
    for (QLineEdit *e : {m_loginName, m_loginPass}) {
        e->setMaxLength(15);
        e->setValidator(loginChars);
        // Only typing marks the access group; values set by a reply or by accessDataChanged do
        // not.
        connect(e, &QLineEdit::textEdited, this, [this] { m_marks.access = true; });
    }
    af->addRow(label(QStringLiteral("Login:")), m_loginName);
    af->addRow(label(QStringLiteral("Kennwort:")), m_loginPass);
    m_port = named(new QLineEdit(QStringLiteral("80")), "ED_Port");
    // Admits 0 to 65535 by splitting on the leading digits: up to four digits of any kind, then
    // 00000 to 59999, 60000 to 64999, 65000 to 65499, 65500 to 65529 and 65530 to 65535. 65536
    // matches none of them. An empty field passes.
    m_port->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("([0-9]{0,4}|[0-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])")), m_port));
    m_port->hide(); // the port is fixed at 80 now; kept for gateways that still report another
    af->addRow(m_port);
    // Another port also changes how the gateway is reached, so a reconnect is marked along with
    // the access data.
    connect(m_port, &QLineEdit::textEdited, this, [this] {
        m_marks.access = true;
        m_marks.reconnect = true;
    });
    v->addWidget(auth);

    auto *macRow = new QHBoxLayout;
    macRow->addWidget(label(QStringLiteral("MAC Adresse:")));
    m_macLink = named(new QLabel(kNone), "lb_mac");
    m_macLink->setCursor(Qt::PointingHandCursor);
    m_macLink->installEventFilter(this);
    macRow->addWidget(m_macLink, 1);
    v->addLayout(macRow);
    v->addStretch();

    // activated and clicked fire for the user's own actions only. With toggled or
    // currentIndexChanged, loading the settings would already mark the group.
    connect(m_gmt, &QComboBox::activated, this, [this] { m_marks.access = true; });
    for (QCheckBox *c : {m_ledsOff, m_useDns, m_logging})
        connect(c, &QCheckBox::clicked, this, [this] { m_marks.access = true; });
    // Here toggled is right: the label has to follow a loaded value as well as a click.
    connect(m_useDns, &QCheckBox::toggled, this, [this] { updateDnsLabel(); });
    connect(m_logging, &QCheckBox::toggled, m_logButton, &QPushButton::setEnabled);
    connect(m_logButton, &QPushButton::clicked, this, &TForm14::bt_logURLClick);
    return page;
}

// One row per temperature source: 0 is the internal sensor, 1 to 10 are channels and 11 is "OWM".
// The last has no slider, so m_offset and m_offsetLabel are used for 0 to 10 only.
QWidget *TForm14::buildTempPage()
{
    auto *page = named(new QWidget, "TS_Temp");
    auto *grid = new QGridLayout(page);
    grid->addWidget(label(QStringLiteral("Chart")), 0, 3);
    grid->addWidget(label(QStringLiteral("Head")), 0, 4);
    // Makes the radio buttons exclude one another, so one source is shown in the head.
    auto *heads = new QButtonGroup(page);
    for (int n = 0; n < 12; ++n) {
        m_rowName[size_t(n)] = new QLabel;
        m_rowName[size_t(n)]->setObjectName(QStringLiteral("LB_n%1").arg(n));
        m_rowName[size_t(n)]->setFixedWidth(170);
        grid->addWidget(m_rowName[size_t(n)], n + 1, 0);
        if (n < 11) {
            auto *s = new QSlider(Qt::Horizontal);
            s->setObjectName(QStringLiteral("tb_ch%1").arg(n));
            // In tenths of a degree, so the correction reaches 10,0 °C either way.
            s->setRange(-100, 100);
            s->setMinimumWidth(160);
            m_offset[size_t(n)] = s;
            grid->addWidget(s, n + 1, 1);
            m_offsetLabel[size_t(n)] = new QLabel(offsetText(0));
            m_offsetLabel[size_t(n)]->setObjectName(QStringLiteral("LB_v%1").arg(n));
            m_offsetLabel[size_t(n)]->setProperty("hxNoTranslate", true);
            grid->addWidget(m_offsetLabel[size_t(n)], n + 1, 2);
            // The label follows any change, including one from setFields. The mark hangs on the
            // next two signals instead, which report dragging and keyboard or page steps by the
            // user.
            connect(s, &QSlider::valueChanged, this, [this, n] { updateTempLabel(n); });
            connect(s, &QSlider::sliderMoved, this, [this] { m_marks.temperature = true; });
            connect(s, &QSlider::actionTriggered, this, [this] { m_marks.temperature = true; });
        }
        auto *c = new QCheckBox;
        c->setObjectName(n < 11 ? QStringLiteral("CB_a%1").arg(n) : QStringLiteral("cb_a11"));
        c->setChecked(true);
        m_chart[size_t(n)] = c;
        grid->addWidget(c, n + 1, 3);
        auto *r = new QRadioButton;
        r->setObjectName(QStringLiteral("RB_%1").arg(n));
        heads->addButton(r, n);
        m_head[size_t(n)] = r;
        grid->addWidget(r, n + 1, 4);
        connect(r, &QRadioButton::clicked, this, [this] { m_marks.temperature = true; });
    }
    // Makes sure that a source is chosen before the settings are loaded.
    m_head[0]->setChecked(true);
    auto *notes = new QVBoxLayout;
    for (const char *t : {"Oregon 1 - 5 -> Kanal 1 - 5", "Bresser 1 - 5 -> Kanal 6 - 10", "Freetec 1 - 3 -> Kanal 8 - 10",
                          "Infactory 1 - 3 -> Kanal 8 - 10"})
        notes->addWidget(label(QString::fromUtf8(t)));
    notes->addStretch();
    grid->addLayout(notes, 1, 5, 12, 1);
    grid->setRowStretch(13, 1);
    grid->setColumnStretch(1, 1);
    // Comes last because it measures the texts against the fixed width of labels that must exist
    // by then.
    updateSensorNames();
    return page;
}

QWidget *TForm14::buildEmailPage()
{
    auto *page = named(new QWidget, "TS_Email");
    auto *v = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    m_email1 = named(new QLineEdit, "ed_email1");
    m_email2 = named(new QLineEdit, "ed_email2");
    m_from = named(new QLineEdit, "ed_smtpFrom");
    // No blank and no German umlauts or sharp s in an address.
    const auto *mailChars = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^ \u00df\u00e4\u00f6\u00fc\u00c4\u00d6\u00dc]*")), this);
    for (QLineEdit *e : {m_email1, m_email2, m_from}) {
        e->setMaxLength(63);
        e->setValidator(mailChars);
    }
    // Both recipient addresses are turned to lower case while typing; the sender keeps its case.
    // setText moves the cursor to the end, so its position is put back, or typing in the middle
    // would jump. It emits no textEdited, so the handler does not call itself.
    for (QLineEdit *e : {m_email1, m_email2})
        connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
            if (t != t.toLower()) {
                const int pos = e->cursorPosition();
                e->setText(t.toLower());
                e->setCursorPosition(pos);
            }
        });
    form->addRow(label(QStringLiteral("Standard Adresse:")), m_email1);
    form->addRow(label(QStringLiteral("Alarm Adresse:")), m_email2);
    form->addRow(label(QStringLiteral("Absender (optional):")), m_from);
    v->addLayout(form);
    auto *test = named(new QPushButton(QStringLiteral("Test E-Mail verschicken")), "bt_sendTestMail");
    connect(test, &QPushButton::clicked, this, &TForm14::bt_sendTestMailClick);
    v->addWidget(test, 0, Qt::AlignLeft);
    v->addStretch();
    return page;
}

// Lays out nine slots, the master as 0 and the extenders as 1 to 8. The master has no name field,
// so m_extName[0] must not be used; the loops elsewhere test n > 0 for that.
QWidget *TForm14::buildExtenderPage()
{
    auto *page = named(new QWidget, "TS_Extender");
    auto *grid = new QGridLayout(page);
    grid->addWidget(label(QStringLiteral("Bezeichnung")), 0, 1);
    m_extMenu = named(new QMenu(this), "pm_extender");
    for (int n = 0; n <= 8; ++n) {
        const QString caption = n == 0 ? QStringLiteral("Master") : QStringLiteral("Extender %1").arg(n);
        QAction *a = m_extMenu->addAction(caption);
        a->setObjectName(QStringLiteral("mi_ext%1").arg(n));
        connect(a, &QAction::triggered, this, [this, n] { assignExtender(n); });

        auto *ip = new QLineEdit;
        ip->setObjectName(QStringLiteral("ed_extIP%1").arg(n));
        // Addresses are not typed: assignExtender copies the selected device here from the context
        // menu, and the X button empties the slot.
        ip->setReadOnly(true);
        ip->setContextMenuPolicy(Qt::CustomContextMenu);
        m_extIP[size_t(n)] = ip;
        // The slots share one menu. The chosen entry decides the slot, not the field that was
        // clicked; the field only gives the position.
        connect(ip, &QLineEdit::customContextMenuRequested, this, [this, ip](const QPoint &pos) {
            m_extMenu->popup(ip->mapToGlobal(pos));
        });
        auto *row = label(caption);
        grid->addWidget(row, n + 1, 0);
        grid->addWidget(ip, n + 1, 2);
        if (n > 0) {
            auto *name = new QLineEdit;
            name->setObjectName(QStringLiteral("ed_Ext%1").arg(n));
            m_extName[size_t(n)] = name;
            grid->addWidget(name, n + 1, 1);
            // Extender names belong to no group in m_marks; the owner is told through markChanged,
            // if it is set.
            connect(name, &QLineEdit::textEdited, this, [this] {
                if (markChanged)
                    markChanged();
            });
        }
        auto *x = new QPushButton(QStringLiteral("X"));
        x->setObjectName(QStringLiteral("bt_extX%1").arg(n));
        x->setFixedWidth(24);
        x->setProperty("hxNoTranslate", true);
        grid->addWidget(x, n + 1, 3);
        connect(x, &QPushButton::clicked, this, [this, n] { removeExtender(n); });
    }
    // Decides at opening which entries can be used. If the selected device already fills a slot,
    // or nothing is selected, none is; otherwise the empty slots are. With only the master and
    // extender 1 taken, "Extender 2" to "Extender 8" are offered.
    connect(m_extMenu, &QMenu::aboutToShow, this, [this] {
        const QString a = selectedAddress();
        bool present = false;
        for (QLineEdit *e : m_extIP)
            present = present || (!a.isEmpty() && e->text() == a);
        const auto actions = m_extMenu->actions();
        for (int n = 0; n <= 8; ++n)
            actions[n]->setEnabled(!present && !a.isEmpty() && m_extIP[size_t(n)]->text().isEmpty());
    });
    grid->setRowStretch(10, 1);
    return page;
}

QWidget *TForm14::buildCloudPage()
{
    auto *page = named(new QWidget, "TS_Cloud");
    auto *v = new QVBoxLayout(page);
    auto *alexa = named(new QGroupBox(QStringLiteral("Alexa")), "GB_Alexa");
    auto *af = new QFormLayout(alexa);
    m_amzEmail = named(new QLineEdit, "ed_amzEmail");
    af->addRow(label(QStringLiteral("E-Mail Adresse des Amazon Kontos:")), m_amzEmail);
    v->addWidget(alexa);
    auto *cloud = named(new QGroupBox(QStringLiteral("Cloud")), "GB_Cloud");
    auto *cf = new QFormLayout(cloud);
    m_cloudLogin = named(new QLineEdit, "ed_cloudLogin");
    m_cloudLogin->setMaxLength(31);
    // The login is checked when the field is left, so its mark and its check hang on the focus
    // events in eventFilter rather than on textEdited.
    m_cloudLogin->installEventFilter(this);
    m_cloudPwd = named(new QLineEdit, "ed_cloudPwd");
    m_cloudPwd->setMaxLength(31);
    m_cloudPwd->setEchoMode(QLineEdit::Password);
    m_cloudPwd->installEventFilter(this);
    cf->addRow(label(QStringLiteral("Benutzername:")), m_cloudLogin);
    cf->addRow(label(QStringLiteral("Kennwort:")), m_cloudPwd);
    m_cloudBusy = named(new QLabel(QStringLiteral("…")), "AN_Cloud");
    m_cloudBusy->hide();
    cf->addRow(m_cloudBusy);
    // The cloud service's address; a click opens it.
    m_cloudLink = named(new QLabel, "lb_cloudURL");
    m_cloudLink->setProperty("hxNoTranslate", true);
    m_cloudLink->setCursor(Qt::PointingHandCursor);
    m_cloudLink->installEventFilter(this);
    cf->addRow(m_cloudLink);
    v->addWidget(cloud);
    v->addStretch();
    connect(m_amzEmail, &QLineEdit::textEdited, this, [this] { m_marks.cloud = true; });
    connect(m_cloudPwd, &QLineEdit::textEdited, this, [this] { m_marks.cloud = true; });
    return page;
}

QWidget *TForm14::buildWebPage()
{
    auto *page = named(new QWidget, "TS_Web");
    auto *v = new QVBoxLayout(page);
    m_showFuel = named(new QCheckBox(QStringLiteral("Spritmonitor (DE + AT) anzeigen")), "CB_showFuel");
    m_noAnimations = named(new QCheckBox(QStringLiteral("Animationen abschalten")), "CB_noAnimations");
    v->addWidget(m_showFuel);
    v->addWidget(m_noAnimations);
    v->addStretch();
    return page;
}

QWidget *TForm14::buildFirmwarePage()
{
    auto *page = named(new QWidget, "TS_Firmware");
    auto *v = new QVBoxLayout(page);
    auto *info = new QFormLayout;
    m_fwVersion = named(new QLabel(kNone), "LB_FWVersion");
    m_hwVersion = named(new QLabel(kNone), "LB_HWVersion");
    m_fwMac = named(new QLabel(kNone), "LB_MAC");
    for (QLabel *l : {m_fwVersion, m_hwVersion, m_fwMac})
        l->setProperty("hxNoTranslate", true);
    info->addRow(label(QStringLiteral("Firmware Version:")), m_fwVersion);
    info->addRow(label(QStringLiteral("Hardware Version:")), m_hwVersion);
    info->addRow(label(QStringLiteral("MAC Adresse:")), m_fwMac);
    v->addLayout(info);
    auto *choice = new QHBoxLayout;
    m_fwServer = named(new QRadioButton(QStringLiteral("Von Server laden")), "RB_FWServer");
    m_fwLocal = named(new QRadioButton(QStringLiteral("Von Datei laden")), "RB_localUpdate");
    m_fwServer->setChecked(true);
    choice->addWidget(m_fwServer);
    choice->addWidget(m_fwLocal);
    v->addLayout(choice);
    m_fwButton = named(new QPushButton(QStringLiteral("\n\nHier klicken, um zu starten")), "BT_FWUpdate");
    m_fwButton->setMinimumHeight(60);
    v->addWidget(m_fwButton);
    m_fwBar = named(new QProgressBar, "PB_Firmware");
    m_fwBar->setRange(0, 100);
    m_fwBar->setValue(0);
    v->addWidget(m_fwBar);
    m_fwStatus = named(new QListWidget, "MM_FTPStatus");
    m_fwStatus->setProperty("hxNoTranslate", true); // its lines are translated as they come
    v->addWidget(m_fwStatus, 1);
    connect(m_fwButton, &QPushButton::clicked, this, &TForm14::BT_FWUpdateClick);
    // The page only mirrors the updater's state; progress arrives through this signal.
    connect(m_firmware, &FirmwareUpdate::changed, this, &TForm14::updateFirmwarePage);
    return page;
}

// ------------------------------------------------------------------------ events

void TForm14::connectEvents()
{
    // A choice by the user. With an event channel it goes there, and the box follows through
    // selectionChanged below; without one the row is selected directly in the list.
    connect(m_devices, &QComboBox::activated, this, [this](int row) {
        const QString text = m_list.data(m_list.index(row)).toString();
        if (!m_events) {
            m_list.select(row);
            return;
        }
        if (text == DeviceListModel::manualCaption()) {
            m_events->chooseManualEntry();
            beginManualEntry();
        } else {
            m_events->selectEntry(text);
        }
    });
    // Keeps the box on the list's selection, whoever changed it. With no selection the box stays
    // where it is. The repaint refreshes the squares even if the row is the same.
    connect(&m_list, &DeviceListModel::selectionChanged, this, [this] {
        const int row = m_list.selectedRow();
        if (row >= 0 && m_devices->currentIndex() != row)
            m_devices->setCurrentIndex(row);
        m_devices->update();
    });
    // What follows needs the channel; without it the search button has no function.
    if (!m_events)
        return;
    connect(m_search, &QPushButton::clicked, m_events, &EventChannel::startSearch);
    connect(m_events, &EventChannel::selectedGatewayReply, this, &TForm14::applyReply);
    connect(m_events, &EventChannel::statusReadRequested, this, &TForm14::startStatusRead);
    // A newly found gateway starts the status read of the selected one; the reply that
    // found it selects an entry first, so the read waits for the handler to return. While
    // the user types an address there is none.
    connect(m_events, &EventChannel::gatewayFound, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (!m_list.editing())
                startStatusRead(selectedAddress(), true);
        });
    });
    connect(m_events, &EventChannel::cloudSelected, this, &TForm14::showCloudPages);
    // A reply or a manual entry can change the access data. setText does not mark the access
    // group, since the user edited nothing.
    connect(m_events, &EventChannel::accessDataChanged, this, [this] {
        const AccessData a = CurrentAccess::get();
        m_loginName->setText(a.login);
        m_loginPass->setText(a.password);
        m_port->setText(a.port);
    });
    // The button is off while a search runs, which blocks F5 too.
    connect(m_events, &EventChannel::searchStarted, this, [this] { m_search->setEnabled(false); });
    connect(m_events, &EventChannel::searchFinished, this, [this] { m_search->setEnabled(true); });
}

void TForm14::beginManualEntry()
{
    // A box that was not editable gets a new line edit here, so the filter and connections must be
    // set up again. If the manual entry is chosen twice in a row the edit is still the old one,
    // and the property keeps it from being connected twice.
    m_devices->setEditable(true);
    m_devices->setEditText(QString());
    QLineEdit *edit = m_devices->lineEdit();
    edit->installEventFilter(this);
    if (!edit->property("hxManual").toBool()) {
        edit->setProperty("hxManual", true);
        // Passes the typed text on to the list model, whose current text is read in other places
        // of this window.
        connect(edit, &QLineEdit::textEdited, this, [this](const QString &t) { m_list.setEditText(t); });
        connect(edit, &QLineEdit::returnPressed, this, &TForm14::confirmManualEntry);
    }
    m_devices->setFocus();
}

// Hands the typed address to the channel. If that refuses, the box stays editable with the text in
// it, so the user can correct it; if it accepts, the box becomes a plain list again and shows the
// selected row.
void TForm14::confirmManualEntry()
{
    const QString text = m_devices->currentText().trimmed();
    if (text.isEmpty() || !m_events)
        return;
    if (m_events->confirmManualEntry(text)) {
        m_devices->setEditable(false);
        const int row = m_list.selectedRow();
        if (row >= 0)
            m_devices->setCurrentIndex(row);
    }
}

// Collects the key, focus and mouse behaviour of the watched widgets. Returning true keeps the
// event from the widget; the focus branches fall through on purpose, because the fields need those
// events themselves.
bool TForm14::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    // The device list refuses some keys while an address is typed.
    if (t == QEvent::KeyPress && m_devices->isEditable() && watched == m_devices->lineEdit() && m_events) {
        // Only single printable characters are put to the channel, so cursor keys, Backspace and
        // Enter reach the field.
        const QString ch = static_cast<QKeyEvent *>(event)->text();
        if (ch.size() == 1 && ch[0].isPrint() && !m_events->acceptKey(ch[0]))
            return true;
    }
    // Secrets are readable only while their field has the focus.
    if ((watched == m_pass || watched == m_cloudPwd) && (t == QEvent::FocusIn || t == QEvent::FocusOut))
        static_cast<QLineEdit *>(watched)->setEchoMode(t == QEvent::FocusIn ? QLineEdit::Normal : QLineEdit::Password);
    // Entering the logging password already counts as an edit, as the field has no textEdited
    // handler.
    if (watched == m_logPass && t == QEvent::FocusIn)
        m_marks.access = true;
    if (watched == m_cloudPwd && t == QEvent::FocusIn)
        m_marks.cloud = true;
    // Entering the login locks OK and "Übernehmen" until cloudLoginLeft has accepted the name.
    // With the cloud entry selected the name belongs to an existing access, so there is no such
    // lock.
    if (watched == m_cloudLogin && t == QEvent::FocusIn && m_list.currentText() != DeviceListModel::cloudCaption()) {
        m_marks.cloud = true;
        m_ok->setEnabled(false);
        m_apply->setEnabled(false);
    }
    // The disabled OK button is the sign that a login check is due. It is postponed until the
    // focus change is complete, because the check may open a message or set the focus back.
    if (watched == m_cloudLogin && t == QEvent::FocusOut && !m_ok->isEnabled())
        QTimer::singleShot(0, this, &TForm14::cloudLoginLeft);
    if (t == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // In an address field "." moves to the next octet; other fields (the network key)
        // take it as typed.
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (edit && m_addressWidgets.contains(edit) && k->text() == QLatin1String(".")) {
            focusNextChild();
            return true;
        }
    }
    // A set openUrl takes the place of the desktop's browser. The click is used up either way.
    if (t == QEvent::MouseButtonRelease && watched == m_cloudLink && !m_cloudLink->text().isEmpty()) {
        if (openUrl)
            openUrl(m_cloudLink->text());
        else
            QDesktopServices::openUrl(QUrl(m_cloudLink->text()));
        return true;
    }
    if (t == QEvent::MouseButtonRelease && (watched == m_macLink || watched == m_dnsLabel)) {
        // A click on the MAC copies it without separators, provided it is known. On the DNS label
        // the right button copies the address and another button opens it.
        auto *m = static_cast<QMouseEvent *>(event);
        if (watched == m_macLink && !m_mac.isEmpty()) {
            QGuiApplication::clipboard()->setText(Link::PlainMac(m_mac));
            ShowMessageBox(QStringLiteral("Die MAC Adresse wurde in die Zwischenablage kopiert!"));
        } else if (watched == m_dnsLabel) {
            if (m->button() == Qt::RightButton) {
                QGuiApplication::clipboard()->setText(m_dnsLabel->text());
                ShowMessageBox(QStringLiteral("Die URL wurde in die Zwischenablage kopiert!"));
            } else if (openUrl) {
                openUrl(m_dnsLabel->text());
            } else {
                QDesktopServices::openUrl(QUrl(m_dnsLabel->text()));
            }
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------------------ fields

SetupFields TForm14::fields() const
{
    // Starting from the last values set keeps those for which no widget exists; a fresh
    // SetupFields would lose them on the next save.
    SetupFields f = m_hidden;
    f.ssid = m_ssid->currentText();
    f.passphrase = m_pass->text();
    f.manualIp = m_manualIp->isChecked();
    for (size_t o = 0; o < 4; ++o) {
        f.ip[o] = m_ip[o]->text();
        f.subnet[o] = m_sub[o]->text();
        f.gateway[o] = m_gate[o]->text();
        f.dns[o] = m_dns[o]->text();
    }
    // An empty selection has index -1 and counts as 0.
    f.gmt = qMax(0, m_gmt->currentIndex());
    f.useDns = m_useDns->isChecked();
    f.logging = m_logging->isChecked();
    f.loggingPassword = m_logPass->text();
    f.ledsOff = m_ledsOff->isChecked();
    f.loginName = m_loginName->text();
    f.loginPass = m_loginPass->text();
    f.port = m_port->text();
    for (size_t n = 0; n < 11; ++n)
        f.tempCorrection[n] = m_offset[n]->value();
    // The charts and the head choice cover 12 sources, the corrections above only 11, since "OWM"
    // has no slider.
    for (size_t n = 0; n < 12; ++n) {
        f.chart[n] = m_chart[n]->isChecked();
        if (m_head[n]->isChecked())
            f.headChannel = int(n);
    }
    f.email1 = m_email1->text();
    f.email2 = m_email2->text();
    f.emailFrom = m_from->text();
    for (size_t n = 0; n <= 8; ++n) {
        f.extenderIP[n] = m_extIP[n]->text();
        if (n > 0)
            f.extenderName[n] = m_extName[n]->text();
    }
    f.amzEmail = m_amzEmail->text();
    f.cloudLogin = m_cloudLogin->text();
    f.cloudPassword = m_cloudPwd->text();
    f.showFuel = m_showFuel->isChecked();
    f.noAnimations = m_noAnimations->isChecked();
    f.manualIpAddress = m_list.currentText();
    // The coordinates are edited in another window; without the function the values from m_hidden
    // stay.
    if (coordinates) {
        const auto c = coordinates();
        f.latitude = c.first;
        f.longitude = c.second;
    }
    return f;
}

// Writes the values into the widgets, which triggers the toggled and valueChanged handlers but
// none of those that wait for typing or clicks. applyReply and runApply still save the marks
// around the call.
void TForm14::setFields(const SetupFields &f)
{
    m_loading = true;
    m_hidden = f;
    // An unknown name joins the list, so it can be picked again after choosing another one.
    if (m_ssid->findText(f.ssid) < 0 && !f.ssid.isEmpty())
        m_ssid->addItem(f.ssid);
    m_ssid->setEditText(f.ssid);
    m_pass->setText(f.passphrase);
    m_manualIp->setChecked(f.manualIp);
    // Set directly because toggled stays silent when the box already has this value; the logging
    // button below is treated the same way for the same reason.
    for (QWidget *w : m_addressWidgets)
        w->setEnabled(f.manualIp);
    for (size_t o = 0; o < 4; ++o) {
        m_ip[o]->setText(f.ip[o]);
        m_sub[o]->setText(f.subnet[o]);
        m_gate[o]->setText(f.gateway[o]);
        m_dns[o]->setText(f.dns[o]);
    }
    // A value outside 0 to 12 would leave the box without a selection.
    m_gmt->setCurrentIndex(qBound(0, f.gmt, 12));
    m_useDns->setChecked(f.useDns);
    m_logging->setChecked(f.logging);
    m_logButton->setEnabled(f.logging);
    m_logPass->setText(f.loggingPassword);
    m_ledsOff->setChecked(f.ledsOff);
    m_loginName->setText(f.loginName);
    m_loginPass->setText(f.loginPass);
    m_port->setText(f.port);
    for (size_t n = 0; n < 11; ++n)
        m_offset[n]->setValue(f.tempCorrection[n]);
    // The buttons exclude one another, so checking the new one releases the old; unchecking the
    // current one has no effect by itself. A head channel outside 0 to 11 thus leaves the choice
    // as it was.
    for (size_t n = 0; n < 12; ++n) {
        m_chart[n]->setChecked(f.chart[n]);
        m_head[n]->setChecked(int(n) == f.headChannel);
    }
    m_email1->setText(f.email1);
    m_email2->setText(f.email2);
    m_from->setText(f.emailFrom);
    for (size_t n = 0; n <= 8; ++n) {
        m_extIP[n]->setText(f.extenderIP[n]);
        if (n > 0)
            m_extName[n]->setText(f.extenderName[n]);
    }
    if (m_events) // events of the master count as the selected gateway's
        m_events->setMasterAddress(f.extenderIP[0]);
    m_amzEmail->setText(f.amzEmail);
    m_cloudLogin->setText(f.cloudLogin);
    m_cloudPwd->setText(f.cloudPassword);
    m_showFuel->setChecked(f.showFuel);
    m_noAnimations->setChecked(f.noAnimations);
    updateExtenderMarks();
    updateDnsLabel();
    m_loading = false;
}

// Fills the window at construction from the settings file, the credential store and the current
// access data.
void TForm14::loadFromSettings()
{
    IniFile ini = IniFile::harbix();
    QStringList refused;
    SetupFields f = Link::LoadSetupFields(ini, CredentialStore::instance(), &refused);
    // The access values are the current access data's (a reply or manual entry may have
    // set them already).
    const AccessData a = CurrentAccess::get();
    // Login and password are taken as a pair as soon as one is set; mixing a current login with a
    // stored password would give a combination that nobody entered.
    if (!a.login.isEmpty() || !a.password.isEmpty()) {
        f.loginName = a.login;
        f.loginPass = a.password;
    }
    if (!a.port.isEmpty())
        f.port = a.port;
    setFields(f);
    // Shown after the fields are filled, so that they are complete while the message is open.
    if (!refused.isEmpty())
        Base::ShowTranslatedMessage(Link::NotRememberedText(refused));
    // The last device is chosen only if the list has no current entry, so it does not displace an
    // earlier selection.
    const QString last = DeviceListModel::lastDevice(ini);
    if (!last.isEmpty() && m_list.currentText().isEmpty())
        m_list.selectText(last);
}

SetupPage TForm14::currentPage() const
{
    return SetupPage(m_pages->currentIndex());
}

void TForm14::showPage(SetupPage page)
{
    m_pages->setCurrentIndex(int(page));
}

QString TForm14::selectedAddress() const
{
    return m_list.selectedAddress();
}

QString TForm14::macLabel() const { return m_fwMac->text(); }
QString TForm14::firmwareShown() const { return m_fwVersion->text(); }
QString TForm14::hardwareShown() const { return m_hwVersion->text(); }
QString TForm14::wlanSelected() const { return m_ssid->currentText(); }
// Empty unless the DNS service is ticked and the MAC is known, as the address is formed from the
// MAC.
QString TForm14::dynDnsAddress() const { return m_useDns->isChecked() && !m_mac.isEmpty() ? m_dnsLabel->text() : QString(); }

// Spreads a MAC over the places that show it: m_mac and the firmware page take the formatted text,
// the link the plain one. m_mac has to be set first, because updateDnsLabel builds the address
// from it. The calls in this window pass an empty label and so have it rebuilt.
void TForm14::setMacAndDns(const QString &macIn, const QString &dnsLabel)
{
    const QString mac = Link::FormatMac(macIn);
    m_mac = mac;
    m_fwMac->setText(mac.isEmpty() ? kNone : mac);
    m_macLink->setText(mac.isEmpty() ? kNone : Link::PlainMac(mac));
    if (!dnsLabel.isEmpty())
        m_dnsLabel->setText(dnsLabel);
    else
        updateDnsLabel();
}

// The text is renewed even while hidden, so it is right as soon as the box is ticked.
void TForm14::updateDnsLabel()
{
    m_dnsLabel->setText(m_mac.isEmpty() ? QString() : Link::DynDnsLabel(m_mac, Link::DynDnsDomain(IniFile::harbix())));
    m_dnsLabel->setVisible(m_useDns->isChecked());
    m_dnsNote->setVisible(m_useDns->isChecked());
}

void TForm14::updateTempLabel(int channel)
{
    m_offsetLabel[size_t(channel)]->setText(offsetText(m_offset[size_t(channel)]->value()));
}

// Labels the rows of the temperature page, and runs at every show because sensors may have been
// renamed since.
void TForm14::updateSensorNames()
{
    for (int n = 0; n < 12; ++n) {
        QString base = n == 0 ? Translate(QStringLiteral("Intern"))
                     : n == 11 ? QStringLiteral("OWM")
                               : Translate(QStringLiteral("Kanal")) + QLatin1Char(' ') + QString::number(n);
        // Channel 0 is the registry's channel 11, the "OWM" row its channel 12.
        const int registryChannel = n == 0 ? 11 : n == 11 ? 12 : n;
        const QString sensor = sensorName ? sensorName(registryChannel) : QString();
        // A named sensor keeps its channel in brackets: "Garten" on channel 3 gives "Garten (Kanal
        // 3):".
        QString text = sensor.isEmpty() ? base : sensor + QStringLiteral(" (") + base + QLatin1Char(')');
        QLabel *l = m_rowName[size_t(n)];
        const QFontMetrics fm(l->font());
        // A text too wide for its label loses characters from the end until it fits together with
        // "..:". The colon counts in both measurements, since it is added in either case.
        if (fm.horizontalAdvance(text + QLatin1Char(':')) > l->width()) {
            while (!text.isEmpty() && fm.horizontalAdvance(text + QStringLiteral("..:")) > l->width())
                text.chop(1);
            text += QStringLiteral("..:");
        } else {
            text += QLatin1Char(':');
        }
        l->setText(text);
        // The words were translated above; the property keeps the finished text out of a later
        // translation of the window.
        l->setProperty("hxNoTranslate", true);
    }
}

void TForm14::updateExtenderMarks()
{
    // A repaint is enough, because the delegate looks the letters up in the fields while painting.
    m_devices->update();
}

// ------------------------------------------------------------------------ gateway data

void TForm14::applyReply(const WhoAmIReply &r)
{
    // Starts from the widgets, lays the reply over them and writes the result back, so values the
    // reply does not carry keep their current input.
    SetupFields f = fields();
    Link::ApplyWhoAmIToSetup(f, r);
    const SetupMarks keep = m_marks; // a reply never marks a group
    setFields(f);
    m_marks = keep;
    if (r.macFormatted)
        setMacAndDns(*r.macFormatted, QString());
    if (r.firmware)
        m_fwVersion->setText(*r.firmware);
    if (r.hardware)
        m_hwVersion->setText(*r.hardware);
    // Loading from the server is offered from firmware 2.3 on: 2.2 disables the choice and 2.3
    // enables it. A reply without a number changes nothing.
    if (r.firmwareNumber)
        m_fwServer->setEnabled(*r.firmwareNumber >= 2.3);
    // A disabled radio button can still be checked, and BT_FWUpdateClick would then start the
    // server update; so the choice moves to the file.
    if (!m_fwServer->isEnabled() && m_fwServer->isChecked())
        m_fwLocal->setChecked(true);
}

// Reads the status in a thread of its own and returns at once; the answer comes through
// applyStatus.
void TForm14::startStatusRead(const QString &address, bool withWifiList)
{
    if (address.isEmpty())
        return;
    GatewayTarget target = Link::CurrentGatewayTarget();
    // Only the address is replaced; the access data of the current target is kept.
    target.entry = address;
    auto *t = new TMyThread4(target, this);
    // The signal comes from the worker, and the widgets may be touched in the main thread only,
    // hence the queued connection. The thread object deletes itself when it has finished.
    connect(t, &TMyThread4::statusRead, this, &TForm14::applyStatus, Qt::QueuedConnection);
    connect(t, &QThread::finished, t, &QObject::deleteLater);
    t->start();
    if (withWifiList)
        startWifiScan(true);
}

void TForm14::applyStatus(const QString &, const GatewayStatus &s)
{
    // Empty parts of a status leave the shown values alone, so a partial answer does not wipe what
    // a reply brought.
    if (!s.firmware.isEmpty())
        m_fwVersion->setText(s.firmware);
    if (!s.mac.isEmpty())
        setMacAndDns(s.mac, QString());
    // The radio modes are passed on as a pair; if one is missing, neither is.
    if (modesRead && s.mode433 && s.mode868)
        modesRead(*s.mode433, *s.mode868);
}

void TForm14::BT_ScanSSIDClick()
{
    if (!RequireDevice())
        return;
    // false tells the scan that the user asked for it, while startStatusRead passes true for one
    // started automatically.
    startWifiScan(false);
}

void TForm14::startWifiScan(bool automatic)
{
    if (m_scan)
        return; // one scan at a time
    const QString address = selectedAddress();
    if (address.isEmpty())
        return;
    // The busy label takes the button's place. They are swapped back on finished, not on scanned,
    // so the button also returns after a scan without a result.
    m_scanButton->hide();
    m_scanBusy->show();
    auto *t = new TMyThread6(Link::CurrentGatewayTarget(), automatic, this);
    t->setScanWaitMs(m_scanWaitMs);
    m_scan = t;
    connect(t, &TMyThread6::scanned, this, &TForm14::fillNetworks, Qt::QueuedConnection);
    connect(t, &QThread::finished, this, [this] {
        m_scanBusy->hide();
        m_scanButton->show();
    });
    connect(t, &QThread::finished, t, &QObject::deleteLater);
    t->start();
}

// Rebuilds the list from a scan and picks a row. The stored network goes first, then the name
// shown before, then the first row. With A and B found, B shown before and C stored, the rows
// become A, B, "Anderes", C and C is selected.
void TForm14::fillNetworks(const QList<WifiNetwork> &networks)
{
    const QString before = m_ssid->currentText();
    m_ssid->clear();
    int selected = -1;
    for (const WifiNetwork &n : networks) {
        m_ssid->addItem(n.name);
        m_ssid->setItemData(m_ssid->count() - 1, n.channel, ChannelRole);
        m_ssid->setItemData(m_ssid->count() - 1, n.quality, QualityRole);
        // If several access points share a name, the first one is taken.
        if (n.name == before && selected < 0)
            selected = m_ssid->count() - 1;
    }
    m_ssid->addItem(Translate(QStringLiteral("Anderes")));
    // Row 0 exists even after an empty scan, since "Anderes" was just added.
    if (selected < 0)
        selected = 0;
    const QString stored = IniFile::harbix().readString(QStringLiteral("Wifi"), QStringLiteral("SSID"));
    if (!stored.isEmpty()) {
        // A stored network that is out of reach is added without a channel and so appears without
        // bars.
        if (m_ssid->findText(stored) < 0)
            m_ssid->addItem(stored);
        selected = m_ssid->findText(stored);
    }
    // Emits no activated signal, so selecting "Anderes" here does not remove it from the list.
    m_ssid->setCurrentIndex(selected);
    m_wlanListed = true;
}

// ------------------------------------------------------------------------ OK / Übernehmen

void TForm14::BT_OKClick()
{
    runApply(true);
}

void TForm14::bt_applyClick()
{
    runApply(false);
}

// Common path of OK and "Übernehmen": collect, let Link::ApplySetup check, save and send, then
// show the outcome. The buttons differ in whether a page is passed and whether the window closes.
void TForm14::runApply(bool closeOnSuccess)
{
    SetupFields f = fields();
    // Gives ApplySetup the time, the device and the network checks from outside, so it does not
    // reach for them itself.
    SetupEnvironment env;
    env.now = QDateTime::currentDateTime();
    env.selectedAddress = selectedAddress();
    env.requireDevice = [] { return RequireDevice(); };
    env.ping = [](const QString &a) { return PingDevice(GatewayTarget{a, CurrentAccess::get()}); };
    // OK passes no page, "Übernehmen" the one in view.
    const std::optional<SetupPage> shown = closeOnSuccess ? std::nullopt : std::optional<SetupPage>(currentPage());
    const bool cloudEntry = m_list.currentText() == DeviceListModel::cloudCaption();
    IniFile ini = IniFile::harbix();
    const SetupApplyResult r = Link::ApplySetup(f, m_marks, shown, env, cloudEntry, ini, CredentialStore::instance(),
                                          [](const QString &command) {
                                              return SendControl(Link::CurrentGatewayTarget(), command, true);
                                          });
    // setFields must not cost the marks, or groups that ApplySetup left marked would be missing
    // from the next attempt.
    const SetupMarks keep = m_marks;
    setFields(f); // trimmed network name and key, emptied cloud password
    m_marks = keep;
    // With the cloud entry selected both buttons close the window here, and the steps below are
    // skipped.
    if (r.cloudEntry) {
        hide();
        return;
    }
    // A failure tied to a page brings that page to the front and leaves the window open.
    if (!r.ok && r.page) {
        showPage(*r.page);
        return;
    }
    // Changed access data calls for a new search; the channel's timer delays it.
    if (r.reconnect && m_events)
        m_events->reSearchTimer().start();
    if (browserCaption)
        browserCaption(r.cloudButton ? QStringLiteral("Cloud Zugang") : QStringLiteral("Browser"));
    if (r.ok && closeOnSuccess)
        hide();
}

// ------------------------------------------------------------------------ other buttons

void TForm14::bt_sendTestMailClick()
{
    // Built from the fields as they stand, saved or not. An empty command means there is nothing
    // to send.
    const QString command = Link::TestMailCommand(fields());
    if (!command.isEmpty())
        SendControl(Link::CurrentGatewayTarget(), command, true);
}

void TForm14::bt_logURLClick()
{
    if (m_logPass->text().isEmpty()) {
        ShowMessageBox(QStringLiteral("Bitte geben Sie ein Kennwort ein!"));
        return;
    }
    // The whole form is saved before the request, not just the password, and this stays so even if
    // the window is then left with "Abbrechen".
    IniFile ini = IniFile::harbix();
    Link::SaveSetupFields(ini, CredentialStore::instance(), fields());
    QString error;
    const QString page = Link::PostLoggingPassword(ini.readString(QStringLiteral("Cloud"), QStringLiteral("Logging Address")),
                                             Link::PlainMac(m_mac), m_logPass->text(), &error);
    // An empty page is the sign of failure; the reason is then in error.
    if (page.isEmpty()) {
        Base::ShowTranslatedMessage(error);
        return;
    }
    if (openUrl)
        openUrl(page);
    else
        QDesktopServices::openUrl(QUrl(page));
}

// Ends the lock that entering the login field began. An empty name unlocks the buttons and drops
// the password, a name under 8 characters sends the user back, and any other is checked in a
// thread. The buttons stay off until one of these paths accepts the name.
void TForm14::cloudLoginLeft()
{
    const QString login = m_cloudLogin->text();
    if (login.isEmpty()) {
        m_ok->setEnabled(true);
        m_apply->setEnabled(true);
        m_cloudPwd->clear();
        return;
    }
    if (login.size() < 8) {
        ShowMessageBox(QStringLiteral("Der Benutzername muss mind. 8 Zeichen lang sein!"));
        // Returning to the field keeps the buttons locked, and leaving it again repeats the check.
        m_cloudLogin->setFocus();
        return;
    }
    m_cloudBusy->show();
    const QString base = IniFile::harbix().readString(QStringLiteral("Cloud"), QStringLiteral("Base Address")).trimmed();
    // The request can take time, so it runs beside the window, with the busy label shown until the
    // answer comes.
    auto *t = new TMyThread5(base, login, Link::PlainMac(m_mac), this);
    connect(t, &TMyThread5::checked, this, [this](bool available) {
        m_cloudBusy->hide();
        if (available) {
            m_ok->setEnabled(true);
            m_apply->setEnabled(true);
        } else {
            ShowMessageBox(QStringLiteral("Dieser Benutzername ist bereits vergeben!"));
            m_cloudLogin->setFocus();
        }
    }, Qt::QueuedConnection);
    connect(t, &QThread::finished, t, &QObject::deleteLater);
    t->start();
}

// For the cloud entry the pages that need a direct connection to a gateway are hidden; cloud and
// web options stay. false brings them back, but does not change the page in view.
void TForm14::showCloudPages(bool cloud)
{
    for (SetupPage p : {SetupPage::Wlan, SetupPage::Weiteres, SetupPage::Temperature, SetupPage::Email,
                        SetupPage::Firmware, SetupPage::Extender})
        m_pages->setTabVisible(int(p), !cloud);
    m_amzEmail->setEnabled(!cloud);
    if (cloud)
        showPage(SetupPage::Cloud);
}

// Puts the selected device into a slot. One address may fill only one slot, and a taken slot is
// not overwritten. The menu greys out such entries, but the tests here hold for any caller.
void TForm14::assignExtender(int slot)
{
    const QString a = selectedAddress();
    if (a.isEmpty() || slot < 0 || slot > 8)
        return;
    for (QLineEdit *e : m_extIP)
        if (e->text() == a)
            return; // already master or extender
    if (!m_extIP[size_t(slot)]->text().isEmpty())
        return;
    m_extIP[size_t(slot)]->setText(a);
    // The channel treats events of the master as those of the selected gateway, so it has to learn
    // of a new one at once.
    if (slot == 0 && m_events)
        m_events->setMasterAddress(a);
    updateExtenderMarks();
}

// Empties a slot and sends an empty master setting. For the master it goes to the current gateway;
// for an extender it goes to the extender itself.
void TForm14::removeExtender(int slot)
{
    if (slot < 0 || slot > 8)
        return;
    if (slot == 0) {
        m_extIP[0]->clear();
        if (m_events)
            m_events->setMasterAddress(QString());
        SendControl(Link::CurrentGatewayTarget(), QStringLiteral("master=&SAVECONF"));
    } else {
        // The address has to be read before the field is cleared, as the command is sent there.
        // The result is not evaluated, so the slot is freed even if the device does not answer.
        const QString address = m_extIP[size_t(slot)]->text();
        if (!address.isEmpty())
            PostDevicePath(GatewayTarget{address, CurrentAccess::get()}, QStringLiteral("/control"),
                           QStringLiteral("master=&SAVECONF"), true);
        m_extIP[size_t(slot)]->clear();
        m_extName[size_t(slot)]->clear();
    }
    updateExtenderMarks();
}

// ------------------------------------------------------------------------ firmware page

void TForm14::BT_FWUpdateClick()
{
    if (!RequireDevice())
        return;
    // Has to come before either start, so that the update runs against the device selected now.
    m_firmware->setGateway(Link::CurrentGatewayTarget());
    if (m_fwServer->isChecked()) {
        m_firmware->startFromServer();
        return;
    }
    QString image = Firmware::shippedImagePath();
    QString checksum = Firmware::shippedChecksumPath();
    // Image and checksum belong together: the shipped files are used only if both exist, otherwise
    // the user chooses both.
    if (!QFile::exists(image) || !QFile::exists(checksum)) {
        QPair<QString, QString> chosen;
        if (chooseFirmwareFiles) {
            chosen = chooseFirmwareFiles();
        } else {
            chosen.first = QFileDialog::getOpenFileName(this, Translate(QStringLiteral("Von Datei laden")), QString(),
                                                        QStringLiteral("*.bin"));
            // The second dialog opens in the folder of the chosen image, and not at all if the
            // first was cancelled. A missing name in either ends the action without an update.
            if (!chosen.first.isEmpty())
                chosen.second = QFileDialog::getOpenFileName(this, Translate(QStringLiteral("Von Datei laden")),
                                                             QFileInfo(chosen.first).path(), QStringLiteral("*.md5"));
        }
        if (chosen.first.isEmpty() || chosen.second.isEmpty())
            return;
        image = chosen.first;
        checksum = chosen.second;
    }
    m_firmware->startFromFile(image, checksum);
}

// Copies the updater's state into the widgets at each change.
void TForm14::updateFirmwarePage()
{
    const FirmwarePageState &s = m_firmware->state();
    m_fwBar->setValue(s.bar);
    m_fwButton->setEnabled(s.buttonEnabled);
    const QStringList shown = [this] {
        QStringList l;
        for (int i = 0; i < m_fwStatus->count(); ++i)
            l << m_fwStatus->item(i)->text();
        return l;
    }();
    // Rebuilding the list loses the scroll position and flickers, so it is done only when the
    // lines differ; most progress steps can then move the bar alone.
    if (shown != s.status) {
        m_fwStatus->clear();
        m_fwStatus->addItems(s.status);
        m_fwStatus->scrollToBottom();
    }
}

// ------------------------------------------------------------------------ show / hide

void TForm14::open()
{
    // show() does nothing for a window that is already open, so it is also raised and activated.
    show();
    raise();
    activateWindow();
}

void TForm14::showEvent(QShowEvent *e)
{
    // Centres the window on its parent. A parent frame with its centre at (600, 500) and a window
    // centre of (420, 300) give the position (180, 200).
    if (QWidget *p = parentWidget()) {
        const QRect pr = p->window()->frameGeometry();
        move(pr.center() - rect().center());
    }
    // The last visit may have ended while a login check kept the buttons locked.
    m_ok->setEnabled(true);
    m_apply->setEnabled(true);
    m_cloudLink->setText(IniFile::harbix().readString(QStringLiteral("Cloud"), QStringLiteral("Base Address")).trimmed());
    // While an update runs the button's text is left alone.
    if (!m_firmware->running())
        m_fwButton->setText(QStringLiteral("\n\n") + Translate(QStringLiteral("Hier klicken, um zu starten")));
    updateSensorNames();
    // With nothing selected the window starts the search by itself.
    if (m_events && m_list.currentText().isEmpty())
        m_events->startSearch();
    QDialog::showEvent(e);
}

void TForm14::hideEvent(QHideEvent *e)
{
    // Resets the scan display for the next show, even if a scan is still running.
    m_scanButton->show();
    m_scanBusy->hide();
    if (m_events)
        m_events->refreshTimer().stop();
    // Tells the owner what was chosen: the login name for the cloud entry, otherwise the device
    // address. This runs for every kind of hiding, so OK and "Abbrechen" both report it.
    if (closed) {
        const QString entry = m_list.currentText();
        closed(entry == DeviceListModel::cloudCaption() ? m_cloudLogin->text() : selectedAddress());
    }
    QDialog::hideEvent(e);
}
