#include "generate/AstroInc.h"

#include "generate/DeviceSettings.h"
#include "link/Astro.h"

QByteArray GenerateAstroInc(const DeviceSettings &s)
{
    const double lat = ParseCoordinate(s.latitude);
    const double lon = ParseCoordinate(s.longitude);
    const AstroSettings as{s.sunriseMove, s.sunsetMove, s.gmt};
    TwilightPair last;
    QByteArray out;
    out.reserve(366 * 13);
    for (int day = 1; day <= 366; ++day) {
        const TwilightPair t = TwilightTimes(day, false, lat, lon, as, last);
        out += FormatAstroIncTime(t.morning).toLatin1();
        out += ',';
        out += FormatAstroIncTime(t.evening).toLatin1();
        out += "\r\n";
    }
    return out;
}
