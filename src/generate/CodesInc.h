#pragma once
// The sender code list (codes.inc): one line per active radio-sender trigger, the type word,
// "," and the code in hex. Windows-1252 text with CR LF line ends.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

class Configuration;

namespace Generate {
QByteArray GenerateCodesInc(const Configuration &cfg);

// "rffs", "rfit", ... for a sender type; empty for a type without a word.
QString SenderTypeWord(qint32 senderType);
// "scn,rffs,", ... that starts a sender trigger's line in the scene program; empty for a
// type the scene program does not name (the line then has no code either).
QString SenderTriggerPrefix(qint32 senderType);
} // namespace Generate
