#pragma once
// Windows-1252, the single-byte code page of configuration files, the scene
// program and the gateway's command language. Conversion happens at the edges.
#include <QByteArray>
#include <QString>

namespace Cp1252 {
QString toUnicode(const QByteArray &bytes);
QString toUnicode(const char *data, qsizetype size);
// Characters outside the code page become '?'.
QByteArray fromUnicode(const QString &text);
// The same into a buffer of at least `size` bytes (one byte per character).
void fromUnicode(const QChar *text, qsizetype size, char *out);
QChar charFor(unsigned char byte);
}
