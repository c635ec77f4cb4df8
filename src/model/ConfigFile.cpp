/*
 * Turns the bytes of a configuration file into the scene and actuator trees with their settings,
 * and writes them back. A first peek at the version sends the stream down the legacy or the
 * current path; both read the scenes before the actuators, because the stream holds them in that
 * order, and run repairs at the end. Saving writes header, scene tree, actuator tree and the
 * settings after them, in the order in which the current path reads them. Where stored forms of a
 * loaded file are passed in, their raw pieces replace the freshly built ones as long as they still
 * match the configuration. File access is kept apart from parsing, so both directions also work on
 * bytes in memory.
 */
#include "model/ConfigFile.h"

#include "base/CheckedWrite.h"
#include "base/IniFile.h"
#include "base/Translate.h"
#include "model/ActuatorOps.h"
#include "model/ConfigFileRecords.h"
#include "model/Configuration.h"
#include "model/ModelTexts.h"
#include "model/SceneOps.h"
#include "model/StoredForms.h"
#include "model/TreeStream.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <utility>
#include <vector>

namespace {

// Serves a single load: it holds references to the caller's configuration, options and result, so
// all three must outlive it. Problems are noted in the result rather than thrown, and whatever was
// read up to then stays in the configuration.
class Loader
{
public:
    Loader(Configuration &cfg, const LoadOptions &opt, LoadResult &res) : m_cfg(cfg), m_opt(opt), m_res(res) {}

    void run(const QByteArray &bytes, const QString &fileName)
    {
        // The version is only peeked at here, because a header-less stream has no version to
        // consume at this point; the branch chosen reads from the first byte again.
        ByteReader r(bytes);
        m_res.ok = true;
        m_res.fileFound = true;
        m_res.corbel = fileName.endsWith(QLatin1String(".cbl"), Qt::CaseInsensitive);
        quint32 first = 0;
        r.peekUInt32(first); // an empty file reads as version 0: a legacy file without trees
        const qint32 version = qint32(first);
        m_cfg.clearTrees();
        // The first word is compared as a signed number, so a value with its top bit set turns
        // negative and takes the legacy branch.
        if (version == kHeaderlessMarker || version < 30)
            loadLegacy(r, version == kHeaderlessMarker);
        else
            loadCurrent(r);
        // The scene tree alone decides this: a file whose actuators could not be read still gives
        // its name to the configuration, while ok is already false.
        m_cfg.fileName = m_res.sceneTreeLoaded ? fileName : QString();
        m_cfg.clearChanged();
    }

private:
    // Can run more than once in a load, for example for both legacy trees; each time the hook is
    // called again unless the load is silent. It does not stop the load, so the caller decides
    // what is still read.
    void reportFormatError()
    {
        m_res.ok = false;
        m_res.message = Translate(QString::fromUtf8(kMsgBadFileFormat));
        if (!m_opt.silent && m_opt.onMessage)
            m_opt.onMessage(m_res.message);
    }

    // Looks a channel up when a record first asks for it and keeps the answer for the rest of the
    // load. A channel given in the options wins over the ini file, and a missing ini entry counts
    // as 0. Any value of which other than 1 shares the second slot.
    int oregonChannel(int which)
    {
        std::optional<int> &slot = which == 1 ? m_ch1 : m_ch2;
        if (!slot) {
            const std::optional<int> &given = which == 1 ? m_opt.oregonChannel1 : m_opt.oregonChannel2;
            if (given)
                slot = *given;
            else
                slot = IniFile::harbix().readInteger(QStringLiteral("Wifi"),
                                                     QStringLiteral("Oregon Scientific Channel %1").arg(which), 0);
        }
        return *slot;
    }

