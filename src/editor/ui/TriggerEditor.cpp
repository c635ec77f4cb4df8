/*
 * Edits the trigger of a scene on four tabs: scene number, time, temperature or humidity, and
 * radio sender. A focused or requested node reaches showNode and then loadTrigger, which puts its
 * values into the controls. The way back starts at values(): BT_AddButtonClick writes that
 * snapshot into a new trigger or, in the UpdatingTrigger mode set by bt_updateButtonClick, into
 * the focused one. EditingContext holds the focus, the selection and the edit mode that steer
 * this. Several places block signals while the code itself moves a control, so that its handler
 * does not overwrite another value.
 */
#include "editor/ui/TriggerEditor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include "base/Clock.h"
#include "base/Messages.h"
#include "base/Settings.h"
#include "base/Translate.h"
#include "editor/EditingContext.h"
#include "editor/SceneEditing.h"
#include "link/Astro.h"
#include "link/EventChannel.h"
#include "model/Configuration.h"
#include "model/ModelTexts.h"
#include "model/SceneOps.h"

namespace {
// The up-down control beside the scene number: only its two arrow buttons, as tall as the
// number field (the number itself is ED_Nummer). A spin box squeezed to this width would
// show an empty, squashed text field instead.
class UpDownArrows : public QSpinBox
{
public:
    explicit UpDownArrows(QWidget *parent) : QSpinBox(parent)
    {
        // The number itself stays in ED_Nummer; without a focus policy, a click on an arrow does
        // not take the focus away from that field.
        lineEdit()->hide();
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override { return QSize(18, QSpinBox::sizeHint().height()); }
    QSize minimumSizeHint() const override { return QSize(14, 16); }

    QRect upRect() const { return QRect(0, 0, width(), height() / 2); }
    // An odd height gives its extra pixel to the lower half: at 23 the halves are 11 and 12 high,
    // with no gap between them.
    QRect downRect() const { return QRect(0, height() / 2, width(), height() - height() / 2); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The whole control is painted here without the base class, as two bevels with an arrow
        // each; m_pressed picks the half drawn sunken.
        QPainter p(this);
        const bool pressedUp = m_pressed == 1, pressedDown = m_pressed == 2;
        for (int half = 0; half < 2; ++half) {
            QStyleOptionButton b;
            b.initFrom(this);
            b.rect = half == 0 ? upRect() : downRect();
            if ((half == 0 && pressedUp) || (half == 1 && pressedDown))
                b.state |= QStyle::State_Sunken;
            else
                b.state |= QStyle::State_Raised;
            style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &b, &p, this);
            QStyleOption arrow;
            arrow.initFrom(this);
            arrow.rect = b.rect.adjusted(3, 2, -3, -2);
            if (!isEnabled())
                arrow.state &= ~QStyle::State_Enabled;
            style()->drawPrimitive(half == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
        }
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        // A left press outside the upper half counts as down. The step changes the spin box value,
        // and valueChanged then carries it into ED_Nummer; the range stops it at 1 and
        // kMaxSceneNumber. As the base class never sees the press, holding the button does not
        // repeat the step.
        m_pressed = upRect().contains(e->position().toPoint()) ? 1 : 2;
        m_pressed == 1 ? stepUp() : stepDown();
        update();
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        m_pressed = 0;
        update();
    }
    void mouseMoveEvent(QMouseEvent *) override {}

private:
    int m_pressed = 0; // 1 up, 2 down
};

// Draws an entry's part from " (" on in silver.
class ChannelDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // This role holds the silver part, filled by rebuildChannelList and refreshChannelNames;
        // entries without one are left to the base class.
        const QString silver = index.data(Qt::UserRole + 1).toString();
        if (silver.isEmpty()) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString full = opt.text;
        // With the text removed, the style draws the rest of the item, such as background and
        // selection; the text follows by hand in two parts because each needs its own pen.
        opt.text.clear();
        const QWidget *w = opt.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
        const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w).adjusted(2, 0, 0, 0);
        // This works only if silver is the exact end of the text: for "Bad (3)" with silver "
        // (3)", main is "Bad", and the silver part is drawn where the width of main ends.
        const QString main = full.left(full.size() - silver.size());
        p->save();
        p->setPen(opt.palette.color((opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, main);
        p->setPen(QColor(Qt::lightGray));
        p->drawText(r.adjusted(opt.fontMetrics.horizontalAdvance(main), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, silver);
        p->restore();
    }
};

QSlider *slider(QWidget *parent, const char *name, int min, int max, int value)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    // The range comes before the value because setValue clamps: a new slider ends at 99, so a
    // start value of 250 would be cut to 99.
    s->setRange(min, max);
    s->setValue(value);
    s->setTickPosition(QSlider::TicksBelow);
    return s;
}

QRadioButton *radio(QWidget *parent, const char *name, const char *text)
{
    auto *r = new QRadioButton(QString::fromUtf8(text), parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}
}

TriggerEditor::TriggerEditor(EditingContext &ctx, QWidget *parent)
    : QTabWidget(parent), m_ctx(ctx), m_cfg(ctx.configuration())
{
    setObjectName(QStringLiteral("PC_Event"));
    // The order of these calls gives the pages their tab index, and that index serves as the page
    // number in values(), PC_EventChange and BT_AddButtonClick; moving a page here changes what
    // those do.
    buildButtonPage();
    buildTimePage();
    buildTempPage();
    buildTransmitterPage();

    auto *corner = new QWidget(this);
    auto *cl = new QHBoxLayout(corner);
    cl->setContentsMargins(0, 0, 0, 0);
    m_add = new QPushButton(QStringLiteral("Hinzufügen"), corner);
    m_add->setObjectName(QStringLiteral("BT_AddButton"));
    m_update = new QPushButton(QStringLiteral("Aktualisieren"), corner);
    m_update->setObjectName(QStringLiteral("bt_updateButton"));
    m_update->setEnabled(false);
    cl->addWidget(m_add);
    cl->addWidget(m_update);
    setCornerWidget(corner, Qt::TopRightCorner);
    connect(m_add, &QPushButton::clicked, this, &TriggerEditor::BT_AddButtonClick);
    connect(m_update, &QPushButton::clicked, this, &TriggerEditor::bt_updateButtonClick);
    // Connected after the pages exist: the first addTab already moves the index from -1 to 0 and
    // would run PC_EventChange in a half-built editor.
    connect(this, &QTabWidget::currentChanged, this, &TriggerEditor::PC_EventChange);
    rebuildChannelList();

    connect(&m_ctx, &EditingContext::editModeChanged, this, [this](EditingContext::EditMode mode) {
        // A received code overwrites the code field, so in every mode but Adding the channel is
        // told to pause.
        if (m_channelLink)
            m_channelLink->setSenderCodesPaused(mode != EditingContext::EditMode::Adding);
    });
    // A focus change loads the node unless loading is suppressed, as BT_AddButtonClick does;
    // loadRequested asks for loading regardless of that.
    connect(&m_ctx, &EditingContext::focusedNodeChanged, this,
            [this](SceneNode *node) { showNode(node, !m_ctx.isLoadSuppressed()); });
    connect(&m_ctx, &EditingContext::loadRequested, this, [this](SceneNode *node) { showNode(node, true); });
    // Zones are the channels.
    connect(&m_ctx, &EditingContext::actuatorsChanged, this, &TriggerEditor::refreshChannelNames);
}

void TriggerEditor::showNode(SceneNode *node, bool load)
{
    // "Aktualisieren" rewrites a focused trigger; an action's trigger is shown, not updated.
    const bool trigger = node && Editor::IsTriggerNode(node);
    // A node that is neither a trigger nor a direct child of the root is taken as an action, and
    // the values come from its parent.
    if (load && node && !trigger && !node->parent()->isRoot())
        loadTrigger(node->parent()->data);
    else if (load && trigger)
        loadTrigger(node->data);
    // An action focused while loading is suppressed leaves the button as it was; no node or a
    // loaded action disables it, and a trigger enables it.
    if (!node || trigger || load)
        m_update->setEnabled(trigger);
}

void TriggerEditor::attachEventChannel(EventChannel *channel)
{
    m_channelLink = channel;
    if (!channel)
        return;
    connect(channel, &EventChannel::senderCode, this, [this](const SenderCode &c) {
        m_senderType->setText(QString::number(c.senderType));
        m_senderId->setText(c.senderText);
        // Starting again from 0 gives a code that arrives during the blinking a full run of its
        // own.
        m_blinkCount = 0;
        m_receiver->show();
        m_blink->start();
    });
}

// ---- pages -----------------------------------------------------------------------------

void TriggerEditor::buildButtonPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS_Button"));
    auto *outer = new QVBoxLayout(page);
    auto *l = new QHBoxLayout;
    outer->addLayout(l);
    outer->addStretch();
    auto *cap = new QLabel(QStringLiteral("Szene"), page);
    m_nummer = new QLineEdit(QStringLiteral("1"), page);
    m_nummer->setObjectName(QStringLiteral("ED_Nummer"));
    m_nummer->setMaxLength(3);
    m_nummer->setFixedWidth(60);
    m_ud = new UpDownArrows(page);
    m_ud->setObjectName(QStringLiteral("UD_Nummer"));
    m_ud->setRange(1, kMaxSceneNumber);
    m_ud->setValue(1);
    m_ud->setFixedSize(18, m_nummer->sizeHint().height());
    m_teach = new QPushButton(QStringLiteral("Anlernen"), page);
    m_teach->setObjectName(QStringLiteral("bt_teachIR"));
    l->addWidget(cap);
    l->addWidget(m_nummer);
    l->addWidget(m_ud);
    l->addSpacing(20);
    l->addWidget(m_teach);
    l->addStretch();
    // textEdited fires for typing, not for setText, so a number written by the code does not come
    // back into numberEdited.
    connect(m_nummer, &QLineEdit::textEdited, this, &TriggerEditor::numberEdited);
    connect(m_nummer, &QLineEdit::returnPressed, m_nummer, [this] { m_nummer->clearFocus(); });
    connect(m_ud, &QSpinBox::valueChanged, this, [this](int v) {
        // Comparing numbers rather than texts leaves a typed "07" alone when the value is already
        // 7.
        if (m_nummer->text().toInt() != v)
            m_nummer->setText(QString::number(v));
    });
    connect(m_teach, &QPushButton::clicked, this, &TriggerEditor::bt_teachIRClick);
    addTab(page, QStringLiteral("Manuelle Szene"));
}

