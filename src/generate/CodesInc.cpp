#include "generate/CodesInc.h"

#include "base/Cp1252.h"
#include "generate/ScenesInc.h"
#include "model/Configuration.h"

QString SenderTypeWord(qint32 senderType)
{
    switch (senderType) {
    case 3: return QStringLiteral("rffs");
    case 4: return QStringLiteral("rfit");
    case 6: return QStringLiteral("rfik");
    case 15: return QStringLiteral("rfin");
    case 16: return QStringLiteral("rffa");
    case 18: return QStringLiteral("rfro");
    case 21: return QStringLiteral("rfne");
    case 22: return QStringLiteral("rfol");
    case 23: return QStringLiteral("rfsi");
    case 24: return QStringLiteral("rfso");
    case 25: return QStringLiteral("rfhm");
    case 26: return QStringLiteral("rfke");
    case 27: return QStringLiteral("rfol");
    case 30: return QStringLiteral("rfgr");
    default: return {};
    }
}

QByteArray GenerateCodesInc(const Configuration &cfg)
{
    QString out;
    for (const auto &trigger : cfg.scenes.children()) {
        const TTreeData &t = trigger->data;
        if (!t.active || t.kind != nkSenderTrigger)
            continue;
        out += SenderTypeWord(t.senderType) + QLatin1Char(',') + MinimalHex(t.senderCode) + QStringLiteral("\r\n");
    }
    return Cp1252::fromUnicode(out);
}
