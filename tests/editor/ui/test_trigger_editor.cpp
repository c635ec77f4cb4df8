// The trigger editor driven through its controls: one trigger of each kind, refusals,
// "Aktualisieren", "Anlernen" and the receiver modes.
#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include "../EditorFixtures.h"
#include "EditorHarness.h"
#include "editor/TriggerRules.h"
#include "link/DeviceList.h"
#include "link/EventChannel.h"
#include "model/ModelTexts.h"

using namespace EditorFixtures;

// Qt Test runs each private slot as one case, and each case builds its own EditorHarness, so no
// configuration or window state passes from one to the next. A case fills h.cfg through the
// fixtures, calls reload() so the editor sees the nodes, sets the controls by object name and
// presses a button. It then checks the resulting SceneNode fields, the text shown for them and
// what the harness recorded: messages, questions and sent commands. Where a confirmation will come
// up, its answer is queued before the click. The string literals passed to find() and the German
// texts must therefore match the widgets and messages exactly.
class TestTriggerEditor : public QObject
{
    Q_OBJECT
private slots:
    void manualSceneNextFreeNumber();
    void typedNumberIsCut();
    void numberUpDownIsTwoArrows();
    void duplicateNumberRefused();
    void timeTriggerNeedsWeekday();
    void sunsetTrigger();
    void humidityTrigger();
    void humidityValueRemembered();
    void channelKeptWhenRegistryChanges();
    void senderTrigger();
    void senderCodeFromEventChannel();
    void updateTrigger();
    void updateCancelled();
    void updateGoesIntoFocusedTrigger();
    void teachIr();
    void receiverModes();
    void pageChangeSelectsKind();
private:
    // Requires the button to be enabled before pressing it, since QAbstractButton::click() does
    // nothing on a disabled one. A failing QVERIFY returns from this helper only; the calling case
    // is marked as failed but runs on.
    void click(EditorHarness &h, const char *name)
    {
        QPushButton *b = h.find<QPushButton>(name);
        QVERIFY(b->isEnabled());
        b->click();
    }
};

void TestTriggerEditor::manualSceneNextFreeNumber()
{
    EditorHarness h;
    // The gap at 3 is deliberate. The field asks for 2, which is taken, and the new scene must get
    // 6, one above the highest number, not the free 3.
    for (int n : {1, 2, 5})
        addScene(h.cfg, n);
    h.reload();
    auto *nummer = h.find<QLineEdit>("ED_Nummer");
    nummer->setText(QStringLiteral("2"));
    click(h, "BT_AddButton");
    QCOMPARE(h.cfg.scenes.childCount(), 4);
    SceneNode *n = h.cfg.scenes.lastChild();
    QCOMPARE(int(n->data.kind), int(nkManual));
    QCOMPARE(int(n->data.sceneNumber), 6);
    QVERIFY(n->data.active);
    QCOMPARE(n->state.checkState, csChecked);
    // The number that was really given is written back to the field, replacing the 2 entered
    // above.
    QCOMPARE(nummer->text(), QStringLiteral("6"));
    QVERIFY(h.messages().isEmpty());
    QVERIFY(h.cfg.isChanged());
    QCOMPARE(h.tree->firstSelected(), n);
    // The description editor opens for the new scene.
    QVERIFY(h.tree->isEditingDescription());
    QCOMPARE(h.tree->sceneModel()->rowCount(), 4);
}

void TestTriggerEditor::typedNumberIsCut()
{
    EditorHarness h;
    auto *nummer = h.find<QLineEdit>("ED_Nummer");
    nummer->clear();
    nummer->setFocus();
    // Real key events are needed here, because setText() bypasses an input validator. The digits 2
    // and 5 are accepted, the second 5 would make 255 and is dropped, so 25 remains.
    QTest::keyClicks(nummer, QStringLiteral("255"));
    QCOMPARE(nummer->text(), QStringLiteral("25"));
    QTest::keyClicks(nummer, QStringLiteral("x"));
    QCOMPARE(nummer->text(), QStringLiteral("25"));
    QCOMPARE(h.find<QSpinBox>("UD_Nummer")->value(), 25);
}

