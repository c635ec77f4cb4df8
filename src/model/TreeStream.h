#pragma once
// The tree control's stream format, in which the configuration file and the zone
// file store both trees: a magic with the stream version, a node count (version 2)
// and one node chunk per top-level node. A node chunk holds a base chunk (the node's
// tree state and, inside it, the chunks of its children), an optional user chunk
// (the application's record) and an optional caption chunk (UTF-16LE column-0 text).
//
// Reading is bounded: every chunk must fit in its parent, lengths are checked against
// what remains, nothing is allocated by a stored count, nesting is limited. What was
// read before a failure stays in the tree.
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "model/ByteReader.h"
#include "model/Tree.h"

namespace TreeStream {

enum ChunkType : quint32 { NodeChunk = 1, BaseChunk = 2, CaptionChunk = 3, UserChunk = 4 };
constexpr int kMagicSize = 12;
constexpr int kCurrentStreamVersion = 2;
// Both trees have two levels; deeper nesting in a file is kept up to this depth.
constexpr int kMaxDepth = 16;

// The 12 magic bytes of the given stream version.
QByteArray magic(int streamVersion = kCurrentStreamVersion);
// The stream version when the bytes start with a magic (any version), else -1.
int magicVersion(const char *data, qsizetype size);

// Node states as they are written: the transient bits cleared, initialized set.
quint16 persistentStates(quint32 states);
// The one-byte states of stream version 1 in today's form.
quint32 statesFromVersion1(quint8 b);

template<class D>
struct ReadHooks
{
    // Reads the record from the user chunk; may leave `user` failed (text past the end).
    std::function<void(TreeNode<D> &node, ByteReader &user)> readUser;
    // Runs after the node's chunk has been read completely (children included).
    std::function<void(TreeNode<D> &node)> finishNode;
    // For readers that keep the stored form: every chunk but base and user (captions and
    // unknown types), whole with its header, and the reserved word of the base chunk.
    std::function<void(TreeNode<D> &node, quint32 type, const char *chunk, qsizetype size)> otherChunk;
    std::function<void(TreeNode<D> &node, quint32 reserved)> baseReserved;
};

// What a node's base chunk held where it differs from the node's own state; written
// in its place by writers given one (see WriteHooks::baseForm).
struct BaseForm
{
    std::optional<quint32> height;
    std::optional<quint16> states; // written as they are, transient bits included
    std::optional<quint8> checkState;
    std::optional<quint8> checkType;
    quint32 reserved = 0;
};

template<class D>
struct WriteHooks
{
    std::function<void(const TreeNode<D> &node, ByteWriter &out)> writeUser;
    // The first-column text; an empty text writes no caption chunk.
    std::function<QString(const TreeNode<D> &node)> caption;
    // Instead of caption: writes the node's caption chunk itself (or nothing), for
    // callers that keep ready chunks of texts that recur (see captionChunk()).
    std::function<void(const TreeNode<D> &node, ByteWriter &out)> writeCaption;
    // Optional: a node's stored base chunk values (nullptr: the node's own state), and
    // chunks to write after the caption.
    std::function<const BaseForm *(const TreeNode<D> &node)> baseForm;
    std::function<void(const TreeNode<D> &node, ByteWriter &out)> writeTrailer;
};

// The caption chunk of a first-column text (nothing for an empty text).
void writeCaptionChunk(ByteWriter &w, const QString &caption);

namespace detail {

template<class D>
bool readNode(ByteReader &r, TreeNode<D> &parent, int depth, int version, const ReadHooks<D> &hooks)
{
    if (depth > kMaxDepth)
        return false;
    quint32 type = 0, size = 0;
    if (!r.tryUInt32(type) || !r.tryUInt32(size) || type != NodeChunk)
        return false;
    if (quint64(size) > quint64(r.remaining()))
        return false;
    ByteReader body = r.sub(qsizetype(size));
    TreeNode<D> *node = parent.appendChild(std::make_unique<TreeNode<D>>());
    while (!body.atEnd()) {
        const char *chunkStart = body.peek(8);
        quint32 ct = 0, cs = 0;
        if (!body.tryUInt32(ct) || !body.tryUInt32(cs))
            return false;
        if (quint64(cs) > quint64(body.remaining()))
            return false; // a chunk larger than its parent
        ByteReader c = body.sub(qsizetype(cs));
        if (ct == BaseChunk) {
            quint32 childCount = 0;
            if (version >= 2) {
                if (c.remaining() < 17)
                    return false;
                childCount = c.uint32();
                node->state.height = c.uint32();
                node->state.states = c.uint16();
                node->state.align = c.byte8();
                node->state.checkState = c.byte8();
                node->state.checkType = c.byte8();
                const quint32 reserved = c.uint32();
                if (hooks.baseReserved)
                    hooks.baseReserved(*node, reserved);
            } else {
                if (c.remaining() < 12)
                    return false;
                childCount = c.uint32();
                node->state.height = c.uint32();
                node->state.states = statesFromVersion1(c.byte8());
                node->state.align = c.byte8();
                node->state.checkState = c.byte8();
                node->state.checkType = c.byte8();
            }
            // Every child needs at least a chunk header, so a huge stored count runs
            // out of bytes after a few steps instead of looping or allocating; room is
            // reserved only for as many children as the bytes can hold.
            node->reserveChildren(qsizetype(std::min<quint64>(childCount, quint64(c.remaining()) / 8)));
            for (quint32 i = 0; i < childCount; ++i)
                if (!readNode(c, *node, depth + 1, version, hooks))
                    return false;
        } else if (ct == UserChunk) {
            if (hooks.readUser) {
                hooks.readUser(*node, c);
                if (c.failed())
                    return false;
            }
        } else if (hooks.otherChunk) {
            hooks.otherChunk(*node, ct, chunkStart, qsizetype(cs) + 8);
        }
        // Caption chunks (the text is derived from the record) and unknown chunks are skipped
        // (or handed to otherChunk).
    }
    if (hooks.finishNode)
        hooks.finishNode(*node);
    return true;
}

template<class D>
void writeNode(ByteWriter &w, const TreeNode<D> &node, const WriteHooks<D> &hooks)
{
    w.uint32(NodeChunk);
    const qsizetype nodeSize = w.reserveUInt32();
    w.uint32(BaseChunk);
    const qsizetype baseSize = w.reserveUInt32();
    w.uint32(quint32(node.childCount()));
    const BaseForm *form = hooks.baseForm ? hooks.baseForm(node) : nullptr;
    if (!form) {
        w.uint32(node.state.height ? node.state.height : kDefaultNodeHeight);
        w.uint16(persistentStates(node.state.states));
        w.byte8(node.state.align);
        w.byte8(node.state.checkState);
        w.byte8(node.state.checkType);
        w.uint32(0);
    } else {
        w.uint32(form->height ? *form->height : node.state.height ? node.state.height : kDefaultNodeHeight);
        w.uint16(form->states ? *form->states : persistentStates(node.state.states));
        w.byte8(node.state.align);
        w.byte8(form->checkState ? *form->checkState : node.state.checkState);
        w.byte8(form->checkType ? *form->checkType : node.state.checkType);
        w.uint32(form->reserved);
    }
    for (const auto &ch : node.children())
        writeNode(w, *ch, hooks);
    w.patchUInt32(baseSize, quint32(w.pos() - baseSize - 4));
    if (hooks.writeUser) {
        w.uint32(UserChunk);
        const qsizetype userSize = w.reserveUInt32();
        hooks.writeUser(node, w);
        const quint32 n = quint32(w.pos() - userSize - 4);
        if (n == 0)
            w.chop(8); // nothing written: no user chunk
        else
            w.patchUInt32(userSize, n);
    }
    if (hooks.writeCaption)
        hooks.writeCaption(node, w);
    else if (hooks.caption)
        writeCaptionChunk(w, hooks.caption(node));
    if (hooks.writeTrailer)
        hooks.writeTrailer(node, w);
    w.patchUInt32(nodeSize, quint32(w.pos() - nodeSize - 4));
}

} // namespace detail

// Reads one tree stream at the reader's position, appending the top-level nodes to
// root. Returns false when the data is unreadable (wrong magic, stream version above
// 2, a chunk running past its parent, too few bytes). Stream version 1 has no count:
// node chunks are read as long as one follows.
template<class D>
bool readTree(ByteReader &r, TreeNode<D> &root, const ReadHooks<D> &hooks, int *streamVersion = nullptr)
{
    const char *m = r.peek(kMagicSize);
    const int version = m ? magicVersion(m, kMagicSize) : -1;
    if (streamVersion)
        *streamVersion = version;
    if (version < 1 || version > kCurrentStreamVersion) {
        r.fail();
        return false;
    }
    r.skip(kMagicSize);
    bool ok = true;
    if (version >= 2) {
        quint32 count = 0;
        if (!r.tryUInt32(count))
            ok = false;
        else
            root.reserveChildren(qsizetype(root.childCount() + std::min<quint64>(count, quint64(r.remaining()) / 8)));
        for (quint32 i = 0; ok && i < count; ++i)
            ok = detail::readNode(r, root, 0, version, hooks);
    } else {
        quint32 next = 0;
        while (ok && r.remaining() >= 8 && r.peekUInt32(next) && next == NodeChunk)
            ok = detail::readNode(r, root, 0, version, hooks);
    }
    if (!ok)
        r.fail();
    return ok;
}

template<class D>
void writeTree(ByteWriter &w, const TreeNode<D> &root, const WriteHooks<D> &hooks)
{
    w.raw(magic(kCurrentStreamVersion));
    w.uint32(quint32(root.childCount()));
    for (const auto &ch : root.children())
        detail::writeNode(w, *ch, hooks);
}

} // namespace TreeStream
