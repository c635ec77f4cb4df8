// Zone picture preparation: the two scaled JPEG copies beside the program, their sizes,
// refused names and unreadable sources.
#include "generate/ZonePictures.h"
#include "model/Configuration.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

class TestZonePictures : public QObject
{
    Q_OBJECT
private slots:
    void scalesToBothWidths_data()
    {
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
        QPainter(&img).fillRect(0, 0, source.width() / 2, source.height(), QColor(20, 40, 200));
        const QString src = dir.filePath("Wohnzimmer Foto.jpg");
        QVERIFY(img.save(src, "JPG", 95));
        Configuration cfg;
        const ZonePictureResult r = PrepareZonePicture(src, QString(), dir.filePath("prog"), &cfg);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(cfg.isChanged());
        QCOMPARE(r.localPath, dir.filePath("prog/Theme 2/pic/Wohnzimmer Foto.jpg"));
        QCOMPARE(r.cloudPath, dir.filePath("prog/cloud/pic/Wohnzimmer Foto.jpg"));
        QImageReader local(r.localPath);
        QCOMPARE(local.format(), QByteArray("jpeg"));
        QCOMPARE(local.size(), QSize(540, localHeight));
        QImageReader cloud(r.cloudPath);
        QCOMPARE(cloud.size(), QSize(1280, cloudHeight));
        // The colours survive the scaling (left half blue, right half red).
        const QImage l = QImage(r.localPath);
        QVERIFY(qBlue(l.pixel(10, localHeight / 2)) > 150);
        QVERIFY(qRed(l.pixel(530, localHeight / 2)) > 150);
    }

    void targetNameAndRefusals()
    {
        QTemporaryDir dir;
        QImage img(64, 32, QImage::Format_RGB32);
        img.fill(Qt::green);
        const QString src = dir.filePath("a.jpg");
        QVERIFY(img.save(src, "JPG"));
        ZonePictureResult r = PrepareZonePicture(src, "back.jpg", dir.filePath("prog"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(QFile::exists(dir.filePath("prog/Theme 2/pic/back.jpg")));
        for (const char *bad : {"../evil.jpg", "sub/x.jpg", "..", "c:x.jpg", "a\\b.jpg"}) {
            r = PrepareZonePicture(src, QString::fromLatin1(bad), dir.filePath("prog"));
            QVERIFY2(!r.ok, bad);
        }
        // Neither copy escaped its picture folder.
        QVERIFY(!QFile::exists(dir.filePath("prog/Theme 2/evil.jpg")));
        QVERIFY(!QFile::exists(dir.filePath("prog/cloud/evil.jpg")));
        QFile junk(dir.filePath("junk.jpg"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
        junk.close();
        Configuration cfg;
        r = PrepareZonePicture(junk.fileName(), QString(), dir.filePath("prog"), &cfg);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        QVERIFY(!cfg.isChanged());
    }
};

QTEST_GUILESS_MAIN(TestZonePictures)
#include "test_zonepictures.moc"
