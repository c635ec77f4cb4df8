// The actuator manager window, offscreen, driven through its controls: adding on the
// protocol pages and reading the saved file back, refusals, update, delete, zones and
// their files, "Abbrechen", drag and drop, renaming, printing, teach-in and received codes
// through the simulated gateway, and the Hue page against a loopback bridge.
#include "FakeLanDevice.h"
#include "GatewaySim.h"

#include "actuators/ui/ActuatorTreeModel.h"
#include "actuators/ui/TForm9.h"
#include "base/AppPaths.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Language.h"
#include "base/LanguageTable.h"
#include "app/ui/WindowTranslation.h"
#include "base/Messages.h"
#include "link/AccessData.h"
#include "link/DeviceList.h"
#include "link/EventChannel.h"
#include "link/GatewayClient.h"
#include "link/LinkHooks.h"
#include "link/LinkLog.h"
#include "model/ActuatorOps.h"
#include "model/ConfigFile.h"
#include "model/Configuration.h"
#include "model/SceneOps.h"
#include "model/ZoneFile.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QGroupBox>
#include <QHeaderView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {

TTreeDataAktor actuator(int index, quint8 proto, qint64 id, const char *name)
{
    TTreeDataAktor a;
    a.Index = index;
    a.Protocol = proto;
    a.DeviceId = id;
    a.Name = QString::fromUtf8(name);
    return a;
}

// Zone 1 "Wohnen": FS20 3, IT 4; zone 2 "Küche": IT 5, LAN 6.
void sample(Configuration &cfg)
{
    cfg.clearTrees();
    ActuatorNode *z1 = cfg.actuators.appendChild(Model::NewZoneNode(1, QStringLiteral("Wohnen")));
    ActuatorNode *z2 = cfg.actuators.appendChild(Model::NewZoneNode(2, QStringLiteral("Küche")));
    z1->appendChild(actuator(3, ActProto::FS20, 0x112233, "Lampe"));
    z1->appendChild(actuator(4, ActProto::IT, 0x12974500, "Stecker"));
    z2->appendChild(actuator(5, ActProto::IT, 0x13974500, "Lampe"));
    TTreeDataAktor lan = actuator(6, ActProto::Lan, 0, "Radio");
    lan.SwitchType = ActProto::Lan;
    lan.Url1 = QStringLiteral("10.0.0.5/on");
    lan.Data1 = QStringLiteral("a=1");
    z2->appendChild(lan);
}

void useInScene(Configuration &cfg, int index)
{
    auto t = Model::NewTriggerNode(nkManual);
    auto a = Model::NewActionNode(nkActuatorCommand);
    a->data.target = index;
    t->appendChild(std::move(a));
    cfg.scenes.appendChild(std::move(t));
}

QStringList messageTexts()
{
    QStringList out;
    for (const Messages::Request &r : Messages::history())
        out << r.text;
    return out;
}

QString treeOrder(const Configuration &cfg)
{
    QStringList seen;
    cfg.actuators.forEachDescendant([&](const ActuatorNode &n) {
        seen << (n.data.isZone() ? QStringLiteral("[%1]").arg(n.data.Index) : QString::number(n.data.Index));
        return true;
    });
    return seen.join(QLatin1Char(' '));
}

// Every text the window shows: labels, buttons, fields, list entries, tree cells and hints.
QStringList windowTexts(QWidget *w, QAbstractItemModel *model)
{
    QStringList out;
    for (QLabel *l : w->findChildren<QLabel *>())
        out << l->text();
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        out << b->text();
    for (QLineEdit *e : w->findChildren<QLineEdit *>())
        out << e->text();
    for (QComboBox *c : w->findChildren<QComboBox *>())
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            for (int c = 0; c < model->columnCount(parent); ++c) {
                const QModelIndex i = model->index(r, c, parent);
                out << i.data().toString() << i.data(Qt::ToolTipRole).toString() << i.data(Qt::EditRole).toString();
            }
            walk(model->index(r, 0, parent));
        }
    };
    walk({});
    return out;
}

} // namespace

class TestActuatorManager;
using FillFn = std::function<void(TestActuatorManager *)>;
Q_DECLARE_METATYPE(FillFn)

class TestActuatorManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addsOnEveryPage_data();
    void addsOnEveryPage();
    void refusalsShowTheirMessage_data();
    void refusalsShowTheirMessage();
    void duplicateSelectsTheExistingRow();
    void updateInPlaceAndCancel();
    void multiDeleteStopsAtUsedActuator();
    void zoneExportImportAndBrokenFile();
    void cancelRestoresSnapshotCloseBoxKeeps();
    void dragAndDropThroughTheModel();
    void renameInTheTree();
    void columnsFollowTheFocus();
    void zoneFlagsAndMenus();
    void printsTheTree();
    void teachInThroughTheGateway();
    void escapeStopsTheRemainingPasses();
    void receivedCodesFillThePages();
    void siroLearningRestoresReceiverMode();
    void toggleTenTimes();
    void testButtonsSendAndOpen();
    void sirenRequestNotDelivered();
    void typeCellOffersTheRadioKinds();
    void huePageAuthorisesAndImports();
    void addressListsFoundAndManual();
    void everyTextHasItsTranslations_data();
    void everyTextHasItsTranslations();
    void resetGivesTheDefaults_data();
    void resetGivesTheDefaults();
    void resetKeepsLoadingFromTheFocus_data();
    void resetKeepsLoadingFromTheFocus();

private:
    template<class T>
    T *find(const char *name) const
    {
        T *w = m_form->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QAction *action(const char *name) const { return find<QAction>(name); }
    // Ends a name edit the window started (Esc in the editor).
    void closeEditor()
    {
        for (QLineEdit *e : m_tree->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                QTest::keyClick(e, Qt::Key_Escape);
    }
    // Opens the window modally, runs the steps inside it, then closes it with the button
    // (or the window's close box when button is null).
    int runOpen(const std::function<void()> &steps, const char *button = "BT_OK", int focus = 0)
    {
        QTimer::singleShot(0, m_form.get(), [this, steps, button] {
            steps();
            closeEditor();
            if (!m_form->isVisible())
                return;
            if (button)
                find<QPushButton>(button)->click();
            else
                m_form->close();
        });
        return m_form->open(focus);
    }
    void selectHost(const GatewaySim &sim)
    {
        DeviceListModel::instance().clear();
        DeviceListModel::instance().add(sim.address(), true);
        QVERIFY(DeviceListModel::instance().selectText(sim.address()));
        CurrentAccess::setPort(QString::number(sim.httpPort()));
    }
    // What a control shows: a list's text, a field's text, "an"/"aus" for a check box or
    // option, a push button's caption.
    QString shown(const char *name) const
    {
        QWidget *w = find<QWidget>(name);
        if (auto *c = qobject_cast<QComboBox *>(w))
            return c->currentText();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        auto *b = qobject_cast<QAbstractButton *>(w);
        if (b && b->isCheckable())
            return b->isChecked() ? QStringLiteral("an") : QStringLiteral("aus");
        return b ? b->text() : QStringLiteral("<%1>").arg(QLatin1String(w->metaObject()->className()));
    }
    // Operates a control as the user does, on its page: a list entry is chosen (a value the
    // list does not hold is typed after "Manuelle Eingabe"), a field is typed into, a
    // button is clicked.
    void operate(const char *name, const QString &input)
    {
        QWidget *w = find<QWidget>(name);
        auto *pages = find<QTabWidget>("PC_Pages");
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(w))
                m_form->setOpenPage(i);
        if (auto *c = qobject_cast<QComboBox *>(w)) {
            int row = c->findText(input);
            if (row < 0) {
                row = c->findText(QStringLiteral("Manuelle Eingabe"));
                QVERIFY2(row >= 0, name);
            }
            c->setCurrentIndex(row);
            emit c->activated(row);
            if (c->currentIndex() != row) {
                QVERIFY(c->lineEdit());
                QTest::keyClicks(c->lineEdit(), input);
            }
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->selectAll();
            QTest::keyClick(e, Qt::Key_Backspace);
            QTest::keyClicks(e, input);
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            b->click();
        } else {
            QFAIL(name);
        }
    }
    QList<QJsonObject> controlBodies(const GatewaySim &sim) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &r : sim.records(QStringLiteral("http")))
            if (r[QStringLiteral("path")] == QStringLiteral("/control"))
                out << r;
        return out;
    }

    QTemporaryDir m_dir;
    MemoryCredentialStore m_store;
    std::unique_ptr<Configuration> m_cfg;
    std::unique_ptr<TForm9> m_form;
    QTreeView *m_tree = nullptr;
    int m_undoPoints = 0;
    QString m_chosenFile;
};

