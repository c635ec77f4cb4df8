#pragma once
// The node records as tree-stream user data: the scene record and the actuator
// record in the layout the program writes (version 91), and the reading rules of
// every older layout.
#include <QtGlobal>

#include <functional>

#include "model/ByteReader.h"
#include "model/Tree.h"

struct RecordReadContext
{
    int version = 91;
    // An older-program (".cbl") file in today's format.
    bool corbel = false;
    // Sensor channels that files before version 87 take from the settings; asked for
    // only when such a file is read. The argument is 1 or 2.
    std::function<int(int)> oregonChannel;
    // Legacy actuator records: the configuration's FS20 house code derives DeviceId.
    qint32 fs20HouseCode = 0;
};

namespace Model {
// Version 91 layout.
void WriteSceneRecord(ByteWriter &w, const TTreeData &d);
void WriteActuatorRecord(ByteWriter &w, const TTreeDataAktor &a);

// Files of version 30 and later (and ".cbl" files in that format). A text running
// past the end leaves r failed; other missing values read as zero.
void ReadSceneRecord(ByteReader &r, TTreeData &d, const RecordReadContext &ctx);
void ReadActuatorRecord(ByteReader &r, TTreeDataAktor &a, const RecordReadContext &ctx);
// What the reader does after each scene node: check boxes of the trigger kinds that
// mirror active, hideWeb only for manual scenes, the default row height.
void FinishLoadedSceneNode(SceneNode &node);
} // namespace Model

// The older program's layouts. `version` is the file's version as known while the node
// is read (0 before it is known).
struct LegacySceneRef
{
    quint8 protocol = 0;
    quint8 address = 0;
    quint8 subAddress = 0;
};
namespace Model {
void ReadLegacySceneRecord(ByteReader &r, TTreeData &d, int version, qint32 &fs20HouseCode,
                           LegacySceneRef &ref);
void ReadLegacyActuatorRecord(ByteReader &r, TTreeDataAktor &a, bool fileHasHeader,
                              qint32 fs20HouseCode);
} // namespace Model