void TestTriggerEditor::numberUpDownIsTwoArrows()
{
    EditorHarness h;
    // Lets pending layout and show events run, so that the heights compared below are final.
    QApplication::processEvents();
    auto *nummer = h.find<QLineEdit>("ED_Nummer");
    auto *ud = h.find<QSpinBox>("UD_Nummer");
    // As tall as the number beside it, no text field of its own.
    QCOMPARE(ud->height(), nummer->height());
    for (const QLineEdit *e : ud->findChildren<QLineEdit *>())
        QVERIFY(!e->isVisibleTo(ud));
    // The upper half counts up, the lower half down; the number field follows.
    nummer->setText(QStringLiteral("7"));
    QTest::keyClicks(nummer, QString()); // as typed: the up-down takes the value
    // Sets the starting value on the up-down itself, so the clicks count from a known number: 7
    // goes up to 8, then two clicks down give 6.
    ud->setValue(7);
    // Two pixels below the top edge and, further down, three above the bottom edge: points well
    // inside one half, whatever height the style gives the control.
    QTest::mouseClick(ud, Qt::LeftButton, {}, QPoint(ud->width() / 2, 2));
    QCOMPARE(nummer->text(), QStringLiteral("8"));
    QTest::mouseClick(ud, Qt::LeftButton, {}, QPoint(ud->width() / 2, ud->height() - 3));
    QTest::mouseClick(ud, Qt::LeftButton, {}, QPoint(ud->width() / 2, ud->height() - 3));
    QCOMPARE(nummer->text(), QStringLiteral("6"));
    // Both arrows are drawn: the upper and the lower half each hold dark arrow pixels.
    const QImage img = ud->grab().toImage();
    // Counts the pixels darker than mid-grey in rows top to bottom - 1. The upper bound is
    // exclusive, so the two calls below share no row.
    const auto darkIn = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < img.width(); ++x)
                n += qGray(img.pixel(x, y)) < 128;
        return n;
    };
    QVERIFY(darkIn(0, img.height() / 2) > 3);
    QVERIFY(darkIn(img.height() / 2, img.height()) > 3);
}

void TestTriggerEditor::duplicateNumberRefused()
{
    EditorHarness h;
    addScene(h.cfg, 254);
    h.reload();
    // 254 is the highest number used in these cases. With it taken there is no higher one to move
    // on to, unlike in manualSceneNextFreeNumber, where 6 followed 5.
    h.find<QLineEdit>("ED_Nummer")->setText(QStringLiteral("254"));
    click(h, "BT_AddButton");
    QCOMPARE(h.messages(), QStringList{QStringLiteral("Diese Nummer wird bereits verwendet!")});
    // The entry is added in spite of the message, but with the number 0 instead of a second 254.
    QCOMPARE(h.cfg.scenes.childCount(), 2);
    QCOMPARE(int(h.cfg.scenes.lastChild()->data.sceneNumber), 0);
}

void TestTriggerEditor::timeTriggerNeedsWeekday()
{
    EditorHarness h;
    h.triggers->setCurrentIndex(TriggerEditor::PageTime);
    for (const char *d : {"CB_Mo", "CB_Di", "CB_Mi", "CB_Do", "CB_Fr", "CB_Sa", "CB_So"})
        h.find<QCheckBox>(d)->setChecked(false);
    // The random option is switched on to show that it does not count as a weekday: the trigger is
    // still refused and the configuration stays unchanged.
    h.find<QCheckBox>("CB_RND")->setChecked(true);
    click(h, "BT_AddButton");
    QCOMPARE(h.messages(), QStringList{QStringLiteral("Bitte mindestens einen Wochentag auswählen!")});
    QCOMPARE(h.cfg.scenes.childCount(), 0);
    QVERIFY(!h.cfg.isChanged());
}

