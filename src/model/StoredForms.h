#pragma once
// What a version-91 file written by another program stored where it differs from what
// this program writes for the configuration it loads from it: base-chunk values (row
// height, transient state bits, check boxes, the reserved word), captions, records
// that loading normalises, chunks the reader skips. The JSON form of a configuration
// carries them per node so that building the file again gives the same bytes; loading
// itself stays as it is.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include "model/Tree.h"
#include "model/TreeStream.h"

class Configuration;

// Record fields loading normalises, as the file held them: scenes `text` (untrimmed)
// and `hideWeb` (cleared on every node but a manual scene), actuators `Code1` (the IP
// camera's "http://", an IR code list as written) and `Background` (untrimmed).
struct StoredFields
{
    std::optional<QString> text;
    std::optional<bool> hideWeb;
    // A manual scene's number that loading gave another because a scene before it has it.
    std::optional<quint8> sceneNumber;
    std::optional<QString> Code1;
    std::optional<QString> Background;

    bool isEmpty() const { return !text && !hideWeb && !sceneNumber && !Code1 && !Background; }
};

struct StoredNodeForm
{
    bool hasBase = false;
    TreeStream::BaseForm base;
    // The record's fields as stored, where they explain the whole difference...
    StoredFields fields;
    // ...else the user chunk's body as stored (empty: the node had no user chunk).
    std::optional<QByteArray> record;
    // Whether the caption differs; then caption is its text (nullopt: no caption chunk).
    bool hasCaption = false;
    std::optional<QString> caption;
    // Chunks the reader skips (unknown types, a caption of odd length), header included.
    QList<QByteArray> chunks;

    bool isEmpty() const { return !hasBase && fields.isEmpty() && !record && !hasCaption && chunks.isEmpty(); }
};

struct StoredForms
{
    QHash<const SceneNode *, StoredNodeForm> scenes;
    QHash<const ActuatorNode *, StoredNodeForm> actuators;

    // The bytes before the trees and after them (markers to configName), where they
    // differ from what the program writes.
    std::optional<QByteArray> header;
    std::optional<QByteArray> tail;
    // The coordinates as stored, where loading changed their decimal comma (then no tail).
    std::optional<QString> longitude;
    std::optional<QString> latitude;
    // Bytes after the last field (the reader never looks at them).
    std::optional<QByteArray> trailing;

    bool isEmpty() const { return scenes.isEmpty() && actuators.isEmpty() && !header && !tail && !longitude && !latitude && !trailing; }
};

namespace Model {
// The forms of `bytes` (the file cfg was loaded from) where they differ from what saving
// cfg writes. Nothing for other versions and ".cbl" files, and nothing for a tree whose
// shape loading changed (repairs that move nodes).
StoredForms ReadStoredForms(const QByteArray &bytes, const QString &fileName, const Configuration &cfg);

// The node's record as it goes into the file: the stored record or stored fields while
// they still read as the node's record (nothing edited since), else the node's own.
// sceneNumbers: whether the stored scene numbers stand (StoredSceneNumbersStand).
void WriteStoredRecord(ByteWriter &out, const StoredNodeForm &form, const SceneNode &node, bool sceneNumbers);
void WriteStoredRecord(ByteWriter &out, const StoredNodeForm &form, const ActuatorNode &node, bool sceneNumbers = false);
// Whether loading the top-level scenes with their stored numbers renumbers them into
// the numbers they have now (then the stored ones are written, all of them).
bool StoredSceneNumbersStand(const Configuration &cfg, const StoredForms &forms);
// The base form that applies to a node: stored values stand only while the node's own
// values are what loading makes of them (an edited check box or height wins).
TreeStream::BaseForm EffectiveBaseForm(const StoredNodeForm &form, const SceneNode &node);
TreeStream::BaseForm EffectiveBaseForm(const StoredNodeForm &form, const ActuatorNode &node);

// The same for the bytes around the trees: they stand in while loading them gives the
// configuration's values (configName: the name the written file carries).
bool StoredHeaderStandsFor(const QByteArray &header, const Configuration &cfg);
bool StoredTailStandsFor(const QByteArray &tail, const Configuration &cfg, const QString &configName);

// The coordinate to write: the stored one while loading it gives the value.
QString StoredCoordinate(const std::optional<QString> &stored, const QString &value);

// A stored chunk is whole: an 8-byte header whose size counts the rest.
bool IsWholeChunk(const QByteArray &chunk);
} // namespace Model