void TestActuatorManager::initTestCase()
{
    QVERIFY(m_dir.isValid());
    AppPaths::setSettingsFolderForTesting(m_dir.path());
    CredentialStore::setInstanceForTesting(&m_store);
    GatewayTimeouts::setForTesting(3000, 3000);
}

void TestActuatorManager::init()
{
    Messages::clearHistory();
    Messages::clearAnswers();
    m_cfg = std::make_unique<Configuration>();
    sample(*m_cfg);
    m_form = std::make_unique<TForm9>(*m_cfg);
    m_tree = m_form->tree();
    m_undoPoints = 0;
    TForm9::Hooks h;
    h.saveUndoPoint = [this] { ++m_undoPoints; };
    h.chooseFile = [this](bool, const QString &, const QString &) { return m_chosenFile; };
    h.openUrl = [](const QString &) {};
    h.printDialog = [](QPrinter &) { return true; };
    m_form->setHooks(h);
    m_form->setRandom([](quint32 bound) { return bound > 0x10000000u ? 0u : 0x654321u % bound; });
    DeviceListModel::instance().clear();
}

void TestActuatorManager::cleanup()
{
    m_form.reset();
    m_cfg.reset();
}

void TestActuatorManager::addsOnEveryPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<FillFn>("fill");
    QTest::addColumn<QString>("expected"); // Protocol SwitchType DeviceId(hex) Address SubAddress extra
    using F = FillFn;
    QTest::newRow("Trust B/3") << int(ManagerPage::Trust) << F([](TestActuatorManager *t) {
        auto *house = t->find<QComboBox>("CB_ITHouse");
        house->setCurrentIndex(2);
        emit house->activated(2);
        auto *ch = t->find<QComboBox>("CB_ITChannel");
        ch->setCurrentIndex(2);
        emit ch->activated(2);
        QCOMPARE(t->find<QLineEdit>("ED_ITId")->text(), QStringLiteral("22974500"));
        t->find<QComboBox>("CB_ITType")->setCurrentIndex(1);
        t->find<QComboBox>("CB_ITMarker")->setCurrentIndex(3);
    }) << "4 1 22974500 0 0 marker3";
    QTest::newRow("Trust manual") << int(ManagerPage::Trust) << F([](TestActuatorManager *t) {
        auto *house = t->find<QComboBox>("CB_ITHouse");
        house->setCurrentIndex(16);
        emit house->activated(16);
        QVERIFY(!t->find<QComboBox>("CB_ITChannel")->isEnabled());
        auto *id = t->find<QLineEdit>("ED_ITId");
        QVERIFY(id->isEnabled());
        id->clear();
        QTest::keyClicks(id, "a1b2c3");
        QCOMPARE(id->text(), QStringLiteral("A1B2C3"));
    }) << "4 0 A1B2C3 0 0 marker0";
    QTest::newRow("GIRA") << int(ManagerPage::Gira) << F([](TestActuatorManager *t) {
        QTest::keyClicks(t->find<QLineEdit>("ED_GiraId"), "A1B0C3"); // 0 refused
        QCOMPARE(t->find<QLineEdit>("ED_GiraId")->text(), QStringLiteral("A1BC3"));
        QTest::keyClicks(t->find<QLineEdit>("ED_GiraId"), "4");
        t->find<QComboBox>("CB_GiraGroup")->setCurrentIndex(2);
        t->find<QComboBox>("CB_GiraChannel")->setCurrentIndex(5);
    }) << "15 0 A1BC34 2 5 marker0";
    QTest::newRow("Somfy") << int(ManagerPage::Somfy) << F([](TestActuatorManager *t) {
        t->find<QPushButton>("BT_SomfyNew")->click();
        QCOMPARE(t->find<QLineEdit>("ED_SomfyId")->text(), QStringLiteral("654321"));
        t->find<QComboBox>("CB_SomfyType")->setCurrentIndex(3);
    }) << "24 11 654321 0 0 marker0";
    QTest::newRow("Sonos manual") << int(ManagerPage::Sonos) << F([](TestActuatorManager *t) {
        auto *ip = t->find<QComboBox>("CB_SonosIP");
        ip->setEditable(true);
        ip->setEditText(QStringLiteral("192.168.1.77"));
    }) << "12 0 0 0 0 sonos192.168.1.77";
    QTest::newRow("camera") << int(ManagerPage::Camera) << F([](TestActuatorManager *t) {
        t->find<QLineEdit>("ED_CameraUrl")->setText(QStringLiteral("http://cam/snap.cgi"));
    }) << "14 14 0 0 0 code1cam/snap.cgi?";
    QTest::newRow("Alexa bell") << int(ManagerPage::AlexaBell) << F([](TestActuatorManager *) {}) << "28 28 0 0 0 marker0";
    QTest::newRow("Olympia remote") << int(ManagerPage::Olympia) << F([](TestActuatorManager *t) {
        QVERIFY(!t->find<QPushButton>("BT_Add")->isEnabled());
        t->find<QRadioButton>("RB_Remote")->click();
        QVERIFY(t->find<QPushButton>("BT_Add")->isEnabled());
    }) << "27 0 654321 0 0 marker0";
    QTest::newRow("Uniroll") << int(ManagerPage::Uniroll) << F([](TestActuatorManager *t) {
        t->find<QComboBox>("CB_UniBlind")->setCurrentIndex(12);
    }) << "7 0 0 12 0 marker0";
    QTest::newRow("Romotec") << int(ManagerPage::Romotec) << F([](TestActuatorManager *t) {
        QTest::keyClicks(t->find<QLineEdit>("ED_RomId"), "1234567");
        t->find<QComboBox>("CB_RomChannel")->setCurrentIndex(0);
        t->find<QCheckBox>("CB_RomHideCenter")->setChecked(true);
    }) << "18 10 12345670 0 0 marker0";
    QTest::newRow("FS20") << int(ManagerPage::FS20) << F([](TestActuatorManager *t) {
        auto *house = t->find<QLineEdit>("ED_FS20House");
        house->clear();
        QTest::keyClicks(house, "99999");
        QCOMPARE(house->text(), QStringLiteral("65535"));
        house->clear();
        QTest::keyClicks(house, "4660"); // 0x1234
        auto *g = t->find<QComboBox>("CB_FS20Group");
        g->setCurrentIndex(5);
        emit g->activated(5);
        QCOMPARE(t->find<QLineEdit>("ED_FS20Code")->text(), Model::Fs20CodeText(0x123450));
    }) << "3 0 123450 0 0 marker0";
    QTest::newRow("433 MHz") << int(ManagerPage::IrRfLan) << F([](TestActuatorManager *t) {
        t->find<QRadioButton>("RB_433")->click();
        t->m_form->hooks().configureKey = [](int key, int option, KeyFields &f) {
            f.code = QStringLiteral("%1A,%2B").arg(key).arg(option);
            return true;
        };
        t->find<QPushButton>("BT_Learn1")->click();
        t->find<QPushButton>("BT_Learn2")->click();
        QVERIFY(t->find<QPushButton>("BT_Test1")->isEnabled());
        t->find<QComboBox>("CB_Duration")->setCurrentIndex(4);
        QVERIFY(!t->find<QCheckBox>("CB_Battery")->isVisibleTo(t->m_form.get()));
    }) << "19 19 0 0 0 code11A,1B";
}

