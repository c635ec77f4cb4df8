// harbix-cli day FILE [YYYY-MM-DD]: the time and astro triggers that fire that day (today
// by default), in time order, with their actions indented below.
#include "cli/CliCommand.h"
#include "cli/LoadAny.h"

#include "base/Clock.h"
#include "base/IniFile.h"
#include "base/Translate.h"
#include "editor/DayPreview.h"
#include "generate/DeviceSettings.h"
#include "link/Astro.h"
#include "model/Configuration.h"

#include <QRegularExpression>

namespace {

int day(const QStringList &args)
{
    if (args.isEmpty() || args.size() > 2)
        return cli::usageError("day FILE [YYYY-MM-DD]");
    QDate date = Clock::system().now().date();
    if (args.size() == 2) {
        static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        date = QDate::fromString(args[1], Qt::ISODate);
        if (!form.match(args[1]).hasMatch() || !date.isValid()) {
            cli::printError(args[1] + QStringLiteral(": ") + Translate(QStringLiteral("Datum als JJJJ-MM-TT erwartet")));
            return 2;
        }
    }
    Configuration cfg;
    if (!cli::loadAnyConfiguration(args[0], cfg))
        return 1;
    const DeviceSettings s = Generate::LoadDeviceSettings(IniFile::harbix());
    cli::printOut(Editor::DayPreviewText(Editor::DayPreview(cfg, date, AstroSettings{s.sunriseMove, s.sunsetMove, s.gmt})));
    return 0;
}

cli::Registrar reg("day", "day FILE [YYYY-MM-DD]", day);

} // namespace
