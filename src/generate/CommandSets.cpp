/*
 * Encodes actuators into a deque and indexes the results by node address: prepare() does it in
 * bulk on several threads, of() on demand for a node not yet indexed.
 */
#include "generate/CommandSets.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>

void CommandSets::prepare(const ActuatorNode &registry)
{
    std::vector<const TTreeDataAktor *> todo;
    registry.forEachDescendant([&](const ActuatorNode &n) {
        if (!m_index.contains(&n.data))
            todo.push_back(&n.data);
        return true;
    });
    const size_t first = m_sets.size();
    // Growing the deque before the threads start lets each one write its own elements while the
    // container itself stays unchanged.
    m_sets.resize(first + todo.size());
    std::atomic<size_t> next{0};
    constexpr size_t kBatch = 16;
    auto work = [&] {
        for (size_t from = next.fetch_add(kBatch); from < todo.size(); from = next.fetch_add(kBatch))
            for (size_t i = from; i < std::min(from + kBatch, todo.size()); ++i)
                m_sets[first + i] = EncodeActuator(*todo[i], m_ctx);
    };
    // One thread per 64 actuators begun, at most 4 and at most the ideal count: 65 actuators give
    // (65 + 63) / 64 = 2.
    const size_t threads = std::min<size_t>(size_t(std::max(1, QThread::idealThreadCount())),
                                            std::min<size_t>(4, (todo.size() + 63) / 64));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread &t : pool)
        t.join();
    // Filled after the join, because QHash does not allow concurrent inserts.
    m_index.reserve(m_index.size() + qsizetype(todo.size()));
    for (size_t i = 0; i < todo.size(); ++i)
        m_index.insert(todo[i], &m_sets[first + i]);
}

const TCmdSet &CommandSets::of(const TTreeDataAktor &a)
{
    auto it = m_index.constFind(&a);
    if (it != m_index.cend())
        return **it;
    m_sets.push_back(EncodeActuator(a, m_ctx));
    m_index.insert(&a, &m_sets.back());
    return m_sets.back();
}