void TestActuatorManager::addsOnEveryPage()
{
    QFETCH(int, page);
    QFETCH(FillFn, fill);
    QFETCH(QString, expected);
    const int before = Model::ActuatorCount(m_cfg->actuators);
    int result = runOpen([&] {
        m_form->focusNode(m_cfg->actuators.child(1)); // zone "Küche"
        m_form->setOpenPage(page);
        QCOMPARE(m_form->openPage(), page);
        fill(this);
        find<QPushButton>("BT_Add")->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(m_form->treeChanged());
    QCOMPARE(Model::ActuatorCount(m_cfg->actuators), before + 1);
    QVERIFY(m_undoPoints >= 1);
    // Read back from the saved file.
    const QString path = m_dir.filePath(QStringLiteral("added.hbc"));
    QVERIFY(SaveConfiguration(path, *m_cfg));
    Configuration back;
    QVERIFY(LoadConfiguration(path, back).ok);
    const ActuatorNode *n = Model::FindActuatorByIndex(back.actuators, 7);
    QVERIFY(n);
    QCOMPARE(n->parent()->data.Index, 2);
    const TTreeDataAktor &a = n->data;
    QString extra = QStringLiteral("marker%1").arg(a.Marker);
    if (a.Protocol == ActProto::Sonos)
        extra = QStringLiteral("sonos") + a.SonosIP;
    if (a.Protocol == ActProto::IPCamera || a.Protocol == ActProto::Rf433)
        extra = QStringLiteral("code1") + a.Code1;
    const QString got = QStringLiteral("%1 %2 %3 %4 %5 %6")
                            .arg(a.Protocol)
                            .arg(a.SwitchType)
                            .arg(QString::number(quint64(a.DeviceId), 16).toUpper())
                            .arg(a.Address)
                            .arg(a.SubAddress)
                            .arg(extra);
    QCOMPARE(got, expected);
    QCOMPARE(a.Name, QStringLiteral("%actuator%1"));
    if (a.Protocol == ActProto::Rf433) {
        QCOMPARE(a.Code2, QStringLiteral("2A,1B"));
        QCOMPARE(a.Repeats, 5);
    }
    if (a.Protocol == ActProto::IT && a.Marker == 3)
        QCOMPARE(back.markers[2].markerName, QStringLiteral("%actuator%1"));
}

void TestActuatorManager::refusalsShowTheirMessage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("GIRA") << int(ManagerPage::Gira) << "ED_GiraId" << "ABC" << "Bitte einen 6-stelligen Hauscode wählen!";
    QTest::newRow("Romotec") << int(ManagerPage::Romotec) << "ED_RomId" << "123456" << "Bitte einen 7-stelligen Hauscode wählen!";
    QTest::newRow("Sonos") << int(ManagerPage::Sonos) << "CB_SonosIP" << "192.168.300.1" << "Bitte prüfen Sie Ihre Eingaben!";
}

void TestActuatorManager::refusalsShowTheirMessage()
{
    QFETCH(int, page);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    const QString before = treeOrder(*m_cfg);
    runOpen([&] {
        m_form->setOpenPage(page);
        if (auto *c = m_form->findChild<QComboBox *>(field)) {
            c->setEditable(true);
            c->setEditText(typed);
        } else {
            QTest::keyClicks(m_form->findChild<QLineEdit *>(field), typed);
        }
        find<QPushButton>("BT_Add")->click();
    });
    QCOMPARE(messageTexts(), QStringList{message});
    QCOMPARE(treeOrder(*m_cfg), before);
    QVERIFY(!m_form->treeChanged());
}

void TestActuatorManager::duplicateSelectsTheExistingRow()
{
    runOpen([&] {
        m_form->focusNode(Model::FindActuatorByIndex(m_cfg->actuators, 3)); // FS20 page shows its code
        QCOMPARE(m_form->openPage(), int(ManagerPage::FS20));
        m_form->focusNode(m_cfg->actuators.child(1));
        find<QPushButton>("BT_Add")->click();
        QCOMPARE(m_form->focusedNode()->data.Index, 3);
        QCOMPARE(int(m_form->selectedNodes().size()), 1);
    });
    QCOMPARE(messageTexts(), QStringList{"Dieser Aktor existiert bereits in der Liste!"});
    QCOMPARE(Model::ActuatorCount(m_cfg->actuators), 4);
}

void TestActuatorManager::updateInPlaceAndCancel()
{
    QSignalSpy stored(m_form.get(), &TForm9::actuatorStored);
    runOpen([&] {
        m_form->focusNode(Model::FindActuatorByIndex(m_cfg->actuators, 4));
        QVERIFY(find<QPushButton>("BT_Update")->isEnabled());
        find<QComboBox>("CB_ITType")->setCurrentIndex(2);
        // While the question is open the row to be overwritten is drawn yellow.
        QColor asked;
        Messages::setPresenter([&](const Messages::Request &) {
            const QRect cell = m_tree->visualRect(m_form->treeModel()->indexOf(Model::FindActuatorByIndex(m_cfg->actuators, 4), 3));
            asked = m_tree->viewport()->grab().toImage().pixelColor(cell.center());
            return Messages::Answer::Cancel;
        });
        find<QPushButton>("BT_Update")->click();
        Messages::setPresenter({});
        QCOMPARE(asked, QColor(255, 255, 160));
        const QRect cell = m_tree->visualRect(m_form->treeModel()->indexOf(Model::FindActuatorByIndex(m_cfg->actuators, 4), 3));
        QCOMPARE(m_tree->viewport()->grab().toImage().pixelColor(cell.center()), m_tree->palette().color(QPalette::Highlight));
        QCOMPARE(Model::FindActuatorByIndex(m_cfg->actuators, 4)->data.SwitchType, ActSwitch::Switch);
        QCOMPARE(find<QComboBox>("CB_ITType")->currentIndex(), 0); // page reloaded from the node
        find<QComboBox>("CB_ITType")->setCurrentIndex(2);
        Messages::setNextAnswer(Messages::Answer::Ok);
        find<QPushButton>("BT_Update")->click();
        QCOMPARE(Model::FindActuatorByIndex(m_cfg->actuators, 4)->data.SwitchType, ActSwitch::BlindLR);
        QVERIFY(!m_form->updateMode());
        // Another actuator's address is refused.
        auto *id = find<QLineEdit>("ED_ITId");
        id->setEnabled(true);
        id->setText(QStringLiteral("13974500"));
        Messages::setNextAnswer(Messages::Answer::Ok);
        find<QPushButton>("BT_Update")->click();
        QCOMPARE(Model::FindActuatorByIndex(m_cfg->actuators, 4)->data.DeviceId, 0x12974500);
    });
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0][0].toInt(), 4);
    QCOMPARE(stored[0][1].toBool(), true);
    QCOMPARE(messageTexts(), (QStringList{"Möchten Sie wirklich aktualisieren?", "Möchten Sie wirklich aktualisieren?",
                                           "Möchten Sie wirklich aktualisieren?", "Dieser Aktor existiert bereits in der Liste!"}));
    QCOMPARE(Model::ActuatorCount(m_cfg->actuators), 4);
}

void TestActuatorManager::multiDeleteStopsAtUsedActuator()
{
    m_cfg->actuators.child(0)->appendChild(actuator(7, ActProto::IT, 0x1A974500, "Dritter"));
    useInScene(*m_cfg, 4);
    runOpen([&] {
        m_form->selectNodes({Model::FindActuatorByIndex(m_cfg->actuators, 7), Model::FindActuatorByIndex(m_cfg->actuators, 3),
                             Model::FindActuatorByIndex(m_cfg->actuators, 4)});
        QTest::keyClick(m_tree, Qt::Key_Delete);
    });
    QCOMPARE(treeOrder(*m_cfg), QStringLiteral("[1] 4 7 [2] 5 6"));
    const QList<Messages::Request> h = Messages::history();
    QCOMPARE(h.size(), 1);
    QCOMPARE(h[0].text, QStringLiteral("Der Aktor wird momentan in der Konfiguration verwendet und kann daher nicht gelöscht werden!"));
    QCOMPARE(h[0].kind, Messages::Kind::Warning);
    QVERIFY(m_form->treeChanged());
}