void TriggerEditor::numberEdited()
{
    const QString filtered = Editor::FilterSceneNumberText(m_nummer->text());
    if (filtered != m_nummer->text()) {
        m_nummer->setText(filtered);
        m_nummer->setCursorPosition(int(filtered.size()));
    }
    // An empty field converts to 0, which is out of range, so the arrows keep their last value
    // while the user is still typing.
    const int v = filtered.toInt();
    if (v >= 1 && v <= kMaxSceneNumber) {
        const QSignalBlocker b(m_ud);
        m_ud->setValue(v);
    }
}

void TriggerEditor::buildTimePage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS_Time"));
    auto *grid = new QGridLayout(page);
    m_manuell = radio(page, "RB_Manuell", "Manuell");
    m_sunset = radio(page, "RB_Sunset", "Abenddämmerung");
    m_sunrise = radio(page, "RB_Sunrise", "Morgendämmerung");
    m_manuell->setChecked(true);
    auto *modes = new QHBoxLayout;
    modes->addWidget(m_manuell);
    modes->addWidget(m_sunset);
    modes->addWidget(m_sunrise);
    modes->addStretch();
    grid->addLayout(modes, 0, 0, 1, 3);

    m_hourCaption = new QLabel(QStringLiteral("Stunde:"), page);
    m_hourCaption->setObjectName(QStringLiteral("LB_HourCaption"));
    m_minuteCaption = new QLabel(QStringLiteral("Minute:"), page);
    m_minuteCaption->setObjectName(QStringLiteral("LB_MinuteCaption"));
    m_hour = slider(page, "tb_hour", 0, 23, 12);
    m_minute = slider(page, "tb_minute", 0, 59, 30);
    m_minute->setPageStep(5);
    m_adjust = slider(page, "tb_adjust", -120, 120, 0);
    m_adjust->setTickInterval(15);
    m_adjust->hide();
    m_sunriseLabel = new QLabel(page);
    m_sunriseLabel->setObjectName(QStringLiteral("LB_Sunrise"));
    m_sunriseLabel->hide();
    m_time = new QLabel(QStringLiteral("12:30"), page);
    m_time->setObjectName(QStringLiteral("LB_Time"));
    QFont big = m_time->font();
    big.setPointSize(20);
    big.setBold(true);
    m_time->setFont(big);
    m_time->setMinimumWidth(90);
    grid->addWidget(m_hourCaption, 1, 0);
    grid->addWidget(m_hour, 1, 1);
    // m_adjust shares the cell of m_hour, and m_sunriseLabel that of m_minute; timeModeChanged
    // shows one of each pair, so both modes use the same place.
    grid->addWidget(m_adjust, 1, 1);
    grid->addWidget(m_minuteCaption, 2, 0);
    grid->addWidget(m_minute, 2, 1);
    grid->addWidget(m_sunriseLabel, 2, 1);
    grid->addWidget(m_time, 1, 2, 2, 1);

    auto *days = new QHBoxLayout;
    static const char *const names[7] = {"CB_Mo", "CB_Di", "CB_Mi", "CB_Do", "CB_Fr", "CB_Sa", "CB_So"};
    static const char *const texts[7] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
    for (int i = 0; i < 7; ++i) {
        m_days[i] = new QCheckBox(QString::fromLatin1(texts[i]), page);
        m_days[i]->setObjectName(QString::fromLatin1(names[i]));
        m_days[i]->setChecked(true);
        days->addWidget(m_days[i]);
    }
    m_rnd = new QCheckBox(QStringLiteral("Anwesenheit simulieren"), page);
    m_rnd->setObjectName(QStringLiteral("CB_RND"));
    m_rnd->setToolTip(QStringLiteral("+/- 30 Min."));
    days->addStretch();
    grid->addLayout(days, 3, 0, 1, 3);
    // A row of its own: beside the days it is cut in the longer languages.
    grid->addWidget(m_rnd, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);

    // A switch fires toggled on both the old and the new button; testing on runs timeModeChanged
    // once. The connection comes after the sliders and labels are built because timeModeChanged
    // touches them.
    for (QRadioButton *r : {m_manuell, m_sunset, m_sunrise})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                timeModeChanged();
        });
    connect(m_hour, &QSlider::valueChanged, this, &TriggerEditor::updateTimeLabels);
    connect(m_minute, &QSlider::valueChanged, this, &TriggerEditor::updateTimeLabels);
    connect(m_adjust, &QSlider::valueChanged, this, [this] {
        updateTimeLabels();
        refreshAstroLabel();
    });
    addTab(page, QStringLiteral("Zeitsteuerung"));
}

