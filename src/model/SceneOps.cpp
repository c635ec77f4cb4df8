/*
 * Creates, finds, numbers, groups and deletes scene nodes, and reads or packs some fields of their
 * records. Scenes refer to each other by number: the button and power loss roles and the group
 * partner hold a scene number, with 0 for none, and lookups go over the top level of the scene
 * tree. Grouping, ungrouping and role changes report through MarkChanged, as does a deletion that
 * removed something. Node creation, renumbering and SetMarkerCondition do not call it.
 */
#include "model/SceneOps.h"

#include "model/Configuration.h"

#include <array>

std::unique_ptr<SceneNode> Model::NewTriggerNode(quint8 kind)
{
    TTreeData d;
    d.kind = kind;
    d.active = true;
    auto n = std::make_unique<SceneNode>(std::move(d));
    n->state.states = nsInitialized | nsVisible;
    n->state.height = kDefaultNodeHeight;
    // Must follow setting active, since the box is drawn from that field.
    Model::SyncTriggerCheckBox(*n);
    return n;
}

// Unlike a trigger, an action gets no check box.
std::unique_ptr<SceneNode> Model::NewActionNode(quint8 kind)
{
    TTreeData d;
    d.kind = kind;
    auto n = std::make_unique<SceneNode>(std::move(d));
    n->state.states = nsInitialized | nsVisible;
    n->state.height = kDefaultNodeHeight;
    return n;
}

// The box is a copy of data.active, so call this again whenever that field changes.
void Model::SyncTriggerCheckBox(SceneNode &node)
{
    node.state.checkType = ctCheckBox;
    node.state.checkState = node.data.active ? csChecked : csUnchecked;
}

// Compares top-level nodes of every kind, not just manual scenes. Passing a node as except lets it
// look for another holder of its own number.
SceneNode *FindSceneByNumber(const Configuration &cfg, int number, const SceneNode *except)
{
    for (const auto &n : cfg.scenes.children())
        if (n.get() != except && n->data.sceneNumber == number)
            return n.get();
    return nullptr;
}

int HighestSceneNumber(const Configuration &cfg)
{
    int best = 0;
    for (const auto &n : cfg.scenes.children())
        best = std::max(best, int(n->data.sceneNumber));
    return best;
}

// Prefers the number after the highest and fills gaps only when that would pass the limit: 1, 2
// and 5 give 6. Returns 0 when no number is left.
int Model::NextFreeSceneNumber(const Configuration &cfg)
{
    const int h = HighestSceneNumber(cfg);
    if (h + 1 <= kMaxSceneNumber)
        return h + 1;
    // The byte-wide field would turn 255 and more into invalid or wrapped numbers.
    std::array<bool, 256> used{};
    // The number is one byte wide, so 256 entries cover every index it can form.
    for (const auto &n : cfg.scenes.children())
        used[n->data.sceneNumber] = true;
    for (int i = 1; i <= kMaxSceneNumber; ++i)
        if (!used[size_t(i)])
            return i;
    return 0;
}

SceneNode *FindSender(const Configuration &cfg, qint64 code, qint32 type, const SceneNode *except)
{
    // Only the low 32 bits of the wanted code count, whereas a stored code with higher bits set
    // matches nothing.
    const quint64 want = quint64(code) & 0xFFFFFFFFu;
    for (const auto &n : cfg.scenes.children()) {
        const quint64 c = quint64(n->data.senderCode);
        if (n.get() != except && n->data.senderType == type && (c >> 32) == 0 && c == want)
            return n.get();
    }
    return nullptr;
}

// Adds matching triggers to the existing selection; exclusive also removes the other triggers.
// Selected nodes below the top level stay as they are.
void Model::SelectTriggersOfKinds(const Configuration &cfg, const QList<quint8> &kinds, bool exclusive,
                           QSet<const SceneNode *> &selection)
{
    for (const auto &n : cfg.scenes.children()) {
        if (kinds.contains(n->data.kind))
            selection.insert(n.get());
        else if (exclusive)
            selection.remove(n.get());
    }
}

void SelectTriggersOfKind(const Configuration &cfg, quint8 kind, bool exclusive,
                          QSet<const SceneNode *> &selection)
{
    Model::SelectTriggersOfKinds(cfg, {kind}, exclusive, selection);
}

bool IsActuatorUsed(const Configuration &cfg, qint32 index)
{
    bool used = false;
    cfg.scenes.forEachDescendant([&](const SceneNode &n) {
        // The kind must be checked too, because in a marker command target is a marker number.
        if (n.data.kind == nkActuatorCommand && n.data.target == index) {
            used = true;
            return false;
        }
        return true;
    });
    return used;
}