    void loadCurrent(ByteReader &r)
    {
        // Consumes the version that run() only peeked at; the four header fields follow directly.
        const int v = r.int32();
        const bool corbel = m_res.corbel;
        m_res.version = v;
        m_cfg.version = v;
        m_cfg.fs20HouseCode = r.int32();
        m_cfg.shortPressScene = r.int32();
        m_cfg.longPressScene = r.int32();
        m_cfg.reservedFlag = r.bool8();

        // The hooks below hold this context by reference, so it has to live until both trees are
        // read.
        RecordReadContext ctx;
        ctx.version = v;
        ctx.corbel = corbel;
        ctx.oregonChannel = [this](int which) { return oregonChannel(which); };

        TreeStream::ReadHooks<TTreeData> sceneHooks;
        sceneHooks.readUser = [&ctx](SceneNode &n, ByteReader &u) { Model::ReadSceneRecord(u, n.data, ctx); };
        sceneHooks.finishNode = [](SceneNode &n) { Model::FinishLoadedSceneNode(n); };
        // After a failed scene tree the stream position means nothing, so neither actuators nor
        // settings are tried; the repairs still run on what was read.
        if (!TreeStream::readTree(r, m_cfg.scenes, sceneHooks)) {
            reportFormatError();
            finishCurrent(v);
            return;
        }
        m_res.sceneTreeLoaded = true;

        bool readable = true;
        // A stream that ends here holds no actuators: registryLoaded is left alone and no error is
        // reported at this point.
        if (!r.atEnd()) {
            // Set only now, so scene records are read with the context's initial house code and
            // actuator records with the one from the header.
            ctx.fs20HouseCode = m_cfg.fs20HouseCode;
            TreeStream::ReadHooks<TTreeDataAktor> actHooks;
            actHooks.readUser = [&ctx](ActuatorNode &n, ByteReader &u) { Model::ReadActuatorRecord(u, n.data, ctx); };
            actHooks.finishNode = [](ActuatorNode &n) { n.state.height = kDefaultNodeHeight; };
            if (TreeStream::readTree(r, m_cfg.actuators, actHooks)) {
                m_res.registryLoaded = true;
            } else {
                reportFormatError();
                readable = false;
            }
        }
        // For .cbl files reading ends with the trees, and anything behind them is ignored.
        if (readable && !corbel) {
            readSections(r, v);
            // One check covers every early return in readSections() as well as the numbers and
            // flags it reads without a check of their own.
            if (r.failed())
                reportFormatError();
        }
        // Comes before finishCurrent(), so the partners are paired by the scene numbers the file
        // holds, ahead of any renumbering of duplicates.
        if (v == 90 && !corbel)
            pairGroupLockedScenes();
        finishCurrent(v);
    }

    // The sections after the two trees, as far as version v holds them.
    void readSections(ByteReader &r, int v)
    {
        // Each threshold is the version from which a section exists. The sections carry no tags or
        // lengths, so a wrong threshold would shift everything read after it.
        if (v >= 60) {
            // Versions 60 to 75 hold 16 markers, 76 to 79 hold 32, and later ones kMarkerCount.
            // Markers beyond that number keep what the configuration already had.
            const int named = v < 76 ? 16 : v < 80 ? 32 : kMarkerCount;
            for (int i = 0; i < named; ++i) {
                MarkerInfo &m = m_cfg.markers[size_t(i)];
                const QString name = r.text();
                // The name goes through a local so that a stream cut off here does not overwrite
                // the marker's present name.
                if (r.failed())
                    return;
                m.markerName = name;
                if (v >= 80) {
                    m.markerOnColor = r.int32();
                    m.markerOffColor = r.int32();
                    m.markerTouchToggle = r.bool8();
                    // Version 80 itself has the colours and the toggle but not this flag; reading
                    // it there would eat the first byte of the next name.
                    if (v > 80)
                        m.markerHidden = r.bool8();
                }
            }
            // The values are dropped, but their 32 bytes must be consumed or the longitude would
            // start too early.
            if (v >= 76 && v < 80)
                for (int i = 0; i < 32; ++i)
                    r.bool8(); // flags of those versions, no longer used
            m_res.markersRead = true;
        }
        // Both texts are read before either is assigned, so a cut-off file cannot leave a new
        // longitude beside an old latitude.
        if (v >= 64) {
            QString lon = r.text();
            if (r.failed())
                return;
            QString lat = r.text();
            if (r.failed())
                return;
            // Files may hold a decimal comma: "7,5" becomes "7.5". Only the first comma is
            // replaced.
            const auto dot = [](QString s) {
                const qsizetype i = s.indexOf(QLatin1Char(','));
                if (i >= 0)
                    s[i] = QLatin1Char('.');
                return s;
            };
            m_cfg.longitude = dot(lon);
            m_cfg.latitude = dot(lat);
            m_res.coordinatesRead = true;
        }
        if (v > 77)
            m_cfg.powerLossScene = r.int32();
        if (v >= 80)
            m_cfg.hideUnnamedMarkers = r.bool8();
        if (v > 85) {
            const QString name = r.text();
            if (r.failed())
                return;
            m_cfg.configName = name;
        }
    }