void TriggerEditor::timeModeChanged()
{
    const bool astro = !m_manuell->isChecked();
    m_hour->setVisible(!astro);
    m_minute->setVisible(!astro);
    m_adjust->setVisible(astro);
    m_sunriseLabel->setVisible(astro);
    m_hourCaption->setText(Translate(astro ? QStringLiteral("Korrektur:") : QStringLiteral("Stunde:")));
    m_minuteCaption->setText(Translate(astro ? QStringLiteral("Aktuell:") : QStringLiteral("Minute:")));
    updateTimeLabels();
    if (astro)
        refreshAstroLabel();
}

void TriggerEditor::updateTimeLabels()
{
    TriggerPageValues v;
    v.timeMode = m_manuell->isChecked() ? TriggerPageValues::Manual
                 : m_sunset->isChecked() ? TriggerPageValues::Sunset : TriggerPageValues::Sunrise;
    v.hour = m_hour->value();
    v.minute = m_minute->value();
    v.adjust = m_adjust->value();
    m_time->setText(Editor::TimeLabelText(v));
}

void TriggerEditor::setCoordinates(const QString &latitude, const QString &longitude)
{
    m_latitude = latitude;
    m_longitude = longitude;
    refreshAstroLabel();
}

void TriggerEditor::refreshAstroLabel()
{
    if (m_manuell->isChecked())
        return;
    // Coordinates from setCoordinates win; an empty one falls back to the configuration, latitude
    // and longitude each on its own.
    const QString lat = m_latitude.isEmpty() ? m_cfg.latitude : m_latitude;
    const QString lon = m_longitude.isEmpty() ? m_cfg.longitude : m_longitude;
    const QDateTime now = Clock::system().now();
    // The astro window's shifts and the time zone move the gateway's astro times too.
    const Settings s;
    const TwilightPair t = TwilightTimes(now.date().dayOfYear(), false, Link::ParseCoordinate(lat), Link::ParseCoordinate(lon),
                                         AstroSettings{s.sunriseMove(), s.sunsetMove(), s.timeZone()});
    const double event = m_sunrise->isChecked() ? t.morning : t.evening;
    m_sunriseLabel->setText(Editor::AstroNowText(event, m_adjust->value(), IsSummerTime(now) != 0));
}