// Assigning the number a role already holds clears that role. The two press roles exclude each
// other: with 7 on long press, choosing short press for 7 clears long press.
void Model::ToggleSceneRole(Configuration &cfg, SceneRole role, int n)
{
    switch (role) {
    case SceneRole::ShortPress:
        cfg.shortPressScene = cfg.shortPressScene == n ? 0 : n;
        if (cfg.longPressScene == n)
            cfg.longPressScene = 0;
        break;
    case SceneRole::LongPress:
        cfg.longPressScene = cfg.longPressScene == n ? 0 : n;
        if (cfg.shortPressScene == n)
            cfg.shortPressScene = 0;
        break;
    case SceneRole::PowerLoss:
        cfg.powerLossScene = cfg.powerLossScene == n ? 0 : n;
        break;
    }
    cfg.MarkChanged();
}

bool Model::GroupScenes(Configuration &cfg, SceneNode &a, SceneNode &b)
{
    // Links are scene numbers, so 0 would read as no partner and equal numbers would point a scene
    // at itself. A refusal changes nothing.
    if (&a == &b || a.data.kind != nkManual || b.data.kind != nkManual
        || a.data.sceneNumber == 0 || b.data.sceneNumber == 0
        || a.data.sceneNumber == b.data.sceneNumber)
        return false;
    // A scene grouped before loses its old partner's back link, so no third scene
    // keeps pointing at it.
    if (a.data.groupPartner > 0)
        Model::UngroupScene(cfg, a);
    // If the two were partners already, ungrouping the first has cleared this link too and the
    // step is skipped.
    if (b.data.groupPartner > 0)
        Model::UngroupScene(cfg, b);
    a.data.groupPartner = b.data.sceneNumber;
    b.data.groupPartner = a.data.sceneNumber;
    cfg.MarkChanged();
    return true;
}

void Model::UngroupScene(Configuration &cfg, SceneNode &scene)
{
    // Kept before the link is cleared, since it is needed to find the partner. If that scene no
    // longer exists, only this side is cleared.
    const int old = scene.data.groupPartner;
    scene.data.groupPartner = 0;
    if (old > 0) {
        if (SceneNode *p = FindSceneByNumber(cfg, old, nullptr))
            p->data.groupPartner = 0;
    }
    cfg.MarkChanged();
}

SceneNode *Model::GroupPartnerNode(const Configuration &cfg, const SceneNode &scene)
{
    if (scene.data.kind != nkManual || scene.data.groupPartner <= 0)
        return nullptr;
    // Leaving out the scene itself means a link to its own number gives nullptr.
    return FindSceneByNumber(cfg, scene.data.groupPartner, &scene);
}

// Without this a later scene that receives the same number would take over the button.
void Model::ClearRolesOfDeletedScene(Configuration &cfg, const TTreeData &scene)
{
    if (scene.kind != nkManual || scene.sceneNumber == 0)
        return;
    if (cfg.shortPressScene == scene.sceneNumber)
        cfg.shortPressScene = 0;
    if (cfg.longPressScene == scene.sceneNumber)
        cfg.longPressScene = 0;
}

// Works through the selection in its given order. The caller's pointers to removed nodes and their
// children must not be used afterwards.
DeleteResult Model::DeleteSceneNodes(Configuration &cfg, const std::vector<SceneNode *> &selected,
                              const std::function<void()> &saveUndoPoint)
{
    DeleteResult r;
    // A node inside another selected node goes with that one; deleting it separately
    // would touch freed memory.
    std::vector<SceneNode *> todo;
    for (SceneNode *n : selected) {
        if (!n || n->isRoot())
            continue;
        bool inside = false;
        for (SceneNode *o : selected)
            if (o && o != n && o->isAncestorOf(n))
                inside = true;
        // The search also drops repeated pointers, which would otherwise be removed twice.
        if (!inside && std::find(todo.begin(), todo.end(), n) == todo.end())
            todo.push_back(n);
    }
    for (SceneNode *n : todo) {
        if (n->data.kind == nkManual && n->level() == 0) {
            // A locked scene ends the whole run: nodes before it stay deleted, those after it are
            // kept, and the flag tells the caller why.
            if (n->data.groupLock) {
                r.stoppedByGroupLock = true;
                break;
            }
            if (saveUndoPoint)
                saveUndoPoint();
            // Has to read the record before the node is taken out below.
            Model::ClearRolesOfDeletedScene(cfg, n->data);
        }
        n->takeFromParent();
        ++r.deleted;
    }
    if (r.deleted > 0)
        cfg.MarkChanged();
    return r;
}

