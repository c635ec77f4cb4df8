// Zone picture preparation: the two scaled JPEG copies among the user's data (the program
// folder stays read-only), their sizes, refused names and unreadable sources; the pages
// take the user's copy before the shipped one.
#include "base/AppPaths.h"
#include "generate/WebPages.h"
#include "generate/ZonePictures.h"
#include "model/ActuatorData.h"
#include "model/Configuration.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

// Each slot builds its own temporary folder, so the cases share no state and can run in any order.
// The pictures are drawn at run time, which lets a case choose source sizes and colours that
// reveal which copy was used and how it was scaled.
class TestZonePictures : public QObject
{
    Q_OBJECT
private slots:
    void scalesToBothWidths_data()
    {
        // Heights follow from the fixed widths 540 and 1280: a 1000x500 source gives 540 * 500 /
        // 1000 = 270 and 1280 * 500 / 1000 = 640. The 333x200 row tells rounding from truncation,
        // since cutting off 768.77 would give 768.
        QTest::addColumn<QSize>("source");
        QTest::addColumn<int>("localHeight");
        QTest::addColumn<int>("cloudHeight");
        QTest::newRow("landscape") << QSize(1000, 500) << 270 << 640;
        QTest::newRow("rounded") << QSize(333, 200) << 324 << 769; // 324.32 and 768.77
        QTest::newRow("small is enlarged") << QSize(100, 75) << 405 << 960;
    }
    void scalesToBothWidths()
    {
        QFETCH(QSize, source);
        QFETCH(int, localHeight);
        QFETCH(int, cloudHeight);
        QTemporaryDir dir;
        QImage img(source, QImage::Format_RGB32);
        img.fill(QColor(200, 40, 40));
        // The painter is a temporary that ends with this statement, so drawing is finished before
        // the image is saved.
        QPainter(&img).fillRect(0, 0, source.width() / 2, source.height(), QColor(20, 40, 200));
        const QString src = dir.filePath("Wohnzimmer Foto.jpg");
        QVERIFY(img.save(src, "JPG", 95));
        Configuration cfg;
        // With an empty target name the copies keep the source's file name, blank included. The
        // "user" folder does not exist yet, so the call has to create the whole path.
        const ZonePictureResult r = Generate::PrepareZonePicture(src, QString(), dir.filePath("user"), &cfg);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(cfg.isChanged());
        QCOMPARE(r.localPath, dir.filePath("user/Theme 2/pic/Wohnzimmer Foto.jpg"));
        QCOMPARE(r.cloudPath, dir.filePath("user/cloud/pic/Wohnzimmer Foto.jpg"));
        QImageReader local(r.localPath);
        QCOMPARE(local.format(), QByteArray("jpeg"));
        QCOMPARE(local.size(), QSize(540, localHeight));
        QImageReader cloud(r.cloudPath);
        QCOMPARE(cloud.size(), QSize(1280, cloudHeight));
        // The colours survive the scaling (left half blue, right half red).
        const QImage l = QImage(r.localPath);
        // The samples lie near the outer edges, far from the colour boundary at x = 270, and the
        // limit of 150 leaves room below the painted 200 for JPEG losses.
        QVERIFY(qBlue(l.pixel(10, localHeight / 2)) > 150);
        QVERIFY(qRed(l.pixel(530, localHeight / 2)) > 150);
    }