void TriggerEditor::buildTempPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS_Temp"));
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Kanal:"), page), 0, 0);
    m_channel = new QComboBox(page);
    m_channel->setObjectName(QStringLiteral("CB_tempChannel"));
    m_channel->setItemDelegate(new ChannelDelegate(m_channel));
    grid->addWidget(m_channel, 0, 1);
    m_temp = radio(page, "RB_Temp", "Temperatur");
    m_hum = radio(page, "RB_Hum", "Luftfeuchte");
    m_temp->setChecked(true);
    // Radio buttons with the same parent exclude each other; two groups make independent pairs, so
    // choosing a quantity does not clear the choice between rise and fall.
    auto *q = new QButtonGroup(page);
    q->addButton(m_temp);
    q->addButton(m_hum);
    auto *ql = new QHBoxLayout;
    ql->addWidget(m_temp);
    ql->addWidget(m_hum);
    ql->addStretch();
    grid->addLayout(ql, 1, 0, 1, 3);
    // The slider counts tenths of a degree: 250 is 25,0°C, and the ends are -40,0 and 40,0. For
    // humidity, quantityChanged switches it to 0 to 100.
    m_tbTemp = slider(page, "TB_Temp", -400, 400, 250);
    m_tbTemp->setTickInterval(20);
    m_lbTemp = new QLabel(QStringLiteral("25,0°C"), page);
    m_lbTemp->setObjectName(QStringLiteral("LB_Temp"));
    QFont big = m_lbTemp->font();
    big.setPointSize(20);
    big.setBold(true);
    m_lbTemp->setFont(big);
    m_lbTemp->setMinimumWidth(120);
    grid->addWidget(m_tbTemp, 2, 0, 1, 2);
    grid->addWidget(m_lbTemp, 2, 2);
    m_rise = radio(page, "RB_TempRise", "Schalten bei Überschreiten");
    m_fall = radio(page, "RB_TempFall", "Schalten bei Unterschreiten");
    m_rise->setChecked(true);
    auto *c = new QButtonGroup(page);
    c->addButton(m_rise);
    c->addButton(m_fall);
    auto *cl = new QHBoxLayout;
    cl->addWidget(m_rise);
    cl->addWidget(m_fall);
    cl->addStretch();
    grid->addLayout(cl, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    connect(m_channel, &QComboBox::currentIndexChanged, this, &TriggerEditor::channelChanged);
    connect(m_temp, &QRadioButton::toggled, this, &TriggerEditor::quantityChanged);
    connect(m_tbTemp, &QSlider::valueChanged, this, [this](int v) {
        // Only a value the user is setting is remembered for the current quantity; a move made by
        // loadTrigger while the slider has no focus is shown but not kept.
        if (m_tbTemp->hasFocus() || m_tbTemp->isSliderDown())
            (m_hum->isChecked() ? m_lastHum : m_lastTemp) = v;
        updateTempLabel();
    });
    addTab(page, QStringLiteral("Thermo - Hygro"));
}