void TestTriggerEditor::sunsetTrigger()
{
    EditorHarness h;
    h.triggers->setCurrentIndex(TriggerEditor::PageTime);
    // Saturday and Sunday stay checked from the page's initial state; the day mask and the
    // "[Wochenende]" text below depend on that.
    for (const char *d : {"CB_Mo", "CB_Di", "CB_Mi", "CB_Do", "CB_Fr"})
        h.find<QCheckBox>(d)->setChecked(false);
    h.find<QCheckBox>("CB_RND")->setChecked(true);
    h.find<QRadioButton>("RB_Sunset")->setChecked(true);
    QVERIFY(h.find<QSlider>("tb_adjust")->isVisible());
    QVERIFY(!h.find<QSlider>("tb_hour")->isVisible());
    QCOMPARE(h.find<QLabel>("LB_HourCaption")->text(), QStringLiteral("Korrektur:"));
    QVERIFY(!h.find<QLabel>("LB_Sunrise")->text().isEmpty());
    h.find<QSlider>("tb_adjust")->setValue(-5);
    QCOMPARE(h.find<QLabel>("LB_Time")->text(), QStringLiteral("-5"));
    click(h, "BT_AddButton");
    QCOMPARE(h.cfg.scenes.childCount(), 1);
    const SceneNode *n = h.cfg.scenes.child(0);
    QCOMPARE(int(n->data.kind), int(nkTimeTrigger));
    // A sunset trigger uses the same two fields as a fixed time. The hour holds 64, which no clock
    // time can have, and the correction of -5 is stored as 133; the column text below turns it
    // back into "-05".
    QCOMPARE(int(n->data.hour), 64);
    QCOMPARE(int(n->data.minute), 133);
    // Monday is bit 0, so Saturday is 0x20 and Sunday 0x40. The random option adds 0x80, which
    // makes 0xE0.
    QCOMPARE(int(n->data.dayMask), 0xE0);
    QCOMPARE(Model::SceneColumnText(h.cfg, *n, 0), QStringLiteral("Abenddämmerung (-05) [Wochenende] RND"));
    // Back to a fixed time: the captions return.
    h.find<QRadioButton>("RB_Manuell")->setChecked(true);
    QCOMPARE(h.find<QLabel>("LB_HourCaption")->text(), QStringLiteral("Stunde:"));
    QCOMPARE(h.find<QLabel>("LB_Time")->text(), QStringLiteral("12:30"));
}

void TestTriggerEditor::humidityTrigger()
{
    EditorHarness h;
    h.triggers->setCurrentIndex(TriggerEditor::PageTemp);
    auto *channel = h.find<QComboBox>("CB_tempChannel");
    auto *hum = h.find<QRadioButton>("RB_Hum");
    QVERIFY(!hum->isEnabled()); // the internal sensor measures no humidity
    channel->setCurrentIndex(1);
    QVERIFY(hum->isEnabled());
    hum->setChecked(true);
    auto *bar = h.find<QSlider>("TB_Temp");
    // Choosing humidity switches the slider to whole percent, so the range must end at 100 before
    // 60 is set.
    QCOMPARE(bar->maximum(), 100);
    bar->setValue(60);
    QCOMPARE(h.find<QLabel>("LB_Temp")->text(), QStringLiteral("60%"));
    h.find<QRadioButton>("RB_TempFall")->setChecked(true);
    click(h, "BT_AddButton");
    QCOMPARE(h.cfg.scenes.childCount(), 1);
    const SceneNode *n = h.cfg.scenes.child(0);
    QCOMPARE(int(n->data.kind), int(nkHumidityTrigger));
    QCOMPARE(n->data.threshold, 60);
    // The falling direction is stored as 2 and shown as "<" in the column text.
    QCOMPARE(int(n->data.compare), 2);
    QCOMPARE(n->data.sensorChannel, 1);
    QCOMPARE(Model::SceneColumnText(h.cfg, *n, 0), QStringLiteral("Kanal 1 < 60%"));
    // Channel 0 forces the temperature again.
    channel->setCurrentIndex(0);
    QVERIFY(h.find<QRadioButton>("RB_Temp")->isChecked());
    QVERIFY(!hum->isEnabled());
}

void TestTriggerEditor::humidityValueRemembered()
{
    EditorHarness h;
    h.triggers->setCurrentIndex(TriggerEditor::PageTemp);
    h.find<QComboBox>("CB_tempChannel")->setCurrentIndex(2);
    h.find<QRadioButton>("RB_Hum")->setChecked(true);
    auto *bar = h.find<QSlider>("TB_Temp");
    // Keyboard focus needs an active window. The slider is given focus and checked for it first,
    // so that 70 is set on a focused slider, as when a user moves it.
    QApplication::setActiveWindow(&h.window);
    QVERIFY(QTest::qWaitForWindowActive(&h.window));
    bar->setFocus();
    QVERIFY(bar->hasFocus());
    bar->setValue(70);
    h.find<QRadioButton>("RB_Temp")->setChecked(true);
    // Temperature runs in tenths of a degree, so 250 reads as 25,0°C, while humidity runs in whole
    // percent. Each quantity keeps its own value: the 70 does not carry over and is back after the
    // second switch.
    QCOMPARE(bar->value(), 250);
    QCOMPARE(h.find<QLabel>("LB_Temp")->text(), QStringLiteral("25,0°C"));
    h.find<QRadioButton>("RB_Hum")->setChecked(true);
    QCOMPARE(bar->value(), 70);
    QCOMPARE(h.find<QLabel>("LB_Temp")->text(), QStringLiteral("70%"));
}

