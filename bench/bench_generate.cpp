// Content generation of a transfer (theme copy, description files, pages, configuration
// copy, MPFS image) for the large fixture, against plain zlib compression of the same
// generated folder in the same run. Goal: generation no more than 1.5 x the compression.
#include "base/Clock.h"
#include "generate/DeviceSettings.h"
#include "generate/GenerateContent.h"
#include "generate/Mpfs.h"
#include "generate/AstroInc.h"
#include "generate/CodesInc.h"
#include "generate/ConfigXml.h"
#include "generate/ScenesInc.h"
#include "generate/WebPages.h"
#include "model/ConfigFile.h"
#include "model/Configuration.h"
#include "LargeFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <zlib.h>

namespace {

struct Fixture
{
    Configuration cfg;
    DeviceSettings settings;
    QTemporaryDir base;
    GenerateOptions options;
    double zlibSeconds = 0; // the baseline, measured once per scale
};

QString programFolder()
{
    const QString env = qEnvironmentVariable("HARBIX_PROGRAM_DIR");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bin") : env;
}

// Reads and compresses every file of the folder as one plain zlib stream each.
qint64 compressFolder(const QString &folder)
{
    qint64 total = 0;
    const QDir dir(folder);
    for (const QString &rel : MpfsCollectFiles(folder)) {
        QFile f(dir.filePath(rel));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = f.readAll();
        uLongf len = compressBound(uLong(data.size()));
        QByteArray out(qsizetype(len), '\0');
        compress2(reinterpret_cast<Bytef *>(out.data()), &len, reinterpret_cast<const Bytef *>(data.constData()),
                  uLong(data.size()), Z_DEFAULT_COMPRESSION);
        total += qint64(len);
    }
    return total;
}

Fixture &fixture(int scale)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto &f = fixtures[scale];
    if (!f) {
        f = std::make_unique<Fixture>();
        BuildLargeConfiguration(f->cfg, scale);
        f->settings.selectedDevice = QStringLiteral("127.0.0.1");
        f->options.baseFolder = f->base.path();
        f->options.programFolder = programFolder();
        // One generation leaves the folder the baseline compresses.
        const GenerateResult r = GenerateTransferContent(f->cfg, f->settings, f->options);
        if (!r.ok)
            qFatal("generation failed: %s", qPrintable(r.error));
        const QString work = QDir(f->base.path()).filePath(QStringLiteral("html_temp"));
        QElapsedTimer t;
        const int reps = 5;
        t.start();
        for (int i = 0; i < reps; ++i)
            benchmark::DoNotOptimize(compressFolder(work));
        f->zlibSeconds = double(t.nsecsElapsed()) / 1e9 / reps;
    }
    return *f;
}

void BM_GenerateContent(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    GenerateResult r;
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        r = GenerateTransferContent(f.cfg, f.settings, f.options);
        benchmark::DoNotOptimize(r.imageSize);
    }
    const double perRun = double(t.nsecsElapsed()) / 1e9 / double(state.iterations());
    state.counters["image_bytes"] = double(r.imageSize);
    state.counters["files"] = double(r.imageFiles);
    // The baseline of the same run and the factor against it (goal: at most 1.5).
    state.counters["zlib_ms"] = f.zlibSeconds * 1000;
    state.counters["x_zlib"] = perRun / f.zlibSeconds;
}

void BM_ImageOnly(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    const QString work = QDir(f.base.path()).filePath(QStringLiteral("html_temp"));
    QList<QByteArray> vars;
    QString err;
    ReadHttpPrintIdx(QDir(f.options.programFolder).filePath(QStringLiteral("MPFS/HTTPPrint.idx")), &vars, &err);
    FixedClock clock(QDateTime(QDate(2026, 1, 1), QTime(12, 0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildMpfsImage(work, vars, clock).image.size());
}

void BM_ZlibBaseline(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    const QString work = QDir(f.base.path()).filePath(QStringLiteral("html_temp"));
    for (auto _ : state)
        benchmark::DoNotOptimize(compressFolder(work));
}

// The parts, to see where the time goes.
void BM_PagesOnly(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    QFile t(QDir(f.options.programFolder).filePath(QStringLiteral("Theme 1/index.htm")));
    t.open(QIODevice::ReadOnly);
    const QByteArray templ = t.readAll();
    PageInputs in;
    in.programFolder = f.options.programFolder;
    in.encoder = ToEncoderContext(f.settings);
    PageRunState pages;
    for (auto _ : state) {
        // As in a transfer: the four pages share the command sets.
        QHash<const TTreeDataAktor *, TCmdSet> cache;
        in.encodeCache = &cache;
        for (int i = 0; i < 4; ++i)
            benchmark::DoNotOptimize(FillPageText(templ, 1, f.cfg, in, pages).size());
    }
}

void BM_DescriptionTexts(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(GenerateConfigXml(f.cfg, f.settings).size());
        benchmark::DoNotOptimize(GenerateScenesInc(f.cfg, f.settings).size());
        benchmark::DoNotOptimize(GenerateCodesInc(f.cfg).size());
        benchmark::DoNotOptimize(GenerateAstroInc(f.settings).size());
    }
}

void BM_ConfigCopyBytes(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveConfigurationToBytes(f.cfg).size());
}

BENCHMARK(BM_PagesOnly)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescriptionTexts)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfigCopyBytes)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibBaseline)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageOnly)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateContent)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