    void pagesTakeTheUsersPicture_data()
    {
        QTest::addColumn<bool>("userCopy");
        QTest::newRow("user's copy") << true;
        QTest::newRow("shipped copy only") << false;
    }
    void pagesTakeTheUsersPicture()
    {
        QFETCH(bool, userCopy);
        QTemporaryDir dir;
        const QDir program(dir.filePath("program")), work(dir.filePath("work"));
        // QImage::save creates no folders, so the picture folder must exist first.
        QVERIFY(QDir().mkpath(program.filePath("Theme 2/pic")) && QDir().mkpath(work.path()));
        // The size identifies the copy: the shipped picture stays 40x20, while the user's 300x100
        // source becomes 540x180 when prepared.
        QImage shipped(40, 20, QImage::Format_RGB32);
        shipped.fill(Qt::blue);
        QVERIFY(shipped.save(program.filePath("Theme 2/pic/Küche.jpg"), "JPG"));
        QImage mine(300, 100, QImage::Format_RGB32);
        mine.fill(Qt::red);
        const QString src = dir.filePath("mine.jpg");
        QVERIFY(mine.save(src, "JPG"));
        if (userCopy)
            QVERIFY(Generate::PrepareZonePicture(src, QStringLiteral("Küche.jpg"), dir.filePath("user")).ok);
        Configuration cfg;
        TTreeDataAktor zone;
        zone.SwitchType = kZoneSwitchType;
        zone.Index = 1;
        zone.Name = QStringLiteral("Küche");
        zone.Background = QStringLiteral("Küche.jpg");
        cfg.actuators.appendChild(zone);
        PageInputs in;
        in.programFolder = program.path();
        in.userFolder = dir.filePath("user");
        in.workFolder = work.path();
        int counter = 0;
        const QByteArray page = Generate::RegistryZoneBlocks(cfg, 1, in, counter);
        // The literal is split after \xbc because the "c" of "che" would otherwise be read as
        // another hex digit of the escape.
        QVERIFY(page.contains("data-pic=\"K\xc3\xbc" "che.jpg\""));
        // Building the zone blocks also puts the chosen picture into the work folder, without
        // scaling it again.
        QCOMPARE(QImage(work.filePath("Küche.jpg")).size(), userCopy ? QSize(540, 180) : QSize(40, 20));
        QCOMPARE(AppPaths::dataFile(in.userFolder, in.programFolder, QStringLiteral("Theme 2/pic/Küche.jpg")),
                 userCopy ? dir.filePath("user/Theme 2/pic/Küche.jpg") : program.filePath("Theme 2/pic/Küche.jpg"));
    }

    void targetNameAndRefusals()
    {
        QTemporaryDir dir;
        QImage img(64, 32, QImage::Format_RGB32);
        img.fill(Qt::green);
        const QString src = dir.filePath("a.jpg");
        QVERIFY(img.save(src, "JPG"));
        ZonePictureResult r = Generate::PrepareZonePicture(src, "back.jpg", dir.filePath("user"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(QFile::exists(dir.filePath("user/Theme 2/pic/back.jpg")));
        // Parent folders, subfolders, a colon and a backslash are refused whatever platform the
        // test runs on.
        for (const char *bad : {"../evil.jpg", "sub/x.jpg", "..", "c:x.jpg", "a\\b.jpg"}) {
            r = Generate::PrepareZonePicture(src, QString::fromLatin1(bad), dir.filePath("user"));
            QVERIFY2(!r.ok, bad);
        }
        // Neither copy escaped its picture folder.
        QVERIFY(!QFile::exists(dir.filePath("user/Theme 2/evil.jpg")));
        // From cloud/pic, "../evil.jpg" would resolve to this path.
        QVERIFY(!QFile::exists(dir.filePath("user/cloud/evil.jpg")));
        QFile junk(dir.filePath("junk.jpg"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
        // Closing flushes the buffered text, so the call reads a file that has a .jpg name but no
        // picture data.
        junk.close();
        Configuration cfg;
        r = Generate::PrepareZonePicture(junk.fileName(), QString(), dir.filePath("user"), &cfg);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        // A failed preparation must leave the configuration unmarked, the counterpart to the
        // successful case, where isChanged() turns true.
        QVERIFY(!cfg.isChanged());
    }
};

// A QCoreApplication is enough here, because filling rectangles on a QImage needs no GUI
// application.
QTEST_GUILESS_MAIN(TestZonePictures)
#include "test_zonepictures.moc"