void TestTriggerEditor::channelKeptWhenRegistryChanges()
{
    // A humidity trigger is being edited; the actuator manager names a zone after its
    // sensor. The entry takes the name, the page keeps the trigger's values.
    EditorHarness h;
    SceneNode *t = addTrigger(h.cfg, nkHumidityTrigger);
    // The values are set before reload() and before the focus moves to the node, because focusing
    // is what loads them into the page.
    t->data.sensorChannel = 3;
    t->data.threshold = 70;
    t->data.compare = 2;
    h.reload();
    h.triggers->setCurrentIndex(TriggerEditor::PageTemp);
    h.tree->setFocusedNode(t);
    auto *channel = h.find<QComboBox>("CB_tempChannel");
    QCOMPARE(channel->currentIndex(), 3);
    ActuatorNode *zone = h.cfg.actuators.child(0);
    zone->data.Name = QStringLiteral("Bad");
    zone->data.SubAddress = 3;
    // The zone's fields were written directly, so the change has to be announced by hand.
    // Refilling the list must keep index 3 selected; falling back to index 0 would also force the
    // page to temperature.
    h.ctx.actuatorRegistryChanged();
    QCOMPARE(channel->currentIndex(), 3);
    QCOMPARE(channel->currentText(), QStringLiteral("Bad (3)"));
    QCOMPARE(channel->itemText(0), QStringLiteral("Intern"));
    QVERIFY(h.find<QRadioButton>("RB_Hum")->isChecked());
    QVERIFY(h.find<QRadioButton>("RB_Hum")->isEnabled());
    QCOMPARE(h.find<QLabel>("LB_Temp")->text(), QStringLiteral("70%"));
    h.answerNext(true);
    // Writes the page back into the trigger. Unchanged values for channel, threshold and
    // comparison prove that the refresh altered nothing behind the visible controls.
    click(h, "bt_updateButton");
    QCOMPARE(t->data.sensorChannel, 3);
    QCOMPARE(t->data.threshold, 70);
    QCOMPARE(int(t->data.compare), 2);
    QCOMPARE(Model::SceneColumnText(h.cfg, *t, 0), QStringLiteral("Bad (3) < 70%"));
}

void TestTriggerEditor::senderTrigger()
{
    EditorHarness h;
    h.triggers->setCurrentIndex(TriggerEditor::PageTransmitter);
    click(h, "BT_AddButton"); // no code yet: nothing happens
    QCOMPARE(h.cfg.scenes.childCount(), 0);
    // The code is shown in hexadecimal and stored as a number, together with its type 4.
    h.triggers->receiveSenderCode(0xA1B2, 4);
    QCOMPARE(h.find<QLineEdit>("ED_SenderID")->text(), QStringLiteral("A1B2"));
    QVERIFY(h.find<QFrame>("SH_Receiver")->isVisible());
    click(h, "BT_AddButton");
    QCOMPARE(h.cfg.scenes.childCount(), 1);
    QCOMPARE(h.cfg.scenes.child(0)->data.senderCode, qint64(0xA1B2));
    QCOMPARE(h.cfg.scenes.child(0)->data.senderType, 4);
    QVERIFY(h.messages().isEmpty());
    // The same code a second time only brings a warning. In contrast to a time trigger without
    // weekdays, the entry is created anyway.
    click(h, "BT_AddButton");
    QCOMPARE(h.cfg.scenes.childCount(), 2); // still created
    QCOMPARE(h.messages(), QStringList{QStringLiteral("Dieser Sender wird in der Konfiguration bereits benutzt!")});
    QCOMPARE(h.numbers(), QList<int>{5});

    // FS20 codes in their digit form.
    h.triggers->receiveSenderCode(3, 3);
    QCOMPARE(h.find<QLineEdit>("ED_SenderID")->text(), QStringLiteral("11111111-1111-1114"));
    // The green shape blinks five times, then it is hidden.
    QTRY_VERIFY_WITH_TIMEOUT(!h.find<QTimer>("TI_Receiver")->isActive(), 4000);
    QVERIFY(!h.find<QFrame>("SH_Receiver")->isVisible());
}

