/*
 * Builds the table by walking the top-level scenes and writing a caption and a code for each
 * manual one. A code is a string of durations: appendBits writes one per bit and returns its count
 * of ones for the parity.
 */
#include "link/ProntoTable.h"

#include "base/Translate.h"
#include "model/Configuration.h"

namespace {
const QLatin1String kOne(" 005F");
const QLatin1String kZero(" 0013");

int appendBits(QString &out, quint8 byte)
{
    int ones = 0;
    for (int bit = 7; bit >= 0; --bit) {
        const bool set = (byte >> bit) & 1;
        out += set ? kOne : kZero;
        ones += set ? 1 : 0;
    }
    return ones;
}
} // namespace

QString Link::ProntoSceneCode(int sceneNumber)
{
    // Here 000A announces 10 pairs, or 20 durations: 2 lead values, 16 bits, parity and pause.
    // Changing the bit count means changing this word.
    QString out = QStringLiteral("0000 006D 0000 000A 005F 005F");
    int ones = appendBits(out, 0x10);
    // The cast keeps the low 8 bits, so 256 would be sent as 0.
    ones += appendBits(out, quint8(sceneNumber));
    // Scene 5 has two ones and 0x10 has one; the sum 3 is odd, so a one is added and the total
    // becomes even.
    out += (ones % 2) ? kOne : kZero;
    out += QLatin1String(" 076C");
    return out;
}

QString Link::ProntoSceneCaption(const TTreeData &scene)
{
    if (scene.text.isEmpty())
        return Translate(QStringLiteral("Taste")) + QLatin1Char(' ') + QString::number(scene.sceneNumber) + QLatin1Char(':');
    return scene.text + QLatin1Char(':');
}

QString Link::ProntoTableText(const Configuration &cfg)
{
    QString out;
    for (const auto &node : cfg.scenes.children()) {
        // Only manual scenes have a number a remote control can start.
        if (node->data.kind != nkManual)
            continue;
        out += Link::ProntoSceneCaption(node->data) + QLatin1Char('\n');
        out += Link::ProntoSceneCode(node->data.sceneNumber) + QLatin1Char('\n');
        out += QLatin1Char('\n');
    }
    return out;
}