void TriggerEditor::channelChanged(int channel)
{
    // Channel 0 offers no humidity: a selected one is switched back to temperature, which runs
    // quantityChanged and restores the temperature range.
    m_hum->setEnabled(channel != 0);
    if (channel == 0 && !m_temp->isChecked())
        m_temp->setChecked(true);
}

void TriggerEditor::quantityChanged()
{
    const bool hum = m_hum->isChecked();
    // Changing the range can clamp the value: from 250 in temperature mode, setRange(0, 100) gives
    // 100, and with the slider focused the valueChanged handler would store that as m_lastHum
    // before it is read below. With signals blocked the remembered value survives, but the label
    // has to be updated by hand at the end.
    const QSignalBlocker b(m_tbTemp);
    if (hum) {
        m_tbTemp->setRange(0, 100);
        m_tbTemp->setTickInterval(10);
        m_tbTemp->setValue(m_lastHum);
    } else {
        m_tbTemp->setRange(-400, 400);
        m_tbTemp->setTickInterval(20);
        m_tbTemp->setValue(m_lastTemp);
    }
    updateTempLabel();
}

void TriggerEditor::updateTempLabel()
{
    m_lbTemp->setText(Editor::ThresholdLabelText(m_tbTemp->value(), m_hum->isChecked()));
}

void TriggerEditor::rebuildChannelList()
{
    const QSignalBlocker b(m_channel);
    m_channel->clear();
    for (const ChannelEntry &e : Editor::ChannelListEntries(m_cfg)) {
        m_channel->addItem(e.text);
        m_channel->setItemData(m_channel->count() - 1, e.silver, Qt::UserRole + 1);
    }
    m_channel->setCurrentIndex(0);
    // The blocked signals also silence the handler for index 0, so channelChanged is called
    // directly to disable humidity.
    channelChanged(0);
}

void TriggerEditor::refreshChannelNames()
{
    // The page may show a trigger being edited: its channel, quantity and threshold stay.
    const int keep = m_channel->currentIndex();
    const QSignalBlocker b(m_channel);
    const auto entries = Editor::ChannelListEntries(m_cfg);
    // The texts are replaced in place, since rebuildChannelList would put the channel back to 0.
    // Both limits are checked because the two counts may differ.
    for (int i = 0; i < int(entries.size()) && i < m_channel->count(); ++i) {
        m_channel->setItemText(i, entries[size_t(i)].text);
        m_channel->setItemData(i, entries[size_t(i)].silver, Qt::UserRole + 1);
    }
    m_channel->setCurrentIndex(keep);
}

