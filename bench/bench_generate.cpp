// Content generation of a transfer (theme copy, description files, pages, configuration
// copy, MPFS image) for the large fixture, against plain zlib compression (one thread, the
// default level, as gzip -6) of the bytes the image compresses, timed in turn with each
// generation in the same run. Reported: wall and CPU time of both and their ratios
// (goals: wall at most 1.0 x, CPU at most 1.5 x the compression).
#include "base/Clock.h"
#include "generate/DeviceSettings.h"
#include "generate/GenerateContent.h"
#include "generate/Mpfs.h"
#include "generate/AstroInc.h"
#include "generate/CodesInc.h"
#include "generate/CommandSets.h"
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
#include <time.h>
#include <zlib.h>

namespace {

// CPU time of the whole process (every thread: the image compresses on several), in ns.
qint64 processCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct Fixture
{
    Configuration cfg;
    DeviceSettings settings;
    QTemporaryDir base;
    GenerateOptions options;
    // The files the image stores compressed, as they were before compression.
    QList<QByteArray> compressedFiles;
};

QString programFolder()
{
    const QString env = qEnvironmentVariable("HARBIX_PROGRAM_DIR");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bin") : env;
}

// Plain zlib compression of each buffer as one stream.
qint64 compressAll(const QList<QByteArray> &files)
{
    qint64 total = 0;
    QByteArray out;
    for (const QByteArray &data : files) {
        uLongf len = compressBound(uLong(data.size()));
        out.resize(qsizetype(len));
        compress2(reinterpret_cast<Bytef *>(out.data()), &len, reinterpret_cast<const Bytef *>(data.constData()),
                  uLong(data.size()), Z_DEFAULT_COMPRESSION);
        total += qint64(len);
    }
    return total;
}

// Reads every file of the folder and compresses it as one plain zlib stream.
qint64 compressFolder(const QString &folder)
{
    QList<QByteArray> files;
    const QDir dir(folder);
    for (const QString &rel : Generate::MpfsCollectFiles(folder)) {
        QFile f(dir.filePath(rel));
        if (f.open(QIODevice::ReadOnly))
            files.append(f.readAll());
    }
    return compressAll(files);
}

// What the image compresses: its gzip records, inflated again.
QList<QByteArray> compressedFilesOf(const QString &imagePath)
{
    QFile f(imagePath);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(imagePath));
    QList<MpfsEntry> entries;
    QString err;
    if (!Generate::ReadMpfsImage(f.readAll(), &entries, &err))
        qFatal("unreadable image: %s", qPrintable(err));
    QList<QByteArray> files;
    for (const MpfsEntry &e : entries) {
        if (!(e.flags & Mpfs::FlagGzip))
            continue;
        QByteArray plain;
        if (!Generate::MpfsGunzip(e.data, &plain, &err))
            qFatal("unreadable record %s: %s", e.name.constData(), qPrintable(err));
        files.append(plain);
    }
    return files;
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
        // One generation leaves the image whose compressed records are the baseline's input.
        const GenerateResult r = Generate::GenerateTransferContent(f->cfg, f->settings, f->options);
        if (!r.ok)
            qFatal("generation failed: %s", qPrintable(r.error));
        f->compressedFiles = compressedFilesOf(r.imagePath);
    }
    return *f;
}

void BM_GenerateContent(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    GenerateResult r;
    qint64 genWall = 0, genCpu = 0, zlibWall = 0, zlibCpu = 0, zlibBytes = 0;
    QElapsedTimer wall;
    for (auto _ : state) {
        wall.start();
        qint64 cpu = processCpuNs();
        r = Generate::GenerateTransferContent(f.cfg, f.settings, f.options);
        benchmark::DoNotOptimize(r.imageSize);
        genWall += wall.nsecsElapsed();
        genCpu += processCpuNs() - cpu;
        // The baseline in turn with each generation, so that both see the same machine.
        wall.start();
        cpu = processCpuNs();
        zlibBytes = compressAll(f.compressedFiles);
        benchmark::DoNotOptimize(zlibBytes);
        zlibWall += wall.nsecsElapsed();
        zlibCpu += processCpuNs() - cpu;
    }
    const double n = double(state.iterations());
    qint64 input = 0;
    for (const QByteArray &b : f.compressedFiles)
        input += b.size();
    state.counters["image_bytes"] = double(r.imageSize);
    state.counters["files"] = double(r.imageFiles);
    state.counters["zlib_in_bytes"] = double(input);
    state.counters["gen_wall_ms"] = double(genWall) / 1e6 / n;
    state.counters["gen_cpu_ms"] = double(genCpu) / 1e6 / n;
    state.counters["zlib_wall_ms"] = double(zlibWall) / 1e6 / n;
    state.counters["zlib_cpu_ms"] = double(zlibCpu) / 1e6 / n;
    state.counters["x_zlib_wall"] = double(genWall) / double(std::max<qint64>(zlibWall, 1));
    state.counters["x_zlib_cpu"] = double(genCpu) / double(std::max<qint64>(zlibCpu, 1));
}

void BM_ImageOnly(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    const QString work = QDir(f.base.path()).filePath(QStringLiteral("html_temp"));
    QList<QByteArray> vars;
    QString err;
    Generate::ReadHttpPrintIdx(QDir(f.options.programFolder).filePath(QStringLiteral("MPFS/HTTPPrint.idx")), &vars, &err);
    FixedClock clock(QDateTime(QDate(2026, 1, 1), QTime(12, 0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Generate::BuildMpfsImage(work, vars, clock).image.size());
}

// The compression alone: the bytes the image compresses, and the whole generated folder.
void BM_ZlibBaseline(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(compressAll(f.compressedFiles));
}

void BM_ZlibWholeFolder(benchmark::State &state)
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
    in.encoder = Generate::ToEncoderContext(f.settings);
    PageRunState pages;
    for (auto _ : state) {
        // As in a transfer: the four pages share the command sets.
        CommandSets sets(in.encoder);
        in.commandSets = &sets;
        for (int i = 0; i < 4; ++i)
            benchmark::DoNotOptimize(Generate::FillPageText(templ, 1, f.cfg, in, pages).size());
    }
}

void BM_DescriptionTexts(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Generate::GenerateConfigXml(f.cfg, f.settings).size());
        benchmark::DoNotOptimize(Generate::GenerateScenesInc(f.cfg, f.settings).size());
        benchmark::DoNotOptimize(Generate::GenerateCodesInc(f.cfg).size());
        benchmark::DoNotOptimize(Generate::GenerateAstroInc(f.settings).size());
    }
}

void BM_ConfigCopyBytes(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Model::SaveConfigurationToBytes(f.cfg).size());
}

BENCHMARK(BM_PagesOnly)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescriptionTexts)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfigCopyBytes)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibBaseline)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibWholeFolder)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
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
