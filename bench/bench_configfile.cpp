// Loading and saving the large configuration against reading and writing the same
// bytes (scale 1: about what fits the gateway's image; the larger scales show the growth:
// bytes per second should stay about the same).
#include "model/ConfigFile.h"
#include "model/Configuration.h"
#include "LargeFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// Times loading and saving a configuration through the file and in memory, each beside a plain
// read, write or copy of equally many bytes. The cache builds a fixture per scale on first
// request, holding the configuration, its serialised bytes and a file of those bytes in the shared
// temporary folder. Every benchmark takes its fixture before its timed loop, so building is not
// measured. All rates divide by that same byte count, which makes them directly comparable.
struct Fixture
{
    std::unique_ptr<Configuration> cfg;
    QByteArray bytes;
    QString path;
};

QTemporaryDir &tempDir()
{
    // Created on first use and removed with its contents at normal program exit, so all files
    // written here share one lifetime.
    static QTemporaryDir dir;
    return dir;
}

// The library may call a benchmark several times while settling its iteration count; the cache
// makes those calls reuse one build. References into a std::map stay valid when other scales are
// added later.
const Fixture &fixture(int scale)
{
    static std::map<int, Fixture> cache;
    auto it = cache.find(scale);
    if (it == cache.end()) {
        Fixture f;
        f.cfg = std::make_unique<Configuration>();
        BuildLargeConfiguration(*f.cfg, scale);
        f.bytes = Model::SaveConfigurationToBytes(*f.cfg);
        f.path = tempDir().filePath(QStringLiteral("large%1.hbc").arg(scale));
        // Closed at the end of this block, which flushes the data before a benchmark opens the
        // path.
        QFile out(f.path);
        if (out.open(QIODevice::WriteOnly))
            out.write(f.bytes);
        it = cache.emplace(scale, std::move(f)).first;
    }
    return it->second;
}

LoadOptions benchOptions()
{
    LoadOptions o;
    o.silent = true;
    o.makeBackup = false;
    return o;
}

void BM_LoadConfiguration(benchmark::State &state)
{
    const Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state) {
        // A new object for each pass keeps loads independent; its construction and destruction
        // fall inside the measured time.
        Configuration cfg;
        const LoadResult res = LoadConfiguration(f.path, cfg, benchOptions());
        if (!res.ok)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(cfg.scenes.childCount());
    }
    // Total bytes over all passes, which the library divides by the elapsed time: 50 passes over
    // 2,000,000 bytes count as 100,000,000.
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
    state.counters["file_bytes"] = double(f.bytes.size());
}

void BM_ReadSameBytes(benchmark::State &state)
{
    const Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state) {
        QFile in(f.path);
        in.open(QIODevice::ReadOnly);
        const QByteArray b = in.readAll();
        benchmark::DoNotOptimize(b.constData());
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

void BM_SaveConfiguration(benchmark::State &state)
{
    const Fixture &f = fixture(int(state.range(0)));
    // A separate name, so saving never overwrites the fixture file that the load and read
    // benchmarks use.
    const QString path = tempDir().filePath(QStringLiteral("save.hbc"));
    for (auto _ : state) {
        QString error;
        if (!SaveConfiguration(path, *f.cfg, &error))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

void BM_WriteSameBytes(benchmark::State &state)
{
    const Fixture &f = fixture(int(state.range(0)));
    const QString path = tempDir().filePath(QStringLiteral("raw.hbc"));
    for (auto _ : state) {
        // QSaveFile writes to a temporary file and renames it onto the path in commit(), so the
        // baseline includes the cost of an atomic replacement.
        QSaveFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(f.bytes);
        out.commit();
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

// The same in memory, without the file system.
void BM_LoadFromBytes(benchmark::State &state)
{
    const Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state) {
        Configuration cfg;
        Model::LoadConfigurationFromBytes(f.bytes, cfg, benchOptions());
        benchmark::DoNotOptimize(cfg.scenes.childCount());
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

void BM_SaveToBytes(benchmark::State &state)
{
    const Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state) {
        const QByteArray b = Model::SaveConfigurationToBytes(*f.cfg);
        benchmark::DoNotOptimize(b.constData());
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

void BM_CopySameBytes(benchmark::State &state)
{
    const Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state) {
        // Copy-constructing from the QByteArray would only share its buffer; the pointer and
        // length constructor duplicates the data.
        QByteArray b(f.bytes.constData(), f.bytes.size()); // a real copy
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

} // namespace

BENCHMARK(BM_LoadConfiguration)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSameBytes)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveConfiguration)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSameBytes)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFromBytes)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveToBytes)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopySameBytes)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Takes the flags it knows out of argv, so it must run before the check for unrecognised
    // arguments.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
