#pragma once
// Device identities as the program shows and sends them.
#include <QString>

namespace Base {
// Upper-case hex with 2, 4, 6, 7, 8, 10, 12, 14 or 16 digits by magnitude ("0" for zero;
// negative values as 16 digits).
QString HexMinText(qint64 value);
} // namespace Base