void TestActuatorManager::zoneExportImportAndBrokenFile()
{
    m_chosenFile = m_dir.filePath(QStringLiteral("kueche")); // typed without extension
    runOpen([&] {
        m_form->focusNode(m_cfg->actuators.child(1));
        m_form->updateMenuState();
        QVERIFY(action("mi_ZoneExport")->isEnabled());
        action("mi_ZoneExport")->trigger();
        QVERIFY(QFile::exists(m_chosenFile + QStringLiteral(".hbz")));
        m_chosenFile += QStringLiteral(".hbz");
        action("mi_ZoneImport")->trigger();
        QFile bad(m_dir.filePath(QStringLiteral("broken.hbz")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray::fromHex("5b000000") + "not a tree stream");
        bad.close();
        m_chosenFile = bad.fileName();
        action("mi_ZoneImport")->trigger();
    });
    QCOMPARE(treeOrder(*m_cfg), QStringLiteral("[1] 3 4 [2] 5 6 [7] 8 9"));
    QCOMPARE(ZoneDisplayName(m_cfg->actuators.child(2)->data), QStringLiteral("Küche"));
    QCOMPARE(m_cfg->actuators.child(2)->child(1)->data.Url1, QStringLiteral("10.0.0.5/on"));
    QCOMPARE(messageTexts(), QStringList{"Die Datei konnte nicht geladen werden, da das Datenformat nicht stimmt!"});
}

void TestActuatorManager::cancelRestoresSnapshotCloseBoxKeeps()
{
    useInScene(*m_cfg, 3);
    const QByteArray before = Model::SaveConfigurationToBytes(*m_cfg);
    auto addTwo = [&] {
        m_form->setOpenPage(ManagerPage::AlexaBell);
        find<QPushButton>("BT_Add")->click();
        closeEditor(); // the name editor
        find<QPushButton>("BT_Add")->click();
        closeEditor();
        m_form->focusNode(Model::FindActuatorByIndex(m_cfg->actuators, 5));
        m_form->deleteSelected();
        QCOMPARE(Model::ActuatorCount(m_cfg->actuators), 5);
    };
    QSignalSpy restoring(m_form.get(), &TForm9::treesAboutToBeRestored);
    QSignalSpy restored(m_form.get(), &TForm9::treesRestored);
    QCOMPARE(runOpen(addTwo, "BT_Cancel"), int(QDialog::Rejected));
    QCOMPARE(restoring.size(), 1);
    QCOMPARE(restored.size(), 1);
    QCOMPARE(Model::SaveConfigurationToBytes(*m_cfg), before);
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("~actuators.tmp"))));
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("~config.tmp"))));
    QSignalSpy accepted(m_form.get(), &TForm9::registryAccepted);
    runOpen(addTwo, nullptr); // the window's close box
    QCOMPARE(Model::ActuatorCount(m_cfg->actuators), 5);
    QCOMPARE(accepted.size(), 1);
    QCOMPARE(accepted[0][0].toBool(), true);
}

void TestActuatorManager::dragAndDropThroughTheModel()
{
    runOpen([&] {
        ActuatorTreeModel *model = m_form->treeModel();
        const QModelIndex dragged = model->indexOf(Model::FindActuatorByIndex(m_cfg->actuators, 6));
        const QModelIndex zone1 = model->indexOf(m_cfg->actuators.child(0));
        std::unique_ptr<QMimeData> data(model->mimeData({dragged}));
        // Dropped between the two rows of zone 1.
        QVERIFY(!model->dropMimeData(data.get(), Qt::MoveAction, 1, 0, zone1));
        QTRY_COMPARE(treeOrder(*m_cfg), QStringLiteral("[1] 3 6 4 [2] 5"));
        QCOMPARE(m_form->focusedNode()->data.Index, 6);
        // A zone dropped on an actuator goes before that actuator's zone.
        data.reset(model->mimeData({model->indexOf(m_cfg->actuators.child(1))}));
        model->dropMimeData(data.get(), Qt::MoveAction, -1, 0, model->indexOf(Model::FindActuatorByIndex(m_cfg->actuators, 4)));
        QTRY_COMPARE(treeOrder(*m_cfg), QStringLiteral("[2] 5 [1] 3 6 4"));
    });
    QCOMPARE(m_undoPoints, 2);
    QVERIFY(m_form->treeChanged());
}

void TestActuatorManager::renameInTheTree()
{
    runOpen([&] {
        ActuatorTreeModel *model = m_form->treeModel();
        ActuatorNode *stecker = Model::FindActuatorByIndex(m_cfg->actuators, 4);
        QVERIFY(model->setData(model->indexOf(stecker, 0), QStringLiteral("Lampe")));
        QCOMPARE(stecker->data.Name, QStringLiteral("Stecker"));
        QVERIFY(model->setData(model->indexOf(stecker, 0), QStringLiteral("\"Leuchte\" ")));
        QCOMPARE(stecker->data.Name, QStringLiteral("Leuchte"));
        // Codes of a LAN actuator are its URLs; "Aktualisieren" is disabled afterwards.
        ActuatorNode *radio = Model::FindActuatorByIndex(m_cfg->actuators, 6);
        m_form->focusNode(radio);
        QVERIFY(model->flags(model->indexOf(radio, 6)) & Qt::ItemIsEditable);
        QVERIFY(!(model->flags(model->indexOf(stecker, 6)) & Qt::ItemIsEditable));
        QVERIFY(model->setData(model->indexOf(radio, 6), QStringLiteral("10.0.0.5/an")));
        QCOMPARE(radio->data.Url1, QStringLiteral("10.0.0.5/an"));
        QVERIFY(!find<QPushButton>("BT_Update")->isEnabled());
        QCOMPARE(model->data(model->indexOf(radio, 6), Qt::ToolTipRole).toString(), QStringLiteral("10.0.0.5/an [a=1]"));
        // "Zeige Index" adds the index.
        action("MI_ShowIndex")->trigger();
        QCOMPARE(model->data(model->indexOf(radio, 0)).toString(), QStringLiteral("Radio [6]"));
    });
    QCOMPARE(messageTexts(), QStringList{"Dieser Name ist bereits vergeben!"});
}

void TestActuatorManager::columnsFollowTheFocus()
{
    runOpen([&] {
        ActuatorTreeModel *model = m_form->treeModel();
        auto headers = [model] {
            QStringList h;
            for (int c = 0; c < ActuatorTreeModel::ColumnCount; ++c)
                h << model->headerData(c, Qt::Horizontal).toString();
            return h.join(QLatin1Char('|'));
        };
        m_form->focusNode(m_cfg->actuators.child(0));
        QCOMPARE(headers(), QStringLiteral("Beschreibung|Hintergrund|Typ|Sensor|Marker|Notiz||"));
        m_form->focusNode(Model::FindActuatorByIndex(m_cfg->actuators, 6));
        QCOMPARE(headers(), QStringLiteral("Beschreibung|Geräte ID|Typ|Extender|Marker|Notiz|URL 1|URL 2"));
        QCOMPARE(m_form->openPage(), int(ManagerPage::IrRfLan));
        QVERIFY(find<QRadioButton>("RB_LAN")->isChecked());
        QCOMPARE(find<QPushButton>("BT_Learn1")->text(), QStringLiteral("Konfigurieren"));
        QVERIFY(!find<QComboBox>("CB_Duration")->isEnabled());
        // Zone rows are bold and taller.
        QVERIFY(model->data(model->indexOf(m_cfg->actuators.child(0)), Qt::FontRole).value<QFont>().bold());
        // A header click sorts the registry itself, zone by zone.
        m_tree->header()->setSortIndicator(0, Qt::AscendingOrder);
        emit m_tree->header()->sectionClicked(0);
        QCOMPARE(treeOrder(*m_cfg), QStringLiteral("[2] 5 6 [1] 3 4"));
        m_tree->header()->setSortIndicator(0, Qt::DescendingOrder);
        emit m_tree->header()->sectionClicked(0);
        QCOMPARE(treeOrder(*m_cfg), QStringLiteral("[1] 4 3 [2] 6 5"));
        QCOMPARE(m_form->focusedNode()->data.Index, 6);
        QVERIFY(m_form->treeChanged());
        const QString shots = qEnvironmentVariable("HARBIX_BUILD_DIR") + QStringLiteral("/screenshots");
        QDir().mkpath(shots);
        m_form->grab().save(shots + QStringLiteral("/actuator_manager.png"));
    });
}