void TriggerEditor::buildTransmitterPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS_Transmitter"));
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Code:"), page), 0, 0);
    m_receiver = new QFrame(page);
    m_receiver->setObjectName(QStringLiteral("SH_Receiver"));
    m_receiver->setStyleSheet(QStringLiteral("background:#22cc22;border-radius:4px;"));
    // The code field stands on the green shape with a margin, so the blinking shows around it.
    auto *front = new QWidget(page);
    auto *fl = new QHBoxLayout(front);
    fl->setContentsMargins(4, 4, 4, 4);
    m_senderId = new QLineEdit(front);
    m_senderId->setObjectName(QStringLiteral("ED_SenderID"));
    m_senderId->setReadOnly(true);
    fl->addWidget(m_senderId);
    // This hidden field carries the sender type as text, and values() reads it back. loadTrigger
    // and both ways of receiving a code set it together with ED_SenderID, as the two describe one
    // sender.
    m_senderType = new QLineEdit(QStringLiteral("4"), page);
    m_senderType->setObjectName(QStringLiteral("ED_SenderType"));
    m_senderType->hide();
    auto *holder = new QWidget(page);
    auto *hl = new QGridLayout(holder);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(m_receiver, 0, 0);
    hl->addWidget(front, 0, 0);
    m_receiver->lower();
    m_receiver->setVisible(false);
    grid->addWidget(holder, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("433 MHz:"), page), 1, 0);
    m_mode433 = new QComboBox(page);
    m_mode433->setObjectName(QStringLiteral("cb_mode433"));
    m_mode433->addItems({QStringLiteral("Standard Modus"), QStringLiteral("GIRA, Berker, Jung, Somfy")});
    grid->addWidget(m_mode433, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("868 MHz:"), page), 2, 0);
    m_mode868 = new QComboBox(page);
    m_mode868->setObjectName(QStringLiteral("cb_mode868"));
    m_mode868->addItems({QStringLiteral("Standard Modus"), QStringLiteral("Olympia Protect"), QStringLiteral("Homematic")});
    grid->addWidget(m_mode868, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    m_blink = new QTimer(this);
    m_blink->setObjectName(QStringLiteral("TI_Receiver"));
    m_blink->setInterval(400);
    connect(m_blink, &QTimer::timeout, this, [this] {
        // The frame is shown before the timer starts; timeouts 1, 3 and 5 hide it and 2 and 4 show
        // it, so it lights up three times within 5 * 400 ms = 2 s. The final hide is needed
        // because isVisible is false while another tab is in front: each toggle then asks to show
        // the frame, and it would be left on.
        m_receiver->setVisible(!m_receiver->isVisible());
        if (++m_blinkCount >= 5) {
            m_blink->stop();
            m_receiver->hide();
        }
    });
    // activated reports only a choice by the user; setReceiverModes sets the same lists without
    // sending a command or emitting receiverModeChanged.
    connect(m_mode433, &QComboBox::activated, this, [this](int i) {
        m_ctx.sendControl(Editor::Mode433Command(i));
        emit receiverModeChanged(mode433(), mode868());
    });
    connect(m_mode868, &QComboBox::activated, this, [this](int i) {
        m_ctx.sendControl(Editor::Mode868Command(i));
        emit receiverModeChanged(mode433(), mode868());
    });
    addTab(page, QStringLiteral("Funkbus Sender"));
}

void TriggerEditor::setReceiverModes(int m433, int m868)
{
    m_mode433->setCurrentIndex(std::clamp(m433, 0, m_mode433->count() - 1));
    m_mode868->setCurrentIndex(std::clamp(m868, 0, m_mode868->count() - 1));
}

int TriggerEditor::mode433() const
{
    return m_mode433->currentIndex();
}

int TriggerEditor::mode868() const
{
    return m_mode868->currentIndex();
}

void TriggerEditor::receiveSenderCode(qint64 code, int senderType)
{
    m_senderType->setText(QString::number(senderType));
    m_senderId->setText(Model::SenderCodeText(code, senderType));
    m_blinkCount = 0;
    m_receiver->show();
    m_blink->start();
}

// ---- values ----------------------------------------------------------------------------

TriggerPageValues TriggerEditor::values() const
{
    TriggerPageValues v;
    v.page = currentIndex();
    v.number = m_nummer->text().toInt();
    v.timeMode = m_manuell->isChecked() ? TriggerPageValues::Manual
                 : m_sunset->isChecked() ? TriggerPageValues::Sunset : TriggerPageValues::Sunrise;
    v.hour = m_hour->value();
    v.minute = m_minute->value();
    v.adjust = m_adjust->value();
    for (int i = 0; i < 7; ++i)
        v.days[i] = m_days[i]->isChecked();
    v.rnd = m_rnd->isChecked();
    v.channel = std::max(0, m_channel->currentIndex());
    v.humidity = m_hum->isChecked();
    v.fall = m_fall->isChecked();
    v.threshold = m_tbTemp->value();
    v.senderText = m_senderId->text();
    v.senderType = m_senderType->text().toInt();
    return v;
}