    // Files of version 90 marked grouped pairs only by groupLock on neighbours.
    void pairGroupLockedScenes()
    {
        // Walks the top level in steps of two from each locked scene. With locks on, off, on, on,
        // the first scene stays unpaired, the second is skipped, and the third and fourth become
        // partners.
        const int n = m_cfg.scenes.childCount();
        for (int i = 0; i < n; ++i) {
            SceneNode *a = m_cfg.scenes.child(i);
            if (!a->data.groupLock)
                continue;
            // For a locked scene at the very end there is no next child, which the null test below
            // catches.
            SceneNode *b = m_cfg.scenes.child(i + 1);
            if (b && b->data.groupLock) {
                a->data.groupPartner = b->data.sceneNumber;
                b->data.groupPartner = a->data.sceneNumber;
            }
            ++i; // the neighbour is never the first of another pair
        }
    }

    // Shared end of the current path, also reached when the scene tree could not be read.
    // Renumbering works on the whole configuration and therefore waits until all reading is done.
    void finishCurrent(int v)
    {
        Model::RunActuatorPostLoadRepairs(m_cfg.actuators, v);
        Model::RenumberDuplicateManualScenes(m_cfg);
    }

    // Reads files with a version below 30 and those without a header. Their actions refer to
    // actuators by protocol and address, and the actuators come after the scenes, so the
    // references are collected first and resolved once both trees are in.
    void loadLegacy(ByteReader &r, bool headerless)
    {
        m_res.legacy = true;
        int version = 0;
        if (!headerless) {
            version = r.int32();
            m_cfg.fs20HouseCode = r.int32();
            m_cfg.shortPressScene = r.int32();
            m_cfg.longPressScene = r.int32();
            m_cfg.reservedFlag = r.bool8();
        }
        // Header-less files: the tree stream starts at 0 and the first top-level node
        // carries the version; its children come before it in the stream.
        m_res.version = version;
        m_cfg.version = version;

        std::vector<std::pair<SceneNode *, LegacySceneRef>> refs;
        TreeStream::ReadHooks<TTreeData> sceneHooks;
        sceneHooks.readUser = [&](SceneNode &n, ByteReader &u) {
            // True for the first top-level node, whose record begins with the version. Records
            // read earlier, those of its children, are therefore read with version 0, and all
            // later ones with the version found here.
            if (headerless && n.parent() == &m_cfg.scenes && m_cfg.scenes.childCount() == 1) {
                version = u.int32();
                m_res.version = version;
                m_cfg.version = version;
            }
            LegacySceneRef ref;
            Model::ReadLegacySceneRecord(u, n.data, version, m_cfg.fs20HouseCode, ref);
            // Every scene node is noted, whatever its kind; the resolving loop below picks out the
            // actuator commands.
            refs.emplace_back(&n, ref);
        };
        sceneHooks.finishNode = [](SceneNode &n) {
            const quint8 k = n.data.kind;
            // These kinds show a check box that mirrors the active flag, which the tree state has
            // to be given separately.
            if (k == nkManual || k == nkTimeTrigger || k == nkTemperatureTrigger) {
                n.state.checkType = ctCheckBox;
                n.state.checkState = n.data.active ? csChecked : csUnchecked;
            }
        };
        bool readable = TreeStream::readTree(r, m_cfg.scenes, sceneHooks);
        if (readable) {
            m_res.sceneTreeLoaded = true;
        } else {
            reportFormatError();
        }
        if (readable && !r.atEnd()) {
            const qint32 house = m_cfg.fs20HouseCode;
            TreeStream::ReadHooks<TTreeDataAktor> actHooks;
            actHooks.readUser = [headerless, house](ActuatorNode &n, ByteReader &u) {
                Model::ReadLegacyActuatorRecord(u, n.data, !headerless, house);
            };
            if (TreeStream::readTree(r, m_cfg.actuators, actHooks))
                m_res.registryLoaded = true;
            else
                reportFormatError();
        }
        // Must run before the references are resolved, because the loop below copies Index into
        // the actions; renumbering afterwards would leave them pointing at old numbers.
        Model::RenumberTopLevelActuators(m_cfg.actuators);
        // Actions named their actuator by make and address; now by Index.
        for (auto &entry : refs) {
            SceneNode *node = entry.first;
            const LegacySceneRef ref = entry.second;
            if (node->data.kind != nkActuatorCommand)
                continue;
            const ActuatorNode *found = nullptr;
            // The first actuator in tree order that agrees in protocol, address and sub-address
            // wins, and returning false ends the walk there. Without a match the target stays as
            // the record reader left it.
            m_cfg.actuators.forEachDescendant([&](const ActuatorNode &a) {
                if (a.data.Protocol == ref.protocol && a.data.Address == ref.address
                    && a.data.SubAddress == ref.subAddress) {
                    found = &a;
                    return false;
                }
                return true;
            });
            if (found)
                node->data.target = found->data.Index;
        }
        // Follows the matching, which compares protocol and addresses as they were read from the
        // file.
        Model::RepairTopLevelActuators(m_cfg.actuators);
    }