void TestActuatorManager::zoneFlagsAndMenus()
{
    IniFile ini = IniFile::harbix();
    ini.writeString(QStringLiteral("Wifi"), QStringLiteral("Extender IP 2"), QStringLiteral("127.0.0.9"));
    ini.writeString(QStringLiteral("Wifi"), QStringLiteral("Extender Name 2"), QStringLiteral("Keller"));
    runOpen([&] {
        ActuatorNode *zone = m_cfg->actuators.child(0);
        m_form->focusNode(zone);
        m_form->updateMenuState();
        QVERIFY(!action("mi_Register")->isEnabled());
        QVERIFY(!action("mi_Extender")->isEnabled());
        QVERIFY(!action("mi_BackgroundRemove")->isEnabled());
        action("mi_Sensor11")->trigger();
        QCOMPARE(zone->data.SubAddress, quint8(ZoneSensor::Internal));
        QCOMPARE(m_form->treeModel()->data(m_form->treeModel()->indexOf(zone, 3)).toString(), QStringLiteral("Intern"));
        ActuatorNode *fs = Model::FindActuatorByIndex(m_cfg->actuators, 3);
        m_form->focusNode(fs);
        m_form->updateMenuState();
        QVERIFY(action("mi_Register")->isEnabled());
        QVERIFY(!action("mi_ClearMemory")->isEnabled());
        QVERIFY(action("mi_Extender")->isEnabled());
        QVERIFY(!action("mi_Extender1")->isEnabled());
        QVERIFY(action("mi_Extender2")->isEnabled());
        QCOMPARE(action("mi_Extender2")->text(), QStringLiteral("Keller"));
        action("mi_Extender2")->trigger();
        QCOMPARE(fs->data.Extender, 2);
        QCOMPARE(m_form->treeModel()->data(m_form->treeModel()->indexOf(fs, 3)).toString(), QStringLiteral("Keller"));
        m_form->selectNodes({fs, Model::FindActuatorByIndex(m_cfg->actuators, 4)});
        action("mi_HideWeb")->trigger();
        QVERIFY(fs->data.HideWeb && Model::FindActuatorByIndex(m_cfg->actuators, 4)->data.HideWeb);
        QVERIFY(m_form->treeModel()->data(m_form->treeModel()->indexOf(fs, 0)).toString().startsWith(QLatin1String("[W] ")));
        // A background picture: the file name only, and the picture goes to the web import.
        QString imported;
        m_form->hooks().importWebPicture = [&imported](const QString &p) { imported = p; };
        m_chosenFile = m_dir.filePath(QStringLiteral("garten.jpg"));
        QFile pic(m_chosenFile);
        QVERIFY(pic.open(QIODevice::WriteOnly));
        pic.write("jpg");
        pic.close();
        m_form->focusNode(zone);
        action("mi_BackgroundChoose")->trigger();
        QCOMPARE(zone->data.Background, QStringLiteral("garten.jpg"));
        QCOMPARE(imported, m_chosenFile);
        m_form->updateMenuState();
        QVERIFY(action("mi_BackgroundRemove")->isEnabled());
        const int undoBefore = m_undoPoints;
        action("mi_BackgroundRemove")->trigger();
        QVERIFY(zone->data.Background.isEmpty());
        QCOMPARE(m_undoPoints, undoBefore + 1);
        action("mi_NewZone")->trigger();
        closeEditor();
        QCOMPARE(Model::ZoneCount(m_cfg->actuators), 3);
        QCOMPARE(m_cfg->actuators.child(2)->data.Name, QStringLiteral("%zone%1"));
        QCOMPARE(m_cfg->actuators.child(2)->data.Index, 7);
        // The tree's menu leaves out "Rückgängig", "Wiederherstellen" and "Drucken", but
        // their keys work wherever the focus is.
        int undos = 0, prints = 0;
        m_form->hooks().undo = [&undos] { ++undos; };
        m_form->hooks().printDialog = [&prints](QPrinter &) { ++prints; return false; };
        emit m_tree->customContextMenuRequested(m_tree->visualRect(m_form->treeModel()->indexOf(fs)).center());
        QVERIFY(m_form->contextMenu()->isVisible());
        for (const char *n : {"mi_Undo", "mi_Redo", "mi_Print"})
            QVERIFY2(!action(n)->isVisible(), n);
        QVERIFY(action("mi_Delete")->isVisible());
        m_form->contextMenu()->hide();
        QApplication::setActiveWindow(m_form.get());
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        m_form->focusNode(fs);
        QTest::keyClick(m_tree, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(m_tree, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(undos, 1);
        QCOMPARE(prints, 1);
    });
    QVERIFY(m_form->treeChanged());
}

void TestActuatorManager::printsTheTree()
{
    const QString out = m_dir.filePath(QStringLiteral("actuators.pdf"));
    m_form->hooks().printDialog = [out](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return true;
    };
    runOpen([&] {
        m_tree->collapseAll();
        action("mi_Print")->trigger();
    });
    QFile pdf(out);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.size() > 1000);
    const QStringList rows = m_form->printedRows();
    QCOMPARE(rows.size(), 1 + 6); // header, every node although the tree was collapsed
    QVERIFY(rows[0].startsWith(QLatin1String("Beschreibung\t")));
    QVERIFY(rows[1].startsWith(QLatin1String("Wohnen\t")));
    QVERIFY(rows[2].startsWith(QLatin1String(" Lampe\t")));
    QVERIFY(rows[2].contains(Model::Fs20CodeText(0x112233)));
    QVERIFY(rows[6].contains(QLatin1String("10.0.0.5/on")));
}

void TestActuatorManager::teachInThroughTheGateway()
{
    GatewaySim sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    selectHost(sim);
    runOpen([&] {
        m_form->focusNode(Model::FindActuatorByIndex(m_cfg->actuators, 4)); // IT 0x12974500, Index 4
        m_form->updateMenuState();
        QVERIFY(action("mi_ClearMemory")->isEnabled());
        action("mi_ClearMemory")->trigger();
        QVERIFY(find<QProgressBar>("PB_Teach")->isVisible());
        // Esc ends the progress, the window stays open.
        QTest::keyClick(m_tree, Qt::Key_Escape);
        QVERIFY(!find<QProgressBar>("PB_Teach")->isVisible());
        QVERIFY(m_form->isVisible());
    });
    const QList<QJsonObject> got = controlBodies(sim);
    QCOMPARE(got.size(), 5);
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i][QStringLiteral("body")].toString(), QStringLiteral("cmd=typ,it,did,12974500,aid,4,acmd,7,lrn,1,seq,15"));
        if (i)
            QVERIFY(got[i][QStringLiteral("t")].toDouble() - got[i - 1][QStringLiteral("t")].toDouble() >= 95);
    }
    const QList<Messages::Request> h = Messages::history();
    QCOMPARE(h.size(), 2);
    QCOMPARE(h[0].text, QStringLiteral("Diese Funktion steht nur bei den Aktoren APA3-1500R und IT-1500 zur Verfügung!"));
    QCOMPARE(h[0].number, ShowMessages::OnlySomeActuators);
    QCOMPARE(h[1].text, QStringLiteral("Bitte aktivieren Sie nun den Lernmodus am Aktor!"));
    QCOMPARE(h[1].number, ShowMessages::ActivateLearnMode);
}