void TriggerEditor::loadTrigger(const TTreeData &d)
{
    // Starting from the current controls means that a field LoadTriggerValues leaves alone keeps
    // what the page shows. The visible tab is not changed here.
    TriggerPageValues v = values();
    Editor::LoadTriggerValues(d, v);
    switch (d.kind) {
    case nkManual: {
        // Without the blocker the clamped arrow value could overwrite the text: a number of 0
        // stays visible as 0 while the arrows stand at 1.
        const QSignalBlocker b(m_ud);
        m_nummer->setText(QString::number(v.number));
        m_ud->setValue(std::clamp(v.number, 1, kMaxSceneNumber));
        break;
    }
    case nkTimeTrigger:
        (v.timeMode == TriggerPageValues::Sunrise ? m_sunrise
         : v.timeMode == TriggerPageValues::Sunset ? m_sunset : m_manuell)->setChecked(true);
        if (v.timeMode == TriggerPageValues::Manual) {
            m_hour->setValue(v.hour);
            m_minute->setValue(v.minute);
        } else {
            m_adjust->setValue(v.adjust);
        }
        for (int i = 0; i < 7; ++i)
            m_days[i]->setChecked(v.days[i]);
        m_rnd->setChecked(v.rnd);
        // toggled does not fire when the right mode was already chosen, so the page is brought up
        // to date explicitly.
        timeModeChanged();
        break;
    case nkTemperatureTrigger:
    case nkHumidityTrigger:
        // The order matters: the channel enables or disables humidity, the quantity sets the
        // slider range, and only then can the threshold go in. A threshold of -50, set while the
        // range is still 0 to 100, would end up as 0.
        m_channel->setCurrentIndex(v.channel);
        (v.humidity && v.channel != 0 ? m_hum : m_temp)->setChecked(true);
        (v.fall ? m_fall : m_rise)->setChecked(true);
        quantityChanged();
        m_tbTemp->setValue(v.threshold);
        updateTempLabel();
        break;
    case nkSenderTrigger:
        m_senderType->setText(QString::number(v.senderType));
        m_senderId->setText(v.senderText);
        break;
    default:
        break;
    }
}

void TriggerEditor::resetForNew()
{
    // Coming from another tab, this runs PC_EventChange and with it the change of edit mode and
    // selection. The weekdays, the thermo page and the sender type keep their values.
    setCurrentIndex(PageButton);
    m_adjust->setValue(0);
    m_manuell->setChecked(true);
    m_hour->setValue(12);
    m_minute->setValue(30);
    timeModeChanged();
    m_nummer->setText(QStringLiteral("1"));
    const QSignalBlocker b(m_ud);
    m_ud->setValue(1);
    m_senderId->clear();
}

void TriggerEditor::applyPageHeaders()
{
    m_ctx.showHeadersFor(Editor::TriggerKindsOfPage(std::clamp(currentIndex(), 0, 3)).first(), false);
}

// ---- commands --------------------------------------------------------------------------

void TriggerEditor::PC_EventChange(int page)
{
    m_ctx.resetEditMode();
    m_ctx.selectTriggersOfKinds(Editor::TriggerKindsOfPage(page));
    applyPageHeaders();
}