    Configuration &m_cfg;
    const LoadOptions &m_opt;
    LoadResult &m_res;
    // Empty until a record first asks for the channel, so a load that needs neither does not
    // consult the ini file for them.
    std::optional<int> m_ch1, m_ch2;
};

} // namespace

// Makes no file access and no backup. The name serves to recognise a .cbl file and to become the
// configuration's file name.
LoadResult Model::LoadConfigurationFromBytes(const QByteArray &bytes, Configuration &cfg, const LoadOptions &options,
                                      const QString &fileName)
{
    LoadResult res;
    Loader(cfg, options, res).run(bytes, fileName);
    return res;
}

// Returns false when the content exceeds kMaxConfigFileSize or a read fails; out may then hold a
// part of the content and is not to be used.
bool Model::ReadFileBounded(QIODevice &in, QByteArray &out)
{
    out.clear();
    const qint64 size = in.size();
    if (size > kMaxConfigFileSize)
        return false;
    if (!in.isSequential() && size > 0) {
        // A file of known size: one buffer, one read (no growing copies).
        out.resize(qsizetype(size));
        qint64 got = 0;
        // A single read may deliver less than asked for, so it repeats until the size announced at
        // the start is reached.
        while (got < size) {
            const qint64 n = in.read(out.data() + got, size - got);
            if (n < 0)
                return false;
            if (n == 0)
                break; // the file shrank while being read
            got += n;
        }
        // Cuts off the unfilled end of the buffer if the file turned out shorter than announced.
        out.resize(qsizetype(got));
        // A file that grew meanwhile is read on below, still bounded.
        if (in.atEnd())
            return true;
    }
    // Reads in steps of 1 MiB (1 << 20 bytes). This serves sequential devices, files that report
    // size 0 and the rest of a file that grew; whatever out already holds is kept and extended.
    constexpr qint64 kStep = 1 << 20;
    QByteArray buf;
    buf.resize(qsizetype(kStep));
    for (;;) {
        const qint64 n = in.read(buf.data(), kStep);
        // Zero means the end. A sequential device may answer -1 once it has no more data, so a
        // negative result counts as success only at the end.
        if (n <= 0)
            return n == 0 || in.atEnd();
        // Tested before appending, so out never grows past the limit, while content of exactly
        // that size is accepted.
        if (out.size() + n > kMaxConfigFileSize)
            return false;
        out.append(buf.constData(), qsizetype(n));
    }
}

