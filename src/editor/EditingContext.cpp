/*
 * Passes requests between the editing widgets as signals and holds what they share: edit mode,
 * undo store, copied nodes and the current command choice. The selection is not stored here but
 * fetched through callbacks at each query, so it is as current as its source. Undo and redo meet
 * in afterUndoOrRedo, which drops state tied to the old nodes before it tells the listeners to
 * rebuild.
 */
#include "editor/EditingContext.h"

#include <QMetaMethod>
#include "base/Messages.h"
#include "editor/UndoStore.h"
#include "link/GatewayClient.h"
#include "model/Configuration.h"
#include "model/SceneOps.h"

EditingContext::EditingContext(Configuration &cfg, const QString &undoFolder, QObject *parent)
    : QObject(parent), m_cfg(cfg), m_undo(std::make_unique<UndoStore>(undoFolder))
{
}

EditingContext::~EditingContext() = default;

void EditingContext::setEditMode(EditMode mode)
{
    // Only a real change is announced, so a listener that sets the same mode again causes no
    // signal loop.
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit editModeChanged(mode);
}

void EditingContext::setSelectionSource(FocusSource focused, SelectionSource selected)
{
    m_focusSource = std::move(focused);
    m_selectionSource = std::move(selected);
}

SceneNode *EditingContext::focusedNode() const
{
    // Until a source is set the answer is nullptr, so callers must cope with having no focus.
    return m_focusSource ? m_focusSource() : nullptr;
}

std::vector<SceneNode *> EditingContext::selectedNodes() const
{
    return m_selectionSource ? m_selectionSource() : std::vector<SceneNode *>{};
}

SceneNode *EditingContext::firstSelected() const
{
    const auto s = selectedNodes();
    return s.empty() ? nullptr : s.front();
}

void EditingContext::focusMoved(SceneNode *node)
{
    emit focusedNodeChanged(node);
}

void EditingContext::loadIntoEditors(SceneNode *node)
{
    emit loadRequested(node);
}

void EditingContext::showNode(SceneNode *node, ShowSteps steps)
{
    if (node)
        emit showNodeRequested(node, steps);
}

void EditingContext::selectTriggersOfKinds(const QList<quint8> &kinds)
{
    QSet<const SceneNode *> selection;
    Model::SelectTriggersOfKinds(m_cfg, kinds, true, selection);
    emit selectionRequested(selection);
}

void EditingContext::focusTree()
{
    emit treeFocusRequested();
}

void EditingContext::startDescriptionEdit(SceneNode *node)
{
    if (node)
        emit descriptionEditRequested(node);
}

void EditingContext::endDescriptionEdit()
{
    emit descriptionEditEndRequested();
}

void EditingContext::showHeadersFor(int kind, bool action)
{
    emit headersRequested(kind, action);
}

bool EditingContext::canUndo() const
{
    return m_undo->canUndo();
}

bool EditingContext::canRedo() const
{
    return m_undo->canRedo();
}

void EditingContext::SaveUndoPoint()
{
    m_undo->save(m_cfg);
    // Sent after the save, because both values are read from the store.
    emit undoStateChanged(canUndo(), canRedo());
}

void EditingContext::undo()
{
    // Requested while the node under edit still exists; the next call replaces the trees.
    endDescriptionEdit();
    // Even a point that could not be read replaced part of the trees.
    m_undo->undo(m_cfg);
    afterUndoOrRedo();
}

void EditingContext::redo()
{
    endDescriptionEdit();
    // At this limit there is no redo step, and the copied nodes are kept.
    if (m_undo->counter() >= UndoStore::MaxPoints)
        return;
    // The copies are raw pointers into the trees, so they go before the store replaces anything.
    m_clipboard.clear();
    if (m_undo->redo(m_cfg))
        afterUndoOrRedo();
    else
        emit undoStateChanged(canUndo(), canRedo());
}

void EditingContext::afterUndoOrRedo()
{
    treesWereReplaced();
    // The registry came back from the point too.
    actuatorRegistryChanged();
    // The restored state counts as an unsaved change of the configuration.
    m_cfg.MarkChanged();
    emit undoStateChanged(canUndo(), canRedo());
}

void EditingContext::MarkChanged()
{
    m_cfg.MarkChanged();
}

void EditingContext::treesWereReplaced()
{
    // The copies and the node being updated belonged to the old trees.
    m_clipboard.clear();
    // Reset before the signal, so that views rebuilding in response already see the Adding mode.
    resetEditMode();
    emit treesReplaced();
}

void EditingContext::actuatorRegistryChanged()
{
    emit actuatorsChanged();
}

void EditingContext::setCommandChoice(int kind, int target)
{
    if (kind == m_choiceKind && target == m_choiceTarget)
        return;
    m_choiceKind = kind;
    m_choiceTarget = target;
    emit commandChoiceChanged(kind, target);
}

bool EditingContext::requireDevice() const
{
    return m_link.requireDevice ? m_link.requireDevice() : RequireDevice();
}

bool EditingContext::sendControl(const QString &text) const
{
    if (m_link.sendControl)
        return m_link.sendControl(text);
    return SendControl(Link::CurrentGatewayTarget(), text);
}

QString EditingContext::selectedHost() const
{
    return m_link.selectedHost ? m_link.selectedHost() : QString();
}

bool EditingContext::openActuatorManager(int index)
{
    // A signal without a receiver vanishes silently, so the connection is checked first to give
    // the user a message. A result of true says only that the request was sent.
    if (!isSignalConnected(QMetaMethod::fromSignal(&EditingContext::actuatorManagerRequested))) {
        ShowMessageBox(QStringLiteral("Die Aktorenverwaltung ist noch nicht verfügbar."));
        return false;
    }
    emit actuatorManagerRequested(index);
    return true;
}
