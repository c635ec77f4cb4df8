#include "generate/CodesInc.h"

#include "base/Cp1252.h"
#include "generate/ScenesInc.h"
#include "model/Configuration.h"

namespace {

struct SenderTypeRow
{
    qint32 type;
    const char *word;  // codes.inc
    bool sceneTrigger; // the scene program's trigger line names the type ("scn," + word + ",")
};

// The scene program has no trigger prefix for IKEA (6), SIRO (23) and the Olympia Protect
// remote (27); the gateway still listens for their codes.
const SenderTypeRow kSenderTypes[] = {
    {3,  "rffs", true},
    {4,  "rfit", true},
    {6,  "rfik", false},
    {15, "rfin", true},
    {16, "rffa", true},
    {18, "rfro", true},
    {21, "rfne", true},
    {22, "rfol", true},
    {23, "rfsi", false},
    {24, "rfso", true},
    {25, "rfhm", true},
    {26, "rfke", true},
    {27, "rfol", false},
    {30, "rfgr", true},
};

const SenderTypeRow *senderTypeRow(qint32 senderType)
{
    for (const SenderTypeRow &r : kSenderTypes)
        if (r.type == senderType)
            return &r;
    return nullptr;
}

} // namespace

QString Generate::SenderTypeWord(qint32 senderType)
{
    const SenderTypeRow *r = senderTypeRow(senderType);
    return r ? QString(QLatin1String(r->word)) : QString();
}

QString Generate::SenderTriggerPrefix(qint32 senderType)
{
    const SenderTypeRow *r = senderTypeRow(senderType);
    return r && r->sceneTrigger ? QStringLiteral("scn,") + QLatin1String(r->word) + QLatin1Char(',') : QString();
}

QByteArray Generate::GenerateCodesInc(const Configuration &cfg)
{
    QString out;
    for (const auto &trigger : cfg.scenes.children()) {
        const TTreeData &t = trigger->data;
        if (!t.active || t.kind != nkSenderTrigger)
            continue;
        out += Generate::SenderTypeWord(t.senderType) + QLatin1Char(',') + Generate::MinimalHex(t.senderCode) + QStringLiteral("\r\n");
    }
    return Cp1252::fromUnicode(out);
}