QString Model::ConfigurationBackupPath(const QString &path, int version)
{
    // Drops the last four characters, whatever they are: "home.hbc" with version 30 gives
    // "home_Backup(30).hbc", and "home.cbl" gives the same name.
    return path.left(path.size() - 4) + QStringLiteral("_Backup(%1).hbc").arg(version);
}

LoadResult LoadConfiguration(const QString &path, Configuration &cfg, const LoadOptions &options)
{
    LoadResult res;
    QFile f(path);
    // Here the message is only put into the result and the hook is not called. The configuration
    // is left untouched, as it also is when the file is too large.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        res.message = Translate(QString::fromUtf8(kMsgFileMissing));
        return res;
    }
    QByteArray bytes;
    if (!Model::ReadFileBounded(f, bytes)) {
        // Far beyond any configuration (or an endless device): not read on.
        res.fileFound = true;
        res.message = Translate(QString::fromUtf8(kMsgBadFileFormat));
        if (!options.silent && options.onMessage)
            options.onMessage(res.message);
        return res;
    }
    f.close();
    QString backup;
    // Four bytes are the least that can hold a version. The copy is made before parsing, for
    // versions 1 to 90 only.
    if (options.makeBackup && bytes.size() >= 4) {
        ByteReader r(bytes);
        const qint32 v = r.int32();
        if (v >= 1 && v <= 90) {
            backup = Model::ConfigurationBackupPath(path, v);
            // QFile::copy does not overwrite, so an earlier backup of the same version has to go
            // first.
            QFile::remove(backup);
            if (!QFile::copy(path, backup))
                backup.clear(); // a failed backup is no reason not to open the file
        }
    }
    Loader(cfg, options, res).run(bytes, path);
    res.backupPath = backup;
    return res;
}

LoadResult LoadConfiguration(const QString &path, Configuration &cfg, const MessageHook &onMessage)
{
    LoadOptions o;
    o.onMessage = onMessage;
    return LoadConfiguration(path, cfg, o);
}

namespace {

// The scene tree's caption chunks. An action's caption depends only on its actuator and
// on whether it has a marker condition, so a few thousand texts recur over the whole
// tree: each is built once and kept as ready chunk bytes in one compact buffer. Looking
// the actuator up again for every action reached all over the registry's memory and
// made saving grow faster than the file.
class SceneCaptionWriter
{
public:
    // Builds the index map once and decides how captions are looked up: in the flat table if no
    // index is negative and the highest is not far above the number of actuators, otherwise in the
    // hash. With 100 actuators the highest index must stay below 4 * 100 + 4096 = 4496.
    explicit SceneCaptionWriter(const Configuration &cfg) : m_cfg(cfg), m_byIndex(Model::ActuatorsByIndex(cfg.actuators))
    {
        // Indices are small numbers given out one by one: a flat table of spans, two
        // per index, keeps the lookups in a few cache lines instead of a hash's nodes.
        qint32 maxIndex = -1;
        bool dense = true;
        for (auto it = m_byIndex.cbegin(); it != m_byIndex.cend(); ++it) {
            dense = dense && it.key() >= 0;
            maxIndex = std::max(maxIndex, it.key());
        }
        if (dense && maxIndex >= 0 && qint64(maxIndex) < 4 * qint64(m_byIndex.size()) + 4096)
            m_table.assign(2 * (size_t(maxIndex) + 1), Span{-1, 0});
        // The captions of actions without a marker condition, built in registry order:
        // one walk through the registry instead of jumps to wherever an action points.
        SceneNode root;
        // A scratch action that is given each actuator's index in turn; calling chunk() is enough
        // to store the caption, so the result is ignored.
        SceneNode *probe = root.appendChild(std::make_unique<SceneNode>());
        probe->data.kind = nkActuatorCommand;
        if (m_table.empty())
            m_chunks.reserve(m_byIndex.size());
        cfg.actuators.forEachDescendant([&](const ActuatorNode &a) {
            probe->data.target = a.data.Index;
            chunk(*probe);
            return true;
        });
    }

