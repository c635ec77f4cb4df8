#pragma once
// The command sets of one generation run: each actuator is encoded once, and the pages
// and the description files take their command texts from the same sets.
#include <QHash>

#include <deque>

#include "actuators/CommandEncoding.h"
#include "model/Tree.h"

class CommandSets
{
public:
    explicit CommandSets(const EncoderContext &ctx) : m_ctx(ctx) {}

    // Encodes every node of the registry now (on a few threads). Afterwards of() only
    // reads for these nodes, so several threads may use the sets at once.
    void prepare(const ActuatorNode &registry);

    // The set of a; encoded on first use when prepare() did not cover it (one thread only
    // then). The reference holds as long as the sets do.
    const TCmdSet &of(const TTreeDataAktor &a);

    const EncoderContext &context() const { return m_ctx; }

private:
    EncoderContext m_ctx;
    // The sets stay where they were encoded (a set is large; the index only points at it).
    std::deque<TCmdSet> m_sets;
    QHash<const TTreeDataAktor *, const TCmdSet *> m_index;
};
