#pragma once
// Percent-encoding of texts for the gateway's form bodies and the URLs of IP actuators.
#include <QString>

// The text as UTF-8; every byte outside the unreserved set (A-Z a-z 0-9 - . _ ~) becomes
// "%" and two upper-case hexadecimal digits. "a b&ü" gives "a%20b%26%C3%BC".
QString PercentEncode(const QString &text);

// Everything up to and including the first "?" is kept; after it every run between the
// separators "=" and "&" is percent-encoded, the separators are kept. Without "?" the URL
// is returned unchanged.
QString EncodeUrlQuery(const QString &url);

// EncodeUrlQuery applied from the first character (no "?" part).
QString EncodeQueryPairs(const QString &text);
