// Command encoding and the description files for the large configuration. Each figure
// stands beside a baseline measured in the same run: converting text of the same size to
// Windows-1252 (what every generator has to do at the end anyway).
#include "actuators/CommandEncoding.h"
#include "base/Cp1252.h"
#include "generate/AstroInc.h"
#include "generate/CodesInc.h"
#include "generate/ConfigXml.h"
#include "generate/DeviceSettings.h"
#include "generate/ScenesInc.h"
#include "model/Configuration.h"
#include "LargeFixture.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// Times actuator encoding and the generators of the description files over a large configuration,
// with a text conversion as the yardstick. Configurations are cached by scale and handed out
// read-only, so all benchmarks of one scale work on the same data. Each benchmark prepares its
// configuration and any settings it needs before the timed loop, leaving only encoding, generation
// or conversion in the measured time.
const Configuration &large(int scale)
{
    static std::map<int, std::unique_ptr<Configuration>> cache;
    // operator[] inserts a null pointer for a scale not seen before, so null means it is still to
    // be built.
    auto &c = cache[scale];
    if (!c) {
        c = std::make_unique<Configuration>();
        BuildLargeConfiguration(*c, scale);
    }
    return *c;
}

DeviceSettings settings()
{
    DeviceSettings s;
    s.selectedDevice = QStringLiteral("127.0.0.2");
    s.extenderIP[1] = QStringLiteral("127.0.0.3");
    return s;
}

void BM_EncodeAllActuators(benchmark::State &state)
{
    const Configuration &cfg = large(int(state.range(0)));
    const EncoderContext ctx = Generate::ToEncoderContext(settings());
    int count = 0;
    for (auto _ : state) {
        // Reset on each pass so the counter reports one walk: three passes over 500 actuators give
        // 500, not 1500.
        count = 0;
        cfg.actuators.forEachDescendant([&](const ActuatorNode &n) {
            benchmark::DoNotOptimize(EncodeActuator(n.data, ctx));
            ++count;
            return true;
        });
    }
    state.counters["actuators"] = count;
}

void BM_ScenesInc(benchmark::State &state)
{
    const Configuration &cfg = large(int(state.range(0)));
    const DeviceSettings s = settings();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray out = Generate::GenerateScenesInc(cfg, s);
        // Holds the size of the latest output; multiplying it by the iterations relies on every
        // pass producing the same length.
        bytes = out.size();
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_ConfigXml(benchmark::State &state)
{
    const Configuration &cfg = large(int(state.range(0)));
    const DeviceSettings s = settings();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray out = Generate::GenerateConfigXml(cfg, s);
        bytes = out.size();
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_CodesAndAstro(benchmark::State &state)
{
    const Configuration &cfg = large(int(state.range(0)));
    const DeviceSettings s = settings();
    for (auto _ : state) {
        // The temporary array lives until the end of the statement, so the pointer is still valid
        // when it is passed on.
        benchmark::DoNotOptimize(Generate::GenerateCodesInc(cfg).constData());
        benchmark::DoNotOptimize(Generate::GenerateAstroInc(s).constData());
    }
}

// Baseline: the Windows-1252 conversion of a text as large as scenes.inc + config.xml.
void BM_BaselineCp1252(benchmark::State &state)
{
    const Configuration &cfg = large(int(state.range(0)));
    const DeviceSettings s = settings();
    // Both texts are generated and decoded once, outside the timing. Windows-1252 uses one byte
    // per character, so text.size() also serves as the byte count below.
    const QString text = Cp1252::toUnicode(Generate::GenerateScenesInc(cfg, s) + Generate::GenerateConfigXml(cfg, s));
    for (auto _ : state)
        benchmark::DoNotOptimize(Cp1252::fromUnicode(text).constData());
    state.SetBytesProcessed(state.iterations() * text.size());
}

} // namespace

BENCHMARK(BM_EncodeAllActuators)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScenesInc)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfigXml)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodesAndAstro)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineCp1252)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
