/*
 * Checks a 64-marker condition and the widgets that show and edit it: the naming and colour
 * dialog, the condition window and the painted strip. Plain functions turn marker states into
 * pairs of 32-bit words, where a select bit says that a marker counts and a value bit says that it
 * must be on. The widget tests act through clicks, keys and list choices, then read the result
 * from the Configuration or the selected nodes' records. Tests that ask whether an action marks
 * the configuration as changed clear that flag after the set-up, so that only the action can set
 * it.
 */
#include "base/AppPaths.h"
#include "editor/EditingContext.h"
#include "editor/MarkerLogic.h"
#include "editor/ui/MarkerStrip.h"
#include "editor/ui/TForm13.h"
#include "editor/ui/TForm20.h"
#include "model/Configuration.h"
#include "model/TreeData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The number is cut to 8 bits, so callers must stay within 0 to 255; 256 would be stored as 0. The
// returned node belongs to the tree in cfg and must not be deleted by the caller.
SceneNode *addScene(Configuration &cfg, int number)
{
    TTreeData d;
    d.kind = nkManual;
    d.sceneNumber = quint8(number);
    return cfg.scenes.appendChild(d);
}
}

class TestMarkers : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Qt Test runs this once before the first test, so settings go to the temporary folder, which
    // is removed along with the test object.
    void initTestCase() { AppPaths::setSettingsFolderForTesting(m_dir.path()); }

    void masks_data()
    {
        QTest::addColumn<QList<int>>("on");
        QTest::addColumn<QList<int>>("off");
        QTest::addColumn<bool>("useOr");
        QTest::addColumn<quint32>("selLow");
        QTest::addColumn<quint32>("valLow");
        QTest::addColumn<quint32>("selHigh");
        QTest::addColumn<quint32>("valHigh");
        // Markers are numbered from 1 for the user, from 0 here.
        QTest::newRow("3 on, 40 off, or") << QList<int>{2} << QList<int>{39} << true << 0x4u << 0x4u << 0x80u << 0u;
        // Indices 0 and 31 are the outer bits of the low word, 32 and 63 those of the high word.
        // Marker index 63 is on, so bit 31 is set in both high words; index 32 is off, so bit 0 is
        // set in the select word alone.
        QTest::newRow("edges of both words") << QList<int>{0, 63} << QList<int>{31, 32} << false << 0x80000001u << 0x1u
                                             << 0x80000001u << 0x80000000u;
        QTest::newRow("nothing") << QList<int>{} << QList<int>{} << false << 0u << 0u << 0u << 0u;
    }
    void masks()
    {
        QFETCH(QList<int>, on);
        QFETCH(QList<int>, off);
        QFETCH(bool, useOr);
        // The empty braces put each marker into the zero state. The "nothing" row relies on this:
        // a marker that neither list names must not set a select bit.
        Markers::States s{};
        for (int i : on)
            s[size_t(i)] = Markers::State::On;
        for (int i : off)
            s[size_t(i)] = Markers::State::Off;
        const Markers::Condition c = Markers::conditionFrom(s, useOr);
        QTEST(c.selectLow, "selLow");
        QTEST(c.valueLow, "valLow");
        QTEST(c.selectHigh, "selHigh");
        QTEST(c.valueHigh, "valHigh");
        QCOMPARE(c.useOr, useOr);
        TTreeData d;
        Markers::writeCondition(d, c);
        // The way back must be lossless: reading the record gives the same 64 states that went
        // into the masks.
        QVERIFY(Markers::statesOf(d) == s);
    }

    void shapeCycle()
    {
        using S = Markers::State;
        QCOMPARE(Markers::nextState(S::DontCare), S::On);
        QCOMPARE(Markers::nextState(S::On), S::Off);
        QCOMPARE(Markers::nextState(S::Off), S::DontCare);
    }

    void naming_data()
    {
        QTest::addColumn<int>("marker");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("entry");
        QTest::newRow("named") << 4 << "  Urlaub " << "Urlaub" << "5 (Urlaub)";
        // The typed text is compared with the default name of the marker being edited: index 6 is
        // "Marker 7", so it is stored as an empty name and the list shows the bare number 7.
        // "Marker 8" would be the default of index 7 and is therefore kept as a real name here.
        QTest::newRow("default text leaves it unnamed") << 6 << "Marker 7" << "" << "7";
        QTest::newRow("blank") << 0 << "   " << "" << "1";
        QTest::newRow("other marker's default is a name") << 6 << "Marker 8" << "Marker 8" << "7 (Marker 8)";
    }
    void naming()
    {
        QFETCH(int, marker);
        QFETCH(QString, typed);
        Configuration cfg;
        // An old name is set first, so the rows that expect an empty name prove that it was really
        // removed.
        cfg.markers[size_t(marker)].markerName = QStringLiteral("alt");
        TForm13 dlg(cfg);
        QSignalSpy configured(&dlg, &TForm13::markerConfigured);
        dlg.loadMarker(marker);
        QCOMPARE(dlg.nameEdit()->text(), QStringLiteral("alt"));
        dlg.nameEdit()->setText(typed);
        cfg.clearChanged();
        // This flag is not part of cfg, so a new Configuration does not reset it and an earlier
        // row could leave it set.
        Markers::setListChanged(false);
        QTest::keyClick(dlg.nameEdit(), Qt::Key_Return); // Enter acts as OK
        QTEST(cfg.markers[size_t(marker)].markerName, "stored");
        QTEST(Markers::listEntry(cfg, marker), "entry");
        QVERIFY(cfg.isChanged());
        QVERIFY(Markers::listChanged());
        QCOMPARE(configured.count(), 1);
    }

    void clearNameAndFlags()
    {
        Configuration cfg;
        cfg.markers[2].markerName = QStringLiteral("Tür");
        TForm13 dlg(cfg);
        dlg.loadMarker(2);
        cfg.clearChanged();
        dlg.findChild<QPushButton *>("BT_ClearMarkerName")->click();
        QCOMPARE(cfg.markers[2].markerName, QString());
        // Once the stored name is gone, the field falls back to the default text, built from index
        // 2 plus 1.
        QCOMPARE(dlg.nameEdit()->text(), QStringLiteral("Marker 3"));
        QVERIFY(cfg.isChanged());

        cfg.clearChanged();
        auto *touch = dlg.findChild<QCheckBox *>("cb_touchToggle");
        auto *hide = dlg.findChild<QCheckBox *>("cb_hideMarker");
        // The flag starts out true, so the click below must turn it to false. Without this check a
        // wrong start value would go unnoticed.
        QVERIFY(touch->isChecked());
        touch->click();
        hide->click();
        QCOMPARE(cfg.markers[2].markerTouchToggle, false);
        QCOMPARE(cfg.markers[2].markerHidden, true);
        QVERIFY(cfg.isChanged());

        // Loading another marker is no user click: nothing changes.
        cfg.clearChanged();
        dlg.loadMarker(3);
        QVERIFY(!cfg.isChanged());
        // Marker 3 keeps its own start value although the box was last unchecked for marker 2.
        QCOMPARE(cfg.markers[3].markerTouchToggle, true);
    }

    void colourPick()
    {
        Configuration cfg;
        TForm13 dlg(cfg);
        // The picker replaces the modal colour dialog, which would block the test. Its return
        // value says whether the choice was accepted, and the colour comes back through the
        // reference.
        dlg.setColourPicker([](QColor &c, QWidget *) {
            c = QColor(0x12, 0x34, 0x56);
            return true;
        });
        QSignalSpy colours(&dlg, &TForm13::coloursChanged);
        dlg.loadMarker(9);
        cfg.clearChanged();
        dlg.sh_mkOnClick();
        // Stored as 0x00BBGGRR.
        QCOMPARE(cfg.markers[9].markerOnColor, qint32(0x563412));
        // Red 0x12 sits in the lowest byte, green 0x34 above it and blue 0x56 on top. Picking the
        // on colour must leave the off colour at its start value.
        QCOMPARE(cfg.markers[9].markerOffColor, MarkerInfo{}.markerOffColor);
        QVERIFY(cfg.isChanged());
        QCOMPARE(colours.count(), 1);
        // Returning false stands for a cancelled dialog, after which nothing may be written or
        // marked as changed.
        dlg.setColourPicker([](QColor &, QWidget *) { return false; });
        cfg.clearChanged();
        dlg.sh_mkOffClick();
        QVERIFY(!cfg.isChanged());
    }

    void conditionWindowWritesSelectedNodes()
    {
        Configuration cfg;
        SceneNode *a = addScene(cfg, 1);
        SceneNode *b = addScene(cfg, 2);
        SceneNode *untouched = addScene(cfg, 3);
        EditingContext ctx(cfg, m_dir.path());
        // The first function gives the focused node, whose state the window shows; the second
        // gives the nodes that an edit writes to. Both capture by reference, so a and b must
        // outlive their use.
        ctx.setSelectionSource([&] { return a; }, [&] { return std::vector<SceneNode *>{a, b}; });
        TForm20 w(ctx);
        w.refresh();
        QVERIFY(w.rowList(0)->isEnabled());
        QSignalSpy applied(&w, &TForm20::conditionApplied);
        w.rowList(2)->setCurrentIndex(1);  // marker 3 EIN
        w.rowList(39)->setCurrentIndex(2); // marker 40 AUS
        w.orButton()->click();
        for (SceneNode *n : {a, b}) {
            QCOMPARE(n->data.markerSelectLow, 0x4u);
            QCOMPARE(n->data.markerValueLow, 0x4u);
            QCOMPARE(n->data.markerSelectHigh, 0x80u);
            QCOMPARE(n->data.markerValueHigh, 0u);
            QCOMPARE(n->data.markerOr, true);
        }
        QCOMPARE(untouched->data.markerSelectLow, 0u);
        // Two list choices and the click on the "or" button apply the condition once apiece.
        QCOMPARE(applied.count(), 3);

        // Shapes: left click advances, right click resets.
        QTest::mouseClick(w.rowShape(5), Qt::LeftButton);
        QCOMPARE(w.rowList(5)->currentIndex(), 1);
        QTest::mouseClick(w.rowShape(5), Qt::LeftButton);
        QCOMPARE(w.rowList(5)->currentIndex(), 2);
        QCOMPARE(Markers::stateOf(a->data, 5), Markers::State::Off);
        QTest::mouseClick(w.rowShape(5), Qt::RightButton);
        QCOMPARE(w.rowList(5)->currentIndex(), 0);
        QCOMPARE(Markers::stateOf(b->data, 5), Markers::State::DontCare);

        // Refreshing from another focused node shows its state.
        SceneNode *focused = untouched;
        // With an empty selection the window still shows the focused node: no marker chosen and
        // "and" instead of "or".
        ctx.setSelectionSource([&] { return focused; }, [&] { return std::vector<SceneNode *>{}; });
        w.refresh();
        QCOMPARE(w.rowList(2)->currentIndex(), 0);
        QVERIFY(w.andButton()->isChecked());
    }

    void disabledRowStillResetsByRightClick()
    {
        Configuration cfg;
        SceneNode *sel = addScene(cfg, 1);
        sel->data.markerSelectLow = 0x1;
        sel->data.markerValueLow = 0x1;
        EditingContext ctx(cfg, m_dir.path());
        // No node has the focus but one is selected. That disables the rows, while edits still
        // have a node to write to.
        ctx.setSelectionSource([] { return nullptr; }, [&] { return std::vector<SceneNode *>{sel}; });
        TForm20 w(ctx);
        w.refresh();
        QVERIFY(!w.rowList(0)->isEnabled());
        // Setting the index from code works on a disabled list too. It gives the row a state that
        // the right click can reset.
        w.rowList(0)->setCurrentIndex(1);
        cfg.clearChanged();
        // Left click does nothing on a disabled row.
        QTest::mouseClick(w.rowShape(0), Qt::LeftButton);
        QCOMPARE(w.rowList(0)->currentIndex(), 1);
        QVERIFY(!cfg.isChanged());
        QTest::mouseClick(w.rowShape(0), Qt::RightButton);
        QCOMPARE(w.rowList(0)->currentIndex(), 0);
        QCOMPARE(sel->data.markerSelectLow, 0u);
        QVERIFY(cfg.isChanged());
    }

    void noSelectionStillMarksChanged()
    {
        Configuration cfg;
        EditingContext ctx(cfg, m_dir.path());
        TForm20 w(ctx);
        cfg.clearChanged();
        w.applyCondition();
        // The change flag is set even though no selection source exists and no record is written.
        QVERIFY(cfg.isChanged());
    }

    void labelsFollowNames()
    {
        Configuration cfg;
        cfg.markers[0].markerName = QStringLiteral("Alarm");
        EditingContext ctx(cfg, m_dir.path());
        TForm20 w(ctx);
        w.rewriteLabels();
        QCOMPARE(w.rowLabel(0)->text(), QStringLiteral("Alarm:"));
        QCOMPARE(w.rowLabel(1)->text(), QStringLiteral("Marker 2:"));
        QSignalSpy configure(&w, &TForm20::configureMarker);
        QTest::mouseClick(w.rowLabel(1), Qt::LeftButton);
        QCOMPARE(configure.count(), 1);
        // The signal carries the index counted from 0, so the label "Marker 2:" reports 1.
        QCOMPARE(configure.at(0).at(0).toInt(), 1);
    }

    void defaultColours()
    {
        Configuration cfg;
        cfg.markers[7].markerOnColor = 1;
        cfg.markers[8].markerOffColor = 2;
        cfg.clearChanged();
        Markers::resetColours(cfg);
        // 7763711 is 0x7676FF, read as blue, green, red: a light red. 11206545 is 0xAAFF91, a
        // light green.
        QCOMPARE(cfg.markers[7].markerOnColor, 7763711);
        QCOMPARE(cfg.markers[8].markerOffColor, 11206545);
        QVERIFY(cfg.isChanged());
    }

    void stripCells()
    {
        Configuration cfg;
        TTreeData d;
        d.markerSelectLow = 0x1;      // marker 1 must be on
        d.markerValueLow = 0x1;
        d.markerSelectHigh = 0x1;     // marker 33 must be off
        QImage img(422, 20, QImage::Format_RGB32);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter p(&img);
            PaintMarkerStrip(p, img.rect(), cfg, &d, Qt::gray);
        }
        // 422 / 32 is 13 in whole numbers, so cell is 12. The x position 15 used below lies past
        // the first cell, at a marker outside the condition, where the gray passed in must show.
        const int cell = 422 / 32 - 1;
        // Corners of the cells, away from the number text.
        QCOMPARE(img.pixelColor(0, 0).rgb() & 0xFFFFFF, Markers::bgrToRgb(cfg.markers[0].markerOnColor));
        // The second row of cells starts at y = 10 and holds markers 33 to 64. The mask drops the
        // alpha byte that rgb() adds.
        QCOMPARE(img.pixelColor(0, 10).rgb() & 0xFFFFFF, Markers::bgrToRgb(cfg.markers[32].markerOffColor));
        QCOMPARE(img.pixelColor(cell + 3, 1), QColor(Qt::gray));
        // With "ODER" the cells get a blue frame.
        d.markerOr = true;
        {
            QPainter p(&img);
            PaintMarkerStrip(p, img.rect(), cfg, &d, Qt::gray);
        }
        QCOMPARE(img.pixelColor(0, 0), QColor(Qt::blue));
    }
};

QTEST_MAIN(TestMarkers)
#include "test_markers.moc"