    void write(const SceneNode &n, ByteWriter &out)
    {
        if (n.data.kind != nkActuatorCommand) {
            TreeStream::writeCaptionChunk(out, Model::SceneColumnText(m_cfg, n, 0, &m_byIndex));
            return;
        }
        const Span s = chunk(n);
        // Spans are offsets rather than pointers because the arena may move its memory as it
        // grows; the address is taken only after chunk() has returned.
        out.raw(m_arena.constData() + s.at, s.size);
    }

private:
    struct Span
    {
        qsizetype at = 0;
        qsizetype size = 0;
    };

    // The caption chunk of an action, built on first use.
    Span chunk(const SceneNode &n)
    {
        // The lowest bit holds the marker condition: target 5 gives key 10 without one and 11 with
        // one. A target of -1 becomes 4294967295 as unsigned and so key 8589934590, which lies
        // beyond the table and goes to the hash.
        const quint64 key = (quint64(quint32(n.data.target)) << 1) | (n.data.hasMarkerCondition() ? 1u : 0u);
        if (key < m_table.size()) {
            Span &slot = m_table[size_t(key)];
            if (slot.at < 0) {
                // The position must be noted before writing; the chunk's size is what the arena
                // has grown by since.
                const qsizetype at = m_arena.pos();
                TreeStream::writeCaptionChunk(m_arena, Model::SceneColumnText(m_cfg, n, 0, &m_byIndex));
                slot = Span{at, m_arena.pos() - at};
            }
            return slot;
        }
        // An action naming no actuator, or indices too scattered for the table.
        auto it = m_chunks.constFind(key);
        if (it == m_chunks.cend()) {
            const qsizetype at = m_arena.pos();
            TreeStream::writeCaptionChunk(m_arena, Model::SceneColumnText(m_cfg, n, 0, &m_byIndex));
            it = m_chunks.insert(key, Span{at, m_arena.pos() - at});
        }
        return *it;
    }

    // The configuration must not change while this writer is in use, since captions already built
    // are not built again.
    const Configuration &m_cfg;
    const ActuatorIndexMap m_byIndex;
    std::vector<Span> m_table; // by key while the indices are dense; at -1: not built yet
    QHash<quint64, Span> m_chunks;
    ByteWriter m_arena;
};

} // namespace

namespace {

// Writes the stored forms of the nodes that have one in place of what the hooks write.
template<class D>
class StoredFormWriter
{
public:
    using Node = TreeNode<D>;
    using Forms = QHash<const Node *, StoredNodeForm>;

