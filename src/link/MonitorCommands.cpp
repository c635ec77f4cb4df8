/*
 * Stateless helpers turn settings into gateway command text, a reply value into a bounded
 * threshold, and level-bar events into the next level.
 */
#include "link/MonitorCommands.h"

#include <QtGlobal>

QString Link::ReceiverThresholdCommand(bool insta, int threshold433, int threshold868)
{
    return QStringLiteral("43342=") + QString::number(insta ? 1 : 0) + QStringLiteral("&rfth433=")
        + QString::number(threshold433) + QStringLiteral("&rfth868=") + QString::number(threshold868);
}

QString Link::ReceiverCloseCommand(bool insta)
{
    return QStringLiteral("43342=") + QString::number(insta ? 1 : 0) + QStringLiteral("&SAVECONF&ledonrf=0");
}

std::optional<int> Link::ThresholdFromReply(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int v = text->trimmed().toInt(&ok);
    // Text such as "abc" or an empty value ends here, so it is not mistaken for a threshold of 0.
    if (!ok)
        return std::nullopt;
    // "40" becomes 24 and "-50" becomes -36.
    return qBound(ReceiverSettings::MinThreshold, v, ReceiverSettings::MaxThreshold);
}

int Link::IrLevelAfterKey(int level)
{
    // Level 20 ends at 25, not 30.
    return qMin(IrCheck::MaxLevel, level + IrCheck::KeyRise);
}

int Link::IrLevelAfterDecay(int level)
{
    return qMax(0, level - IrCheck::DecayStep);
}

QString Link::IrCheckKey(const QString &valueAfterPrefix)
{
    return valueAfterPrefix.left(3);
}