void TriggerEditor::BT_AddButtonClick()
{
    using Ctx = EditingContext;
    if (m_add->hasFocus())
        m_ctx.SaveUndoPoint();
    // Taken before the tree is touched: creating a node moves the focus, and the writes further
    // down must use what the user entered.
    TriggerPageValues v = values();
    const Ctx::EditMode mode = m_ctx.editMode();
    const int page = currentIndex();
    // Focusing a new node would otherwise run showNode and load the node's initial values over the
    // user's entries. The guard is a local object, so it ends on the early returns as well.
    const Ctx::SuppressLoad quiet(m_ctx);

    auto create = [&](quint8 kind) {
        // childCount() as the index appends the scene at the end. The node is shown and focused at
        // once because the second half looks for its target in the selection.
        SceneNode *n = m_ctx.treeOps().insert(&m_cfg.scenes, m_cfg.scenes.childCount(), Model::NewTriggerNode(kind));
        m_ctx.showNode(n, Ctx::CollapseOthers | Ctx::Focus | Ctx::ScrollTo);
        return n;
    };
    // This switch only creates a node; the second one fills it. An update skips the creation and
    // writes into the existing trigger through the same code.
    if (mode != Ctx::EditMode::UpdatingTrigger) {
        switch (page) {
        case PageButton: {
            create(nkManual);
            const int n = Editor::NumberForNewScene(m_cfg, v.number);
            if (n != v.number) {
                // Reading the number back from m_ud gives the suggestion limited to the spin box
                // range, so both controls and v agree.
                m_ud->setValue(n);
                m_nummer->setText(QString::number(m_ud->value()));
                v.number = m_ud->value();
            }
            break;
        }
        case PageTime:
            // Checked before create, so that a refusal leaves no unfilled trigger in the tree; the
            // same test further down covers updates, which skip this switch.
            if (!Editor::HasWeekday(v)) {
                ShowMessageBox(QStringLiteral("Bitte mindestens einen Wochentag auswählen!"));
                return;
            }
            create(nkTimeTrigger);
            break;
        case PageTemp:
            m_ctx.SaveUndoPoint();
            create(v.humidity ? nkHumidityTrigger : nkTemperatureTrigger);
            break;
        default:
            if (v.senderText.trimmed().isEmpty())
                return;
            m_ctx.SaveUndoPoint();
            create(nkSenderTrigger);
            break;
        }
    }
    m_ctx.focusTree();
    // "Aktualisieren" rewrites the focused trigger, the one shown in the update colours; a
    // page change selects all triggers of its kind, and the first of them is another one.
    SceneNode *focused = m_ctx.focusedNode();
    SceneNode *n = mode == Ctx::EditMode::UpdatingTrigger && Editor::IsTriggerNode(focused) ? focused
                                                                                            : m_ctx.firstSelected();
    if (!n)
        return;
    TTreeData &d = n->data;
    switch (page) {
    case PageButton:
        // The target can be of another kind than the page, and then no number is written. n is
        // handed to the search so that its own number does not count as taken; if another scene
        // has the number, n keeps the one it had.
        if (d.kind == nkManual) {
            if (FindSceneByNumber(m_cfg, v.number, n))
                ShowMessageBox(QStringLiteral("Diese Nummer wird bereits verwendet!"));
            else
                d.sceneNumber = quint8(v.number);
        }
        break;
    case PageTime:
        if (!Editor::HasWeekday(v)) {
            ShowMessageBox(QStringLiteral("Bitte mindestens einen Wochentag auswählen!"));
            return;
        }
        if (d.kind == nkTimeTrigger)
            Editor::ApplyTimeValues(d, v);
        break;
    case PageTemp:
        Editor::ApplyThermoValues(d, v);
        break;
    default:
        if (d.kind == nkSenderTrigger) {
            const qint64 code = Model::SenderCodeFromText(v.senderText.trimmed(), v.senderType);
            // The trigger being updated does not count as a second user of its own code.
            const SceneNode *other = FindSender(m_cfg, code, v.senderType, n);
            // The message about a second user is only a notice: the code is stored whether or not
            // other was found.
            Editor::ApplySenderValues(d, v);
            if (other)
                ShowMessageBox(QStringLiteral("Dieser Sender wird in der Konfiguration bereits benutzt!"),
                               ShowMessages::SenderAlreadyUsed);
        }
        break;
    }
    m_ctx.showNode(n, Ctx::CollapseOthers | Ctx::Focus);
    m_ctx.treeOps().changed(n);
    m_cfg.MarkChanged();
    if (mode == Ctx::EditMode::Adding)
        m_ctx.startDescriptionEdit(n);
    m_ctx.resetEditMode();
}

void TriggerEditor::bt_updateButtonClick()
{
    if (!m_ctx.focusedNode())
        return;
    // Set before BT_AddButtonClick, which reads the mode to decide between writing into the
    // focused trigger and creating a new one.
    m_ctx.setEditMode(EditingContext::EditMode::UpdatingTrigger);
    m_ctx.endDescriptionEdit();
    if (Base::AskOkCancel(QStringLiteral("Möchten Sie wirklich aktualisieren?"))) {
        BT_AddButtonClick();
    } else {
        m_ctx.resetEditMode();
        SceneNode *f = m_ctx.focusedNode();
        // After a cancel the stored values are loaded again and replace the edits in the controls;
        // for a focused action they come from its parent trigger.
        if (f)
            loadTrigger((Editor::IsTriggerNode(f) ? f : f->parent())->data);
    }
    // Also needed after OK: BT_AddButtonClick can return before its own reset, for example when no
    // weekday is ticked.
    m_ctx.resetEditMode();
}

void TriggerEditor::bt_teachIRClick()
{
    if (!m_ctx.requireDevice())
        return;
    ShowMessageBox(QStringLiteral("Bitte richten Sie jetzt die Fernbedienung so aus, dass die Signale des "
                                  "Domoras empfangen werden können!"),
                   ShowMessages::AimRemoteControl);
    m_ctx.sendControl(Editor::IrTeachCommand(m_nummer->text().toInt()));
}