    // Takes over the hooks in place. The new hooks capture this object, so it must stay at its
    // address until the tree is written, and the default hooks have to be set before it is
    // constructed because it saves them here.
    StoredFormWriter(const Forms &forms, TreeStream::WriteHooks<D> &hooks, bool sceneNumbers = false)
        : m_forms(forms), m_sceneNumbers(sceneNumbers)
    {
        if (m_forms.isEmpty())
            return;
        m_defaultUser = hooks.writeUser;
        m_defaultCaption = hooks.writeCaption;
        // A default given as plain caption text is wrapped into a chunk writer, so that the hook
        // below has one kind of default to fall back on.
        if (!m_defaultCaption && hooks.caption)
            m_defaultCaption = [c = hooks.caption](const Node &n, ByteWriter &out) {
                TreeStream::writeCaptionChunk(out, c(n));
            };
        hooks.writeUser = [this](const Node &n, ByteWriter &out) {
            if (const StoredNodeForm *f = find(n))
                Model::WriteStoredRecord(out, *f, n, m_sceneNumbers);
            else
                m_defaultUser(n, out);
        };
        hooks.writeCaption = [this](const Node &n, ByteWriter &out) {
            const StoredNodeForm *f = find(n);
            // Three outcomes: without stored caption information the default writes the caption, a
            // stored caption is written as it was, and a node known to have had none gets no
            // chunk.
            if (!f || !f->hasCaption) {
                if (m_defaultCaption)
                    m_defaultCaption(n, out);
            } else if (f->caption) {
                // Even an empty stored caption is a chunk of its own.
                out.uint32(TreeStream::CaptionChunk);
                // The length counts bytes, two per UTF-16 unit: "Lamp" is announced as 8.
                out.uint32(quint32(f->caption->size() * 2));
                out.utf16le(*f->caption);
            }
        };
        // The text hook lives on inside m_defaultCaption; clearing it leaves writeCaption as the
        // one source of captions.
        hooks.caption = nullptr;
        hooks.baseForm = [this](const Node &n) -> const TreeStream::BaseForm * {
            const StoredNodeForm *f = find(n);
            if (!f || !f->hasBase)
                return nullptr;
            m_base = Model::EffectiveBaseForm(*f, n); // used before the next node is asked for
            return &m_base;
        };
        hooks.writeTrailer = [this](const Node &n, ByteWriter &out) {
            // Chunks kept from the loaded node are copied byte for byte, in their stored order.
            if (const StoredNodeForm *f = find(n))
                for (const QByteArray &c : f->chunks)
                    out.raw(c);
        };
    }

private:
    const StoredNodeForm *find(const Node &n) const
    {
        // Forms are keyed by node address, so they match the very nodes they were recorded for and
        // not copies of them. The returned pointer leads into the map, which must not change
        // during writing.
        const auto it = m_forms.constFind(&n);
        return it == m_forms.cend() ? nullptr : &*it;
    }