void TestActuatorManager::escapeStopsTheRemainingPasses()
{
    GatewaySim sim({QStringLiteral("--fault"), QStringLiteral("/control=delay=300")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    selectHost(sim);
    bool stayedOpen = false;
    runOpen([&] {
        m_form->focusNode(Model::FindActuatorByIndex(m_cfg->actuators, 3)); // FS20: five passes
        m_form->updateMenuState();
        QTimer::singleShot(450, m_tree, [this] { QTest::keyClick(m_tree, Qt::Key_Escape); });
        action("mi_Register")->trigger();
        stayedOpen = m_form->isVisible();
        QVERIFY(!find<QProgressBar>("PB_Teach")->isVisible());
    });
    QVERIFY(stayedOpen);
    QTest::qWait(400);
    const QList<QJsonObject> got = controlBodies(sim);
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[0][QStringLiteral("body")].toString(), QStringLiteral("cmd=typ,fs,did,112233,acmd,7,seq,20"));
}

void TestActuatorManager::receivedCodesFillThePages()
{
    GatewaySim sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    selectHost(sim);
    EventChannel channel(DeviceListModel::instance());
    QVERIFY2(channel.open(0, false), qPrintable(channel.errorString()));
    m_form->setEventChannel(&channel);
    runOpen([&] {
        m_form->setOpenPage(ManagerPage::Trust);
        find<QComboBox>("CB_ITHouse")->setCurrentIndex(7);
        QVERIFY(sim.command(QStringLiteral("sender it 847")));
        QTRY_COMPARE(find<QLineEdit>("ED_ITId")->text(), QStringLiteral("0846"));
        QVERIFY(find<QCheckBox>("CB_ITSwitches")->isChecked());
        QCOMPARE(find<QComboBox>("CB_ITHouse")->currentText(), QStringLiteral("B"));
        QCOMPARE(find<QComboBox>("CB_ITChannel")->currentText(), QStringLiteral("3"));
        QVERIFY(!find<QLineEdit>("ED_ITId")->isEnabled());
        QVERIFY(find<QLabel>("SH_ITReceived")->isVisible());
        // A GIRA remote heard while the Trust page is open fills the GIRA page only: its
        // type becomes "Schalter", the Trust page keeps the type the user chose.
        find<QComboBox>("CB_ITType")->setCurrentIndex(1);
        find<QComboBox>("CB_GiraType")->setCurrentIndex(2);
        QVERIFY(sim.command(QStringLiteral("sender in A1B2C3A8")));
        QTRY_COMPARE(find<QLineEdit>("ED_GiraId")->text(), QStringLiteral("A1B2C3"));
        QCOMPARE(find<QComboBox>("CB_ITType")->currentText(), QStringLiteral("Dimmer"));
        QCOMPARE(find<QComboBox>("CB_GiraType")->currentText(), QStringLiteral("Schalter"));
        QCOMPARE(find<QComboBox>("CB_GiraChannel")->currentText(), QStringLiteral("6"));
        QCOMPARE(find<QComboBox>("CB_GiraGroup")->currentText(), QStringLiteral("C"));
        // SIRO: the same code twice fills "Rauf" once.
        m_form->setOpenPage(ManagerPage::Siro);
        find<QPushButton>("BT_SiroLearn")->click();
        QVERIFY(!find<QPushButton>("BT_Add")->isEnabled());
        for (const char *c : {"A1B2C3D4E5", "A1B2C3D4E5", "A1B2C3D4E6", "A1B2C3D4E7"}) {
            QVERIFY(sim.command(QStringLiteral("sender si ") + QLatin1String(c)));
            QTest::qWait(150);
        }
        QTRY_COMPARE(find<QLineEdit>("ED_SiroDown")->text(), QStringLiteral("A1B2C3D4E7"));
        QCOMPARE(find<QLineEdit>("ED_SiroUp")->text(), QStringLiteral("A1B2C3D4E5"));
        QCOMPARE(find<QLineEdit>("ED_SiroStop")->text(), QStringLiteral("A1B2C3D4E6"));
        QVERIFY(find<QPushButton>("BT_Add")->isEnabled());
        find<QPushButton>("BT_Add")->click();
        closeEditor();
        // A siren reports itself.
        m_form->setOpenPage(ManagerPage::Olympia);
        QVERIFY(!find<QPushButton>("BT_Add")->isEnabled());
        QVERIFY(sim.command(QStringLiteral("sender sr ABCDEF")));
        QTRY_VERIFY(find<QPushButton>("BT_Add")->isEnabled());
        find<QPushButton>("BT_Add")->click();
        closeEditor();
    });
    const ActuatorNode *siren = Model::FindActuatorByIndex(m_cfg->actuators, 8);
    QVERIFY(siren);
    QCOMPARE(siren->data.Protocol, ActProto::OlympiaSiren);
    QCOMPARE(siren->data.DeviceId, 0xABCDEF);
    bool found = false;
    for (const Messages::Request &r : Messages::history())
        found = found || (r.text == QStringLiteral("Gerät gefunden! [ABCDEF]") && r.timeoutMs == 3000);
    QVERIFY(found);
    const ActuatorNode *siro = Model::FindActuatorByIndex(m_cfg->actuators, 7);
    QVERIFY(siro);
    QCOMPARE(siro->data.Protocol, ActProto::Siro);
    QCOMPARE(siro->data.Code3, QStringLiteral("A1B2C3D4E6"));
    QVERIFY(messageTexts().contains(
        QStringLiteral("Bitte drücken Sie nun nacheinander die Tasten Rauf, Stopp und Runter auf der Fernbedienung!")));
}

void TestActuatorManager::siroLearningRestoresReceiverMode()
{
    GatewaySim sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    selectHost(sim);
    m_form->hooks().receiverMode433 = [] { return 1; }; // "GIRA, Berker, Jung, Somfy"
    IniFile::harbix().writeInteger(QStringLiteral("Config"), QStringLiteral("Olympia ID"), 0x4711);
    runOpen([&] {
        m_form->setOpenPage(ManagerPage::Siro);
        find<QPushButton>("BT_SiroLearn")->click();
        find<QPushButton>("BT_SiroLearn")->click(); // switched once only
        m_form->setOpenPage(ManagerPage::Olympia);
        find<QPushButton>("BT_LearnSiren")->click();
        QVERIFY(!find<QPushButton>("BT_LearnSiren")->isEnabled());
    });
    QStringList bodies;
    for (const QJsonObject &r : controlBodies(sim))
        bodies << r[QStringLiteral("body")].toString();
    // The page change undid the receiver switch; closing ended the siren learning.
    QCOMPARE(bodies, (QStringList{"recinsta=0", "recinsta=1", "learnsiren=4711", "learnsiren=0"}));
    QVERIFY(find<QPushButton>("BT_LearnSiren")->isEnabled());
    QVERIFY(messageTexts().contains(QStringLiteral("Bitte setzen Sie jetzt Batterien in die Sirene ein!")));
}

void TestActuatorManager::sirenRequestNotDelivered()
{
    GatewaySim sim({QStringLiteral("--fault"), QStringLiteral("/control=status=500")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    selectHost(sim);
    runOpen([&] {
        m_form->setOpenPage(ManagerPage::Olympia);
        find<QPushButton>("BT_LearnSiren")->click();
        QVERIFY(find<QPushButton>("BT_LearnSiren")->isEnabled());
    });
    QCOMPARE(controlBodies(sim).size(), 1);
    QVERIFY(Messages::history().isEmpty());
}

void TestActuatorManager::typeCellOffersTheRadioKinds()
{
    TTreeDataAktor ir = actuator(7, ActProto::IR, 0, "Fernseher");
    ir.SwitchType = ActProto::IR;
    ir.Code1 = QStringLiteral("1F");
    m_cfg->actuators.child(0)->appendChild(ir);
    runOpen([&] {
        ActuatorNode *n = Model::FindActuatorByIndex(m_cfg->actuators, 7);
        const QRect cell = m_tree->visualRect(m_form->treeModel()->indexOf(n, 2));
        QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, cell.center());
        QComboBox *list = nullptr;
        QTRY_VERIFY((list = m_tree->findChild<QComboBox *>(QStringLiteral("CB_CellProtocol"))) != nullptr);
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->currentIndex(), 0);
        list->setCurrentIndex(2);
        emit list->activated(2);
        QCOMPARE(n->data.Protocol, ActProto::Rf868);
    });
    QVERIFY(m_form->treeChanged());
}

void TestActuatorManager::testButtonsSendAndOpen()
{
    GatewaySim sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    selectHost(sim);
    QString opened;
    m_form->hooks().openUrl = [&opened](const QString &url) { opened = url; };
    m_form->hooks().dynamicDnsName = [] { return QStringLiteral("home.example-dyn.test"); };
    m_form->hooks().configureKey = [](int key, int, KeyFields &f) {
        f.code = key == 1 ? QStringLiteral("1A,1B") : QStringLiteral("2A,2B");
        return true;
    };
    runOpen([&] {
        m_form->setOpenPage(ManagerPage::IrRfLan);
        find<QRadioButton>("RB_433")->click();
        QVERIFY(!find<QPushButton>("BT_Test2")->isEnabled());
        find<QPushButton>("BT_Learn2")->click();
        QVERIFY(find<QPushButton>("BT_Test2")->isEnabled());
        find<QComboBox>("CB_Duration")->setCurrentIndex(4);
        find<QPushButton>("BT_Test2")->click();
        m_form->setOpenPage(ManagerPage::Camera);
        find<QLineEdit>("ED_CameraUrl")->setText(QStringLiteral("http://myip:8080/snap.jpg"));
        find<QPushButton>("BT_CameraTest")->click();
    });
    const QList<QJsonObject> got = controlBodies(sim);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0][QStringLiteral("body")].toString(), QStringLiteral("cmd=typ,rf4,seq,5,dta,2A,2B"));
    QCOMPARE(opened, QStringLiteral("http://home.example-dyn.test:8080/snap.jpg"));
    QVERIFY(Model::ActuatorCount(m_cfg->actuators) == 4); // testing adds nothing
}

void TestActuatorManager::toggleTenTimes()
{
    GatewaySim sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    selectHost(sim);
    runOpen([&] {
        m_form->focusNode(Model::FindActuatorByIndex(m_cfg->actuators, 3));
        m_form->updateMenuState();
        action("mi_Toggle10")->trigger();
        QVERIFY(find<QProgressBar>("PB_Teach")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!find<QProgressBar>("PB_Teach")->isVisible(), 15000);
    });
    const QList<QJsonObject> got = controlBodies(sim);
    QCOMPARE(got.size(), 10);
    for (const QJsonObject &r : got)
        QVERIFY2(r[QStringLiteral("body")].toString().startsWith(QLatin1String("cmd=typ,fs,did,112233")),
                 qPrintable(r[QStringLiteral("body")].toString()));
    QVERIFY(got.last()[QStringLiteral("t")].toDouble() - got.first()[QStringLiteral("t")].toDouble() >= 8500);
}

