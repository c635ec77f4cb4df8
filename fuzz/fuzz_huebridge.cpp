// Fuzz target: what a Hue bridge or a Sonos player answers — the description XML, the
// authorisation answer and the lights/scenes/groups JSON merged into the registry. The
// first byte chooses the reader. Any input ends in a result; imported actuators land in the
// zone with indices that no other node has.
#include "actuators/HueSonos.h"
#include "model/ActuatorOps.h"

#include <QByteArray>
#include <QSet>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int which = data[0] % 6;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString text = QString::fromUtf8(body);
    switch (which) {
    case 0:
        (void)Actuators::BridgeNameFromDescription(text, QStringLiteral("127.0.0.5"));
        (void)Actuators::PlayerNameFromDescription(text);
        return 0;
    case 1:
        (void)Actuators::ParseAuthorisationAnswer(body);
        (void)Actuators::JsonObjectKeysInOrder(body);
        return 0;
    default:
        break;
    }
    ActuatorNode root;
    ActuatorNode *zone = root.appendChild(Model::NewZoneNode(1, QStringLiteral("Hue")));
    HueImport out;
    const QString bridge = QStringLiteral("127.0.0.5");
    const QString user = QStringLiteral("fuzzuser");
    if (which == 2)
        Actuators::MergeHueLights(root, *zone, body, bridge, user, out);
    else if (which == 3)
        Actuators::MergeHueScenes(root, *zone, body, bridge, user, out);
    else if (which == 4)
        Actuators::MergeHueGroups(root, *zone, body, bridge, user, out);
    else {
        Actuators::MergeHueLights(root, *zone, body, bridge, user, out);
        Actuators::MergeHueGroups(root, *zone, body, bridge, user, out);
    }
    QSet<qint32> indices;
    root.forEachDescendant([&](const ActuatorNode &n) {
        if (indices.contains(n.data.Index))
            __builtin_trap();
        indices.insert(n.data.Index);
        return true;
    });
    for (const ActuatorNode *n : out.added)
        if (n->parent() != zone)
            __builtin_trap();
    return 0;
}