    const Forms &m_forms;
    const bool m_sceneNumbers;
    std::function<void(const Node &, ByteWriter &)> m_defaultUser;
    std::function<void(const Node &, ByteWriter &)> m_defaultCaption;
    TreeStream::BaseForm m_base;
};

// Shared by both ways of saving: without forms everything is built from the configuration; with
// forms each stored piece is checked and used on its own, so an edit in one place does not discard
// the others.
QByteArray saveToBytes(const Configuration &cfg, const StoredForms *forms)
{
    ByteWriter w;
    // Room for the usual two levels of both trees (counted without walking every node;
    // anything deeper just grows the buffer).
    const auto twoLevels = [](const auto &root) {
        qsizetype n = 0;
        for (const auto &top : root.children())
            n += 1 + top->childCount();
        return n;
    };
    // A rough estimate that affects speed only. Ten scenes with five actions each count as 60
    // nodes and 12000 bytes, 20 flat actuators add 6000, and with the 4096 the buffer starts at
    // 22096.
    w.reserve(4096 + twoLevels(cfg.scenes) * 200 + twoLevels(cfg.actuators) * 300);
    if (forms && forms->header && Model::StoredHeaderStandsFor(*forms->header, cfg)) {
        w.raw(*forms->header);
    } else {
        w.int32(kCurrentFileVersion);
        w.int32(cfg.fs20HouseCode);
        w.int32(cfg.shortPressScene);
        w.int32(cfg.longPressScene);
        w.bool8(cfg.reservedFlag);
    }

    TreeStream::WriteHooks<TTreeData> sceneHooks;
    sceneHooks.writeUser = [](const SceneNode &n, ByteWriter &out) { Model::WriteSceneRecord(out, n.data); };
    SceneCaptionWriter captions(cfg);
    sceneHooks.writeCaption = [&captions](const SceneNode &n, ByteWriter &out) { captions.write(n, out); };
    std::optional<StoredFormWriter<TTreeData>> storedScenes;
    // Comes after the scene hooks are filled, since the wrapper keeps them as its defaults; the
    // optional lets it live on until writeTree() is done.
    if (forms)
        storedScenes.emplace(forms->scenes, sceneHooks, Model::StoredSceneNumbersStand(cfg, *forms));
    TreeStream::writeTree(w, cfg.scenes, sceneHooks);

    TreeStream::WriteHooks<TTreeDataAktor> actHooks;
    actHooks.writeUser = [](const ActuatorNode &n, ByteWriter &out) { Model::WriteActuatorRecord(out, n.data); };
    actHooks.caption = [&cfg](const ActuatorNode &n) { return Model::ActuatorColumnText(cfg, n, 0); };
    std::optional<StoredFormWriter<TTreeDataAktor>> storedActuators;
    if (forms)
        storedActuators.emplace(forms->actuators, actHooks);
    TreeStream::writeTree(w, cfg.actuators, actHooks);

    // Just the name without its folders: "/data/home.hbc" is stored as "home.hbc".
    const QString configName = QFileInfo(cfg.fileName).fileName();
    // A matching tail stands for everything behind the trees, so nothing more is written after it.
    if (forms && forms->tail && Model::StoredTailStandsFor(*forms->tail, cfg, configName)) {
        w.raw(*forms->tail);
        return w.bytes();
    }
    // The order and widths from here on must agree with what readSections() expects of the newest
    // version; there are no tags to tell the fields apart.
    for (const MarkerInfo &m : cfg.markers) {
        w.text(m.markerName);
        w.int32(m.markerOnColor);
        w.int32(m.markerOffColor);
        w.bool8(m.markerTouchToggle);
        w.bool8(m.markerHidden);
    }
    if (forms) {
        w.text(Model::StoredCoordinate(forms->longitude, cfg.longitude));
        w.text(Model::StoredCoordinate(forms->latitude, cfg.latitude));
    } else {
        w.text(cfg.longitude);
        w.text(cfg.latitude);
    }
    w.int32(cfg.powerLossScene);
    w.bool8(cfg.hideUnnamedMarkers);
    w.text(configName);
    // Bytes that followed the known sections are put back at the very end, where they do not shift
    // any field.
    if (forms && forms->trailing)
        w.raw(*forms->trailing);
    return w.bytes();
}

} // namespace

QByteArray Model::SaveConfigurationToBytes(const Configuration &cfg)
{
    return saveToBytes(cfg, nullptr);
}

QByteArray Model::SaveConfigurationToBytes(const Configuration &cfg, const StoredForms &forms)
{
    return saveToBytes(cfg, &forms);
}

bool Model::WriteFileSafely(const QString &path, const QByteArray &bytes, QString *error)
{
    return Base::WriteFileWhole(path, bytes, error); // every byte checked: a full disk is no success
}

// Writes to path, but the name stored inside the file comes from cfg.fileName. The configuration
// is updated only after the write succeeded, so configName then equals the name in the written
// bytes.
bool SaveConfiguration(const QString &path, Configuration &cfg, QString *error)
{
    if (!Model::WriteFileSafely(path, Model::SaveConfigurationToBytes(cfg), error))
        return false; // the changed flag stays set
    cfg.configName = QFileInfo(cfg.fileName).fileName();
    cfg.clearChanged();
    return true;
}

// Leaves the configuration as it is: the changed flag and configName stay, so unsaved changes
// still count as unsaved after a copy.
bool Model::SaveConfigurationCopy(const QString &path, const Configuration &cfg, QString *error)
{
    return Model::WriteFileSafely(path, Model::SaveConfigurationToBytes(cfg), error);
}
