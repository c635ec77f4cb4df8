#pragma once
// What the function test, the clock window and the register tool compute: judging the
// gateway's test answers, the clock-setting command, the weekday names, the register
// tool's value conversions and request paths, and the register tool's GET request.
#include "link/GatewayTarget.h"
#include "link/HttpExchange.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

namespace Link {

// ---- function test

// The number in the first three characters of a /spi.htm answer ("181 ok" gives 181);
// none when those characters (blanks around them dropped) are no whole number.
std::optional<int> TestAnswerNumber(const QString &answer);
// "testbtn": good when the number is exactly 1.
bool ButtonTestPassed(const QString &answer);
// "testir", "test433", "test868": good when the number is above 180.
bool TransceiverTestPassed(const QString &answer);
// The /temp.htm answer as a number ("." or "," as separator); none when it is no number.
std::optional<double> TemperatureValue(const QString &answer);
// Good when the temperature lies above 10 and below 40 degrees.
bool TemperatureTestPassed(const QString &answer);

// ---- clock and temperature

// The command that sets the gateway's clock to the given local time:
// "settime=H:M:S&setdate=D.(M-1).YYYY&dst=0|1&wday=0..6&SAVECONF", numbers without
// leading zeros, the weekday counted from Sunday (0), the summer-time flag of IsSummerTime.
QString SetTimeCommand(const QDateTime &local);
// The German day name of a /params.json weekday code ("Su", "Mo", ..., "Sa", and "So"
// for Sunday as well); empty for an unknown code.
QString WeekdayName(const QString &code);
// The text the gateway sends while its clock is not set.
inline QString UnsetClockText() { return QStringLiteral("--:--:--"); }
// The gateway's "H:MM:SS" time; an invalid time when the text is none.
QTime ParseGatewayTime(const QString &text);
// The /weather.json temperature as shown: "." becomes "," and "°C" follows.
QString WeatherTemperatureText(const QString &temperature);

// ---- register tool

// "433," or "868," as the requests carry the band.
QString RegisterBand(bool band868);
// Hexadecimal value (at most two digits) to its bits, most significant first, a blank
// after the fourth: "3F" gives "0011 1111". An empty value counts as 0.
QString HexToBits(const QString &hex);
// Bits ("1000 0001", blanks ignored) to two upper-case hexadecimal digits: "81".
QString BitsToHex(const QString &bits);
// The register value in a read answer: the text after "0x" up to the first blank (or the
// end); empty when the answer holds no "0x".
QString RegisterValueFromAnswer(const QString &answer);

// Request paths (with query) of the register tool; band is "433," or "868,".
QString RegisterReadPath(const QString &band, const QString &reg);
QString RegisterWritePath(const QString &band, const QString &reg, const QString &value);
// Register 1 set to an operating mode: "4" (stand-by), "c" (transmit), "10" (receive).
QString RegisterModePath(const QString &band, const QString &mode);
// "/control?f0=" + fields[0] + "&f1=" ... "&f10=" + fields[10] + "&fr=" + fields[11]
// (missing fields are empty).
QString FrameSendPath(const QStringList &fields);
// "cmd=typ,rfh,dta," + the twelve fields separated by ",".
QString HomematicFrameCommand(const QStringList &fields);

// The register tool's GET of "http://" + the target's host with port + pathAndQuery:
// no authentication, 5000 ms read time-out. Logged like the other helpers.
HttpAnswer RegisterToolGet(const GatewayTarget &target, const QString &pathAndQuery);

} // namespace Link