void Model::RenumberDuplicateManualScenes(Configuration &cfg)
{
    // How many top-level nodes carry each number (the same test as FindSceneByNumber
    // with the node itself excepted, without a search per node).
    std::array<int, 256> uses{};
    for (const auto &n : cfg.scenes.children())
        ++uses[n->data.sceneNumber];
    for (const auto &n : cfg.scenes.children()) {
        // Counts drop as the loop goes, so the last holder keeps the number: of two scenes
        // numbered 5, the highest in use, the first becomes 6. Other kinds are counted but not
        // renumbered.
        if (n->data.kind != nkManual || uses[n->data.sceneNumber] < 2)
            continue;
        const int next = Model::NextFreeSceneNumber(cfg);
        // With no number free the duplicate stays as it is.
        if (next > 0) {
            --uses[n->data.sceneNumber];
            n->data.sceneNumber = quint8(next);
            ++uses[size_t(next)];
        }
    }
}

QStringList Model::ManualSceneIndicationCodes(const Configuration &cfg, const TTreeData &d)
{
    QStringList codes;
    if (d.kind == nkManual) {
        const int n = d.sceneNumber;
        if (cfg.shortPressScene == n)
            codes << QStringLiteral("S");
        else if (cfg.longPressScene == n)
            codes << QStringLiteral("L");
        if (cfg.powerLossScene == n)
            codes << QStringLiteral("P");
        if (d.groupPartner > 0)
            codes << QStringLiteral("G");
        if (d.hideWeb)
            codes << QStringLiteral("W");
        if (d.hideAlexa)
            codes << QStringLiteral("A");
    }
    // Marker and e-mail codes are added for any kind, the ones above for manual scenes only.
    if (d.hasMarkerCondition())
        codes << QStringLiteral("M");
    codes << Model::EmailIndicationCodes(d);
    return codes;
}

QStringList Model::EmailIndicationCodes(const TTreeData &d)
{
    QStringList codes;
    if (d.emailFlags & kEmailStandard)
        codes << QStringLiteral("E");
    if (d.emailFlags & kEmailAlarm)
        codes << QStringLiteral("E!");
    return codes;
}

// Leaves out the marker condition, which the caption builder appends in a bracket of its own.
QStringList Model::SenderIndicationCodes(const TTreeData &d)
{
    QStringList codes;
    if (d.kind == nkSenderTrigger && d.fastRepeat)
        codes << QStringLiteral("N");
    codes << Model::EmailIndicationCodes(d);
    return codes;
}

QStringList Model::ActionIndicationCodes(const TTreeData &d)
{
    QStringList codes;
    if (isTriggerKind(d.kind))
        return codes;
    if (d.onlyEvening)
        codes << QStringLiteral("A");
    if (d.onlyDaytime)
        codes << QStringLiteral("T");
    return codes;
}

QString Model::CleanDescription(const QString &typed)
{
    QString s = typed;
    // Quotes go before trimming, so spaces just inside them are trimmed as well.
    s.remove(QLatin1Char('"'));
    return s.trimmed();
}

bool Model::MarkerTakesPart(const TTreeData &d, int m)
{
    if (m < 0 || m >= kMarkerCount)
        return false;
    // Markers count from 0 over two 32-bit words: marker 35 is bit 3 of the high word. The range
    // check above keeps the shift valid.
    return m < 32 ? (d.markerSelectLow >> m) & 1u : (d.markerSelectHigh >> (m - 32)) & 1u;
}

// Tells the wanted state alone; whether the marker counts at all is for MarkerTakesPart to say.
bool Model::MarkerMustBeOn(const TTreeData &d, int m)
{
    if (m < 0 || m >= kMarkerCount)
        return false;
    return m < 32 ? (d.markerValueLow >> m) & 1u : (d.markerValueHigh >> (m - 32)) & 1u;
}

void Model::SetMarkerCondition(TTreeData &d, int m, bool takesPart, bool mustBeOn)
{
    if (m < 0 || m >= kMarkerCount)
        return;
    quint32 &sel = m < 32 ? d.markerSelectLow : d.markerSelectHigh;
    quint32 &val = m < 32 ? d.markerValueLow : d.markerValueHigh;
    const quint32 bit = 1u << (m % 32);
    // The two bits are written independently, so the wanted state is stored even for a marker that
    // takes no part.
    sel = takesPart ? (sel | bit) : (sel & ~bit);
    val = mustBeOn ? (val | bit) : (val & ~bit);
}

// The low seven bits hold the size and a flag holds the sign. For clock times the minute is a real
// minute, hence 0.
int Model::AstroCorrection(const TTreeData &d)
{
    if (d.hour < kHourSunset)
        return 0;
    const int mag = d.minute & 0x7F;
    return (d.minute & kMinuteNegative) ? -mag : mag;
}

quint8 Model::AstroMinuteByte(int c)
{
    // The limit of 120 fits in seven bits and leaves the top bit for the sign: 30 gives 30, -30
    // gives 158, and -200 is cut to -120 and gives 248.
    c = std::clamp(c, -120, 120);
    return c >= 0 ? quint8(c) : quint8(-c + 128);
}
