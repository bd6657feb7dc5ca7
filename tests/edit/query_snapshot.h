// query_snapshot.h -- what a query leaves of a pattern (element records,
// the stitch table and tags up to word 0, words 0 and 1): a failed edit must
// leave the same.
#pragma once
#include <cstdint>
#include <vector>

#include "support/host_buffers.h"
#include "vrn32_g2.h"

struct QuerySnapshot {
    std::vector<uint8_t> elements;
    std::vector<HostBuffers::Stitch> stitches;
    std::vector<uint16_t> tags;
    uint16_t word0, word1;
    explicit QuerySnapshot(const HostBuffers& h)
        : elements(h.elements), stitches(h.stitch_table()), tags(h.tag_table()), word0(h.word(0)), word1(h.word(1)) {}
    bool operator==(const QuerySnapshot&) const = default;
};

// The snapshot of the buffers as a query of them leaves it.
inline QuerySnapshot queried(HostBuffers h) {
    pgx_stno2gno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(), 0);
    return QuerySnapshot(h);
}
