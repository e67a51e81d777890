// Blocks of rows read by number, for the paged models of the grids: a block is read once and kept
// until the cache is full, when the block used longest ago goes first. A table of a million rows so
// costs the blocks on screen, not the table.
#pragma once

#include <QHash>
#include <QList>
#include <QVariant>
#include <list>

class RowBlockCache {
public:
    explicit RowBlockCache(int keptBlocks) : m_kept(keptBlocks) {}

    // Block number `number`, read with read() when it is not held.
    template <typename Read>
    const QList<QVariantList>& block(qint64 number, Read&& read)
    {
        auto it = m_blocks.find(number);
        if (it != m_blocks.end()) {
            m_used.remove(number);
            m_used.push_front(number);
            return *it;
        }
        if (m_blocks.size() >= m_kept && !m_used.empty()) {
            m_blocks.remove(m_used.back());
            m_used.pop_back();
        }
        m_used.push_front(number);
        return *m_blocks.insert(number, read());
    }

    void clear()
    {
        m_blocks.clear();
        m_used.clear();
    }

    int size() const { return int(m_blocks.size()); }

private:
    int m_kept;
    QHash<qint64, QList<QVariantList>> m_blocks;
    std::list<qint64> m_used;  // block numbers, most recently used first
};