void TestTriggerEditor::senderCodeFromEventChannel()
{
    EditorHarness h;
    // Declared before the channel that is built on it, so it is destroyed after the channel.
    DeviceListModel list;
    EventChannel channel(list); // not opened: datagrams are handed in directly
    channel.setMasterAddress(QStringLiteral("127.0.0.2")); // codes count only from our gateway
    h.triggers->attachEventChannel(&channel);
    channel.handleDatagram(QHostAddress(QStringLiteral("127.0.0.2")), QByteArray(",rfit,A1B2"));
    QCOMPARE(h.find<QLineEdit>("ED_SenderID")->text(), QStringLiteral("A1B2"));
    QCOMPARE(h.find<QLineEdit>("ED_SenderType")->text(), QStringLiteral("4"));
    // While an "Aktualisieren" runs, received codes do not overwrite the page.
    SceneNode *s = addTrigger(h.cfg, nkSenderTrigger);
    h.reload();
    h.tree->setFocusedNode(s);
    h.ctx.setEditMode(EditingContext::EditMode::UpdatingTrigger);
    channel.handleDatagram(QHostAddress(QStringLiteral("127.0.0.2")), QByteArray(",rfit,FFFF"));
    QCOMPARE(h.find<QLineEdit>("ED_SenderID")->text(), QStringLiteral("0"));
    h.ctx.resetEditMode();
    channel.handleDatagram(QHostAddress(QStringLiteral("127.0.0.2")), QByteArray(",rfit,FFFF"));
    QCOMPARE(h.find<QLineEdit>("ED_SenderID")->text(), QStringLiteral("FFFF"));
}

void TestTriggerEditor::updateTrigger()
{
    EditorHarness h;
    SceneNode *t = addTrigger(h.cfg, nkTimeTrigger);
    t->data.hour = 6;
    t->data.minute = 0;
    // All seven weekday bits are set. Unchecking Monday later clears bit 0 and leaves 0x7E.
    t->data.dayMask = 0x7F;
    h.reload();
    h.tree->setFocusedNode(t);
    QCOMPARE(h.find<QSlider>("tb_hour")->value(), 6);
    QVERIFY(h.find<QPushButton>("bt_updateButton")->isEnabled());
    h.triggers->setCurrentIndex(TriggerEditor::PageTime);
    h.tree->setFocusedNode(t);
    h.find<QSlider>("tb_hour")->setValue(22);
    h.find<QCheckBox>("CB_Mo")->setChecked(false);
    // The answer has to be queued first, because the question comes up while the click is still
    // being handled.
    h.answerNext(true);
    click(h, "bt_updateButton");
    QCOMPARE(h.questions(), 1);
    QCOMPARE(Messages::history().last().text, QStringLiteral("Möchten Sie wirklich aktualisieren?"));
    // Still one node: the focused trigger was rewritten in place, and the edit mode is back at
    // Adding afterwards.
    QCOMPARE(h.cfg.scenes.childCount(), 1);
    QCOMPARE(int(t->data.hour), 22);
    QCOMPARE(int(t->data.dayMask), 0x7E);
    QCOMPARE(h.ctx.editMode(), EditingContext::EditMode::Adding);
    QVERIFY(h.messages().isEmpty());
}

void TestTriggerEditor::updateCancelled()
{
    EditorHarness h;
    SceneNode *s = addScene(h.cfg, 7);
    h.reload();
    h.tree->setFocusedNode(s);
    QCOMPARE(h.find<QLineEdit>("ED_Nummer")->text(), QStringLiteral("7"));
    h.find<QLineEdit>("ED_Nummer")->setText(QStringLiteral("9"));
    // Declining must leave the node at 7 and the configuration unmarked. It also discards the
    // typed 9, which is why 9 is entered again before the second attempt.
    h.answerNext(false);
    click(h, "bt_updateButton");
    QCOMPARE(int(s->data.sceneNumber), 7);
    QCOMPARE(h.find<QLineEdit>("ED_Nummer")->text(), QStringLiteral("7")); // reloaded
    QVERIFY(!h.cfg.isChanged());
    h.answerNext(true);
    h.find<QLineEdit>("ED_Nummer")->setText(QStringLiteral("9"));
    click(h, "bt_updateButton");
    QCOMPARE(int(s->data.sceneNumber), 9);
    QCOMPARE(h.cfg.scenes.childCount(), 1);
}