void TestActuatorManager::huePageAuthorisesAndImports()
{
    const QString user = QStringLiteral("bridgeUserNameNotToBeShown42");
    FakeLanDevice bridge(QStringLiteral("127.0.0.61"));
    QVERIFY2(bridge.start(), qPrintable(bridge.error()));
    bridge.setAnswer("/description.xml", "<root><device><friendlyName>Philips hue (127.0.0.61)</friendlyName></device></root>");
    bridge.setAnswers("/api", {"[{\"error\":{\"type\":101}}]", "[{\"success\":{\"username\":\"" + user.toUtf8() + "\"}}]"});
    const QByteArray api = "/api/" + user.toUtf8();
    bridge.setAnswer(api + "/lights", "{\"1\":{\"name\":\"Decke\",\"uniqueid\":\"00:17:88:01:00:aa:bb:01-0b\",\"state\":{\"colormode\":\"ct\"}}}");
    bridge.setAnswer(api + "/scenes", "{}");
    bridge.setAnswer(api + "/groups", "{\"1\":{\"name\":\"Wohnzimmer\"}}");
    GatewaySim sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    selectHost(sim);
    // The fake listens on a free port instead of 80.
    const LanHttp real = Actuators::DefaultLanHttp();
    LanHttp routed;
    const QString prefix = bridge.address();
    const QString to = bridge.hostWithPort();
    routed.get = [=](const QString &t, bool *f) {
        return real.get(t.startsWith(prefix + QLatin1Char('/')) ? to + t.mid(prefix.size()) : t, f);
    };
    routed.post = [=](const QString &u, const QByteArray &b, bool *f) {
        QString url = u;
        url.replace(QStringLiteral("http://") + prefix + QLatin1Char('/'), QStringLiteral("http://") + to + QLatin1Char('/'));
        return real.post(url, b, f);
    };
    m_form->setLanHttp(routed);
    struct Capture : LinkLogSink
    {
        QStringList lines;
        void linkLog(const QString &l) override { lines << l; }
    } log;
    LinkLog::addSink(&log);
    QStringList shown;
    runOpen([&] {
        m_form->focusNode(m_cfg->actuators.child(1));
        m_form->setOpenPage(ManagerPage::Hue);
        QVERIFY(!find<QPushButton>("BT_Add")->isEnabled());
        QVERIFY(!find<QPushButton>("BT_Update")->isEnabled());
        m_form->handleSearchAnswer(prefix, QStringLiteral("hue-bridgeid: 001788FFFE"));
        auto *bridges = find<QComboBox>("CB_HueBridge");
        QCOMPARE(bridges->currentText(), QStringLiteral("127.0.0.61"));
        QCOMPARE(bridges->itemData(0, Qt::UserRole + 7).toString(), QStringLiteral("Philips hue")); // drawn in silver
        QVERIFY(find<QPushButton>("BT_HueAuth")->isEnabled());
        find<QPushButton>("BT_Add")->click(); // not yet authorised
        find<QPushButton>("BT_HueAuth")->click();
        find<QPushButton>("BT_HueAuth")->click();
        find<QPushButton>("BT_Add")->click();
        find<QPushButton>("BT_Add")->click();
        shown = windowTexts(m_form.get(), m_form->treeModel());
    });
    LinkLog::removeSink(&log);
    QCOMPARE(messageTexts(), (QStringList{"Bitte authentifizieren Sie sich an der Hue Bridge!",
                                           "Bitte halten Sie den Knopf auf der Hue Bridge gedrückt und wiederholen den Vorgang!",
                                           "Die Anmeldung war erfolgreich!", "Es wurden keine neuen HUE Lampen gefunden!"}));
    const ActuatorNode *zone = m_cfg->actuators.child(1);
    QCOMPARE(zone->childCount(), 4);
    QCOMPARE(zone->child(2)->data.Name, QStringLiteral("Decke"));
    QCOMPARE(zone->child(2)->data.HueColorMode, 2);
    QCOMPARE(zone->child(3)->data.SwitchType, ActSwitch::HueGroup);
    QCOMPARE(zone->child(2)->data.HueUser, user); // it travels to the gateway with the actuator
    QVERIFY(!shown.isEmpty());
    for (const QString &t : shown + log.lines + messageTexts())
        QVERIFY2(!t.contains(user), qPrintable(t));
    // The settings file keeps the name only where no store keeps it past the run.
    const bool kept = CredentialStore::instance().persistent();
    QCOMPARE(IniFile::harbix().readString(QStringLiteral("Hue"), QStringLiteral("127.0.0.61")) == user, !kept);
}

void TestActuatorManager::addressListsFoundAndManual()
{
    runOpen([&] {
        // A player that answered the discovery (its description cannot be read: no name).
        m_form->handleSearchAnswer(QStringLiteral("127.0.0.71"), QStringLiteral("ST: upnp:rootdevice\r\nSERVER: Sonos/1\r\n"));
        m_form->setOpenPage(ManagerPage::Sonos);
        auto *players = find<QComboBox>("CB_SonosIP");
        QCOMPARE(players->count(), 2);
        QCOMPARE(players->currentText(), QStringLiteral("127.0.0.71"));
        QCOMPARE(players->itemText(1), QStringLiteral("Manuelle Eingabe"));
        find<QPushButton>("BT_Add")->click();
        closeEditor();
        // A second player with a long room name: the opened list shows the entry whole.
        LanHttp named;
        named.get = [](const QString &, bool *failed) {
            *failed = false;
            return QStringLiteral("<root><device><roomName>Wohnzimmer Erdgeschoss links am Fenster</roomName></device></root>");
        };
        m_form->setLanHttp(named);
        m_form->handleSearchAnswer(QStringLiteral("127.0.0.72"), QStringLiteral("ST: upnp:rootdevice\r\nSERVER: Sonos/1\r\n"));
        QCOMPARE(players->count(), 3);
        QCOMPARE(players->currentText(), QStringLiteral("127.0.0.71"));
        players->showPopup();
        QAbstractItemView *popup = players->view();
        QTRY_VERIFY(popup->isVisible());
        QVERIFY2(popup->viewport()->width() >= popup->sizeHintForColumn(0),
                 qPrintable(QStringLiteral("%1 < %2").arg(popup->viewport()->width()).arg(popup->sizeHintForColumn(0))));
        players->hidePopup();
        // The bridge list in free-entry mode.
        m_form->setOpenPage(ManagerPage::Hue);
        auto *list = find<QComboBox>("CB_HueBridge");
        QCOMPARE(list->count(), 1);
        list->setCurrentIndex(0);
        emit list->activated(0);
        QVERIFY(list->isEditable());
        QTest::keyClicks(list->lineEdit(), QStringLiteral("127.0.0.1234x."));
        QCOMPARE(list->currentText(), QStringLiteral("127.0.0.123"));
        QVERIFY(find<QPushButton>("BT_HueAuth")->isEnabled());
        QTest::keyClick(list->lineEdit(), Qt::Key_Backspace);
        QTest::keyClick(list->lineEdit(), Qt::Key_Backspace);
        QTest::keyClick(list->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(list->currentText(), QStringLiteral("127.0.0."));
        QVERIFY(!find<QPushButton>("BT_HueAuth")->isEnabled());
    });
    const ActuatorNode *player = Model::FindActuatorByIndex(m_cfg->actuators, 7);
    QVERIFY(player);
    QCOMPARE(player->data.Protocol, ActProto::Sonos);
    QCOMPARE(player->data.SonosIP, QStringLiteral("127.0.0.71"));
}

void TestActuatorManager::everyTextHasItsTranslations_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("English");
    QTest::newRow("Dutch") << QStringLiteral("Nederlands");
}

