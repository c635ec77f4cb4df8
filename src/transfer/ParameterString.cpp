/*
 * Joins the device settings and the given time into one form string with a fixed field order; both
 * come from the caller, so equal inputs give equal text.
 */
#include "transfer/ParameterString.h"

#include "generate/DeviceSettings.h"
#include "link/Astro.h"
#include "base/UrlEncoding.h"

QString Transfer::BuildParameterString(const DeviceSettings &s, const QDateTime &now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    QString p;
    p += QStringLiteral("mylat=") + s.latitude;
    p += QStringLiteral("&mylon=") + s.longitude;
    p += QStringLiteral("&master=");
    // Numbers are not padded: five past seven and nine seconds gives "7:5:9".
    p += QStringLiteral("&settime=%1:%2:%3").arg(t.hour()).arg(t.minute()).arg(t.second());
    // QDate counts months from 1, hence the subtraction: 3 January 2024 becomes "3.0.2024".
    p += QStringLiteral("&setdate=%1.%2.%3").arg(d.day()).arg(d.month() - 1).arg(d.year(), 4, 10, QLatin1Char('0'));
    p += QStringLiteral("&dst=%1").arg(IsSummerTime(now) ? 1 : 0);
    // Qt counts Monday 1 to Sunday 7; the remainder turns Sunday into 0 and leaves the others
    // unchanged.
    p += QStringLiteral("&wday=%1").arg(d.dayOfWeek() % 7);
    p += QStringLiteral("&mode433=%1").arg(s.mode433);
    p += QStringLiteral("&mode868=%1").arg(s.mode868);
    // The gateway passes these two on in a URL of its own, hence the second round.
    p += QStringLiteral("&cloudlogin=") + PercentEncode(PercentEncode(s.cloudLogin));
    p += QStringLiteral("&amzemail=") + PercentEncode(PercentEncode(s.amzEmail));
    p += QStringLiteral("&email1=") + PercentEncode(s.email1);
    p += QStringLiteral("&email2=") + PercentEncode(s.email2);
    p += QStringLiteral("&from=") + PercentEncode(s.emailFrom);
    p += QStringLiteral("&chenabled=%1").arg(s.chartMask());
    p += QStringLiteral("&chhead=%1").arg(s.headChannel);
    p += QStringLiteral("&SAVECONF");
    return p;
}