void TestTriggerEditor::updateGoesIntoFocusedTrigger()
{
    // Going to another page and back selects every manual scene; the focused one stays the
    // one "Aktualisieren" rewrites.
    EditorHarness h;
    SceneNode *s1 = addScene(h.cfg, 1);
    SceneNode *s2 = addScene(h.cfg, 2);
    SceneNode *s3 = addScene(h.cfg, 3);
    h.reload();
    h.tree->setFocusedNode(s3);
    // The round trip produces the state under test: three selected scenes with the focus still on
    // s3, which is not the first of them. An update that went by the first selected node would
    // change s1.
    h.triggers->setCurrentIndex(TriggerEditor::PageTime);
    h.triggers->setCurrentIndex(TriggerEditor::PageButton);
    QCOMPARE(h.tree->focusedNode(), s3);
    QCOMPARE(h.tree->selectedNodes().size(), size_t(3));
    h.find<QLineEdit>("ED_Nummer")->setText(QStringLiteral("7"));
    h.answerNext(true);
    click(h, "bt_updateButton");
    QCOMPARE(int(s3->data.sceneNumber), 7);
    QCOMPARE(int(s1->data.sceneNumber), 1);
    QCOMPARE(int(s2->data.sceneNumber), 2);
    QCOMPARE(Model::SceneColumnText(h.cfg, *s3, 0), QStringLiteral("Szene 7"));
    QCOMPARE(h.tree->firstSelected(), s3);
}

void TestTriggerEditor::teachIr()
{
    EditorHarness h;
    h.find<QLineEdit>("ED_Nummer")->setText(QStringLiteral("3"));
    // Without a device nothing may be sent. The single number 1 checked further down covers both
    // clicks, so only one of them led to a message.
    h.rec.device = false;
    click(h, "bt_teachIR");
    QVERIFY(h.rec.sent.isEmpty());
    h.rec.device = true;
    click(h, "bt_teachIR");
    QCOMPARE(h.numbers(), QList<int>{1});
    QCOMPARE(h.rec.sent, QStringList{Editor::IrTeachCommand(3)});
}

void TestTriggerEditor::receiverModes()
{
    EditorHarness h;
    h.triggers->setReceiverModes(1, 2); // restored without sending
    QVERIFY(h.rec.sent.isEmpty());
    QCOMPARE(h.triggers->mode868(), 2);
    auto *c = h.find<QComboBox>("cb_mode868");
    // Attached after the modes were restored, so it counts only the change made through the combo
    // box.
    QSignalSpy spy(h.triggers, &TriggerEditor::receiverModeChanged);
    // QComboBox emits activated() only when a user picks an entry, not on setCurrentIndex(), so
    // the signal is raised by hand. The index goes straight into the command: 1 becomes
    // "mode868=1".
    emit c->activated(1);
    QCOMPARE(h.rec.sent, QStringList{QStringLiteral("mode868=1&SAVECONF")});
    QCOMPARE(spy.count(), 1);
    emit h.find<QComboBox>("cb_mode433")->activated(0);
    QCOMPARE(h.rec.sent.last(), QStringLiteral("mode433=0&SAVECONF"));
}

void TestTriggerEditor::pageChangeSelectsKind()
{
    EditorHarness h;
    SceneNode *s = addScene(h.cfg, 1);
    SceneNode *t = addTrigger(h.cfg, nkTimeTrigger);
    SceneNode *temp = addTrigger(h.cfg, nkTemperatureTrigger);
    SceneNode *hum = addTrigger(h.cfg, nkHumidityTrigger);
    h.reload();
    h.triggers->setCurrentIndex(TriggerEditor::PageTemp);
    auto sel = h.tree->selectedNodes();
    // The temperature page covers two kinds of trigger, so both are selected, in the order they
    // were added. The column heading changes along with the page.
    QCOMPARE(sel.size(), size_t(2));
    QCOMPARE(sel[0], temp);
    QCOMPARE(sel[1], hum);
    QCOMPARE(h.tree->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Temperatur / Luftfeuchte"));
    h.triggers->setCurrentIndex(TriggerEditor::PageTime);
    sel = h.tree->selectedNodes();
    QCOMPARE(sel.size(), size_t(1));
    QCOMPARE(sel[0], t);
    QCOMPARE(h.tree->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Uhrzeit"));
    h.triggers->setCurrentIndex(TriggerEditor::PageButton);
    QCOMPARE(h.tree->selectedNodes().front(), s);
}

// Supplies main() with a QApplication, which the widgets need. The .moc include below is required
// because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestTriggerEditor)
#include "test_trigger_editor.moc"