void TestActuatorManager::everyTextHasItsTranslations()
{
    QFETCH(QString, language);
    // Makers' and protocols' names are the same in every language.
    const QSet<QString> names{"Trust", "FS20", "Uniroll", "Sonos", "GIRA", "Romotec", "SIRO ERB", "Somfy RTS",
                              "Olympia Protect", "Philips Hue", "433 MHz", "868 MHz", "Homematic", "LAN", "PC",
                              "...", "?", "-/-"};
    QStringList texts;
    auto skip = [](const QWidget *w) {
        for (; w; w = w->parentWidget())
            if (w->property("hxNoTranslate").toBool() || w->property("hxMarkerList").toBool())
                return true;
        return false;
    };
    for (QLabel *l : m_form->findChildren<QLabel *>())
        if (!skip(l))
            texts << l->text();
    for (QAbstractButton *b : m_form->findChildren<QAbstractButton *>())
        if (!skip(b) && !qobject_cast<QTabBar *>(b->parentWidget()))
            texts << b->text();
    for (QGroupBox *g : m_form->findChildren<QGroupBox *>())
        texts << g->title();
    auto *pages = find<QTabWidget>("PC_Pages");
    for (int i = 0; i < pages->count(); ++i)
        texts << pages->tabText(i);
    for (QAction *a : m_form->findChildren<QAction *>())
        texts << a->text();
    for (QComboBox *c : m_form->findChildren<QComboBox *>())
        if (!skip(c))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
    texts << m_form->windowTitle();
    const LanguageTable table = LanguageFile::readSection(
        QDir(qEnvironmentVariable("HARBIX_SOURCE_DIR")).filePath(QStringLiteral("data/Language.ini")), language);
    QStringList missing;
    for (const QString &t : texts) {
        bool number = false;
        t.toInt(&number);
        const bool letter = t.size() == 1 && t.at(0).isUpper(); // house codes "A".."P"
        // Window texts are looked up without a trailing run of blanks, digits and ":".
        const QString base = LanguageTable::splitTrailingRun(t).first;
        if (t.isEmpty() || number || letter || names.contains(t) || table.windowText(t, true).has_value()
            || table.find(base))
            continue;
        missing << t;
    }
    missing.removeDuplicates();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(" | "))));
    // The window follows the language.
    Language::instance().load(language);
    TranslateWindow(m_form.get(), true);
    QCOMPARE(find<QPushButton>("BT_Add")->text(), table.translate(QStringLiteral("Hinzufügen")));
    QVERIFY(find<QPushButton>("BT_Add")->text() != QStringLiteral("Hinzufügen"));
    TranslateWindow(m_form.get(), false);
    Language::instance().load(Language::german());
    QCOMPARE(find<QPushButton>("BT_Add")->text(), QStringLiteral("Hinzufügen"));
}

QTEST_MAIN(TestActuatorManager)
#include "test_actuator_manager.moc"

void TestActuatorManager::resetGivesTheDefaults_data()
{
    QTest::addColumn<QString>("control");  // the control checked
    QTest::addColumn<QString>("operated"); // the control the user changes
    QTest::addColumn<QString>("input");    // chosen or typed there (buttons: clicked)
    QTest::addColumn<QString>("changed");  // what the checked control then shows
    QTest::addColumn<QString>("initial");  // what it shows after the reset
    const auto row = [](const char *tag, const char *control, const char *operated, const QString &input,
                        const QString &changed, const QString &initial) {
        QTest::newRow(tag) << QString::fromLatin1(control) << QString::fromLatin1(operated) << input << changed << initial;
    };
    const auto own = [&](const char *control, const QString &input, const QString &changed, const QString &initial) {
        row(control, control, control, input, changed, initial);
    };
    const QString on = QStringLiteral("an"), off = QStringLiteral("aus");
    // Trust
    own("CB_ITHouse", "C", "C", "A");
    own("CB_ITChannel", "5", "5", "1");
    row("ED_ITId after a channel", "ED_ITId", "CB_ITChannel", "5", "4974500", "974500");
    row("CB_ITChannel after Manuell", "CB_ITChannel", "CB_ITHouse", "Manuell", "", "1");
    own("CB_ITSwitches", {}, on, off);
    own("CB_ITExtraLong", {}, on, off);
    own("CB_ITType", "Impulsschalter", "Impulsschalter", "Schalter");
    own("CB_ITMarker", "3", "3", "-/-");
    // FS20
    own("ED_FS20House", "4660", "4660", "0");
    row("ED_FS20Code after the house code", "ED_FS20Code", "ED_FS20House", "4660", "12131421-1111", "11111111-1111");
    own("CB_FS20Group", "6", "6", "1");
    own("CB_FS20Sub", "9", "9", "1");
    own("CB_FS20Type", "Dimmer", "Dimmer", "Schalter");
    own("CB_FS20ExtraLong", {}, on, off);
    own("CB_FS20Marker", "12", "12", "-/-");
    // Uniroll
    own("CB_UniBlind", "13", "13", "1");
    own("CB_UniExtraLong", {}, on, off);
    own("CB_UniMarker", "2", "2", "-/-");
    // Sonos and Hue: typed addresses
    own("CB_SonosIP", "192.168.1.77", "192.168.1.77", "");
    own("CB_HueBridge", "10.0.0.2", "10.0.0.2", "");
    // GIRA
    own("ED_GiraId", "A1B", "A1B", "");
    own("CB_GiraGroup", "C", "C", "A");
    own("CB_GiraChannel", "4", "4", "1");
    own("CB_GiraType", "Jalousie R/L", "Jalousie R/L", "Schalter");
    own("CB_GiraMarker", "64", "64", "-/-");
    // Romotec
    own("ED_RomId", "1234567", "1234567", "");
    own("CB_RomChannel", "0 (Master)", "0 (Master)", "1");
    own("CB_RomExtraLong", {}, on, off);
    own("CB_RomHideLong", {}, on, off);
    own("CB_RomHideCenter", {}, on, off);
    own("CB_RomMarker", "5", "5", "-/-");
    // Somfy, Olympia, camera
    row("ED_SomfyId after Neuer Aktor", "ED_SomfyId", "BT_SomfyNew", {}, "654321", "");
    own("CB_SomfyType", "Dimmer", "Dimmer", "Schalter");
    own("CB_SomfyMarker", "7", "7", "-/-");
    row("RB_Siren after Fernbedienung", "RB_Siren", "RB_Remote", {}, off, on);
    own("CB_OlyMarker", "8", "8", "-/-");
    own("ED_CameraUrl", "cam/snap.cgi", "cam/snap.cgi", "");
    // IR - Funk - LAN
    row("RB_IR after LAN", "RB_IR", "RB_LAN", {}, off, on);
    row("BT_Learn1 after LAN", "BT_Learn1", "RB_LAN", {}, "Konfigurieren", "Lernen");
    row("CB_Duration after LAN", "CB_Duration", "RB_LAN", {}, "", "1");
    own("ED_Key1", "Licht an", "Licht an", "EIN");
    own("ED_Key2", "Licht aus", "Licht aus", "AUS");
    own("CB_Duration", "7", "7", "1");
    own("CB_Battery", {}, on, off);
    own("CB_IRMarker", "9", "9", "-/-");
}

void TestActuatorManager::resetGivesTheDefaults()
{
    QFETCH(QString, control);
    QFETCH(QString, operated);
    QFETCH(QString, input);
    QFETCH(QString, changed);
    QFETCH(QString, initial);
    const QByteArray c = control.toLatin1(), o = operated.toLatin1();
    runOpen([&] {
        // A new window shows the defaults too.
        QCOMPARE(shown(c), initial);
        operate(o, input);
        QCOMPARE(shown(c), changed);
        m_form->resetControls();
        QCOMPARE(shown(c), initial);
    });
}

void TestActuatorManager::resetKeepsLoadingFromTheFocus_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("control");
    QTest::newRow("FS20 code") << 3 << QStringLiteral("ED_FS20Code");
    QTest::newRow("FS20 house code") << 3 << QStringLiteral("ED_FS20House");
    QTest::newRow("IT device ID") << 4 << QStringLiteral("ED_ITId");
    QTest::newRow("LAN option") << 6 << QStringLiteral("RB_LAN");
    QTest::newRow("LAN key caption") << 6 << QStringLiteral("BT_Learn1");
    QTest::newRow("LAN key label") << 6 << QStringLiteral("ED_Key1");
}

void TestActuatorManager::resetKeepsLoadingFromTheFocus()
{
    QFETCH(int, index);
    QFETCH(QString, control);
    const QByteArray c = control.toLatin1();
    runOpen([&] {
        ActuatorNode *node = Model::FindActuatorByIndex(m_cfg->actuators, index);
        m_form->focusNode(node);
        const QString loaded = shown(c);
        const KeyFields key1 = m_form->keyFields(1);
        QCOMPARE(key1.code, index == 6 ? QStringLiteral("10.0.0.5/on") : QString());
        m_form->resetControls();
        QVERIFY2(shown(c) != loaded, "the reset changes the control");
        QVERIFY(m_form->keyFields(1).code.isEmpty());
        QVERIFY(!find<QPushButton>("BT_Test1")->isEnabled());
        // Focusing the actuator again fills the page from its record as before.
        m_form->focusNode(m_cfg->actuators.child(0));
        m_form->focusNode(node);
        QCOMPARE(shown(c), loaded);
        QCOMPARE(m_form->keyFields(1).code, key1.code);
        QCOMPARE(m_form->keyFields(1).data, key1.data);
        QCOMPARE(find<QPushButton>("BT_Test1")->isEnabled(), !key1.code.isEmpty());
    });
}
