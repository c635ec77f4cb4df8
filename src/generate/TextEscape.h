#pragma once
// The character escapes of the generated files share one loop; each escape is its table.
#include <QByteArray>
#include <QLatin1String>
#include <QString>

#include <span>

struct CharEscape
{
    char16_t ch;
    QLatin1String text;
};

namespace Generate {
// Every character found in the table replaced by its text, in one pass (a replacement is
// never escaped again).
QString EscapeChars(const QString &text, std::span<const CharEscape> table);
// The text's Windows-1252 bytes appended to out (for files built as bytes as they go).
void AppendCp1252(QByteArray &out, QStringView text);
} // namespace Generate
