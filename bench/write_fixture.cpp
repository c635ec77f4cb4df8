// Writes the large fixture at a scale (default 1), or the demo sample ("sample"), as a
// configuration file, for whole-process comparisons of harbix-cli (export, dump, convert)
// against plain tools on the same file, and of its output before and after a change.
#include "model/ConfigFile.h"
#include "model/Configuration.h"
#include "LargeFixture.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: write_fixture OUT.hbc [SCALE|sample]\n");
        return 2;
    }
    const bool sample = args.size() == 3 && args[2] == QLatin1String("sample");
    const int scale = args.size() == 3 && !sample ? args[2].toInt() : 1;
    if (scale < 1) {
        std::fprintf(stderr, "SCALE must be 1 or more\n");
        return 2;
    }
    Configuration cfg;
    if (sample)
        Model::BuildSampleConfiguration(cfg);
    else
        BuildLargeConfiguration(cfg, scale);
    cfg.fileName = args[1];
    QString error;
    if (!SaveConfiguration(args[1], cfg, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
