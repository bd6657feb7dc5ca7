// Properties of the section edits on seeded patterns of every element kind
// with random sections: a failing edit leaves what a query leaves, and a
// successful one leaves records that regenerate to the stitches it returned.
#include <gtest/gtest.h>

#include <vector>

#include "support/host_buffers.h"
#include "support/pattern_gen.h"
#include "support/rollback.h"
#include "vrn32_g2.h"

namespace {

enum Op { LINE_TYPE, MERGE, RETURN_MAKE, CUT, ELEMENT_OF, OPS };

// Two seeded patterns with a few short lines between them.
HostBuffers seeded(uint32_t seed, pattern_gen::Rng& rng) {
    pattern_gen::Recipe recipe;
    const pattern_gen::Pattern first = pattern_gen::seeded_pattern(seed, &recipe);
    const pattern_gen::Pattern second = pattern_gen::seeded_pattern(seed * 7 + 3, &recipe);
    std::vector<pattern_gen::Rec> recs(first.records.begin(), first.records.end() - 1);
    const int lines = rng.in(0, 5);
    for (int k = 0; k < lines; ++k) {
        const int dy = rng.in(-60, 60);
        const int dx = rng.in(-60, 60);
        recs.push_back(pattern_gen::point(0xC0 | EK_LINE, 0, 0, 10, dx, dy));
    }
    recs.insert(recs.end(), second.records.begin(), second.records.end());
    HostBuffers h;
    h.set_elements(recs);
    return h;
}

int16_t run(Op op, HostBuffers& h, pattern_gen::Rng& rng) {
    uint8_t* b[5] = {h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()};
    uint16_t x = 0, y = 0, z = 0;
    switch (op) {
        case LINE_TYPE: return pgx_linetypechng(b[0], b[1], b[2], b[3], b[4]);
        case MERGE: return pgx_gdate_merge(b[0], b[1], b[2], b[3], b[4], (int16_t)rng.in(0, 80));
        case RETURN_MAKE: return pgx_returnend_make(b[0], b[1], b[2], b[3], b[4], (uint16_t)rng.in(0, 1));
        case CUT: return pgx_sttend_bun(b[0], b[1], b[2], b[3], b[4], &x, &y);
        default: return pgx_stno2gno2(b[0], b[1], b[2], b[3], b[4], (int16_t)h.word(PW_RANGE_START), &x, &y, &z);
    }
}

TEST(SectionProperties, FailuresRollBackAndSuccessesRegenerate) {
    static const uint16_t targets[] = {0, 8, 20, 24, 28, 12};
    pattern_gen::Rng rng{12345};
    for (uint32_t seed = 0; seed < 300; ++seed) {
        const HostBuffers input = seeded(seed, rng);
        const int n = query_of(input).stitch_count;
        for (int op = 0; op < OPS; ++op) {
            HostBuffers h = input;
            int from = rng.in(-2, n + 2), to = rng.in(-2, n + 2);
            if (from > to && rng.chance(80)) std::swap(from, to);
            h.set_word(PW_RANGE_START, (uint16_t)from);
            h.set_word(PW_RANGE_END, (uint16_t)to);
            h.set_word(PW_PITCH, (uint16_t)rng.in(1, 60));
            h.set_word(PW_DROP_END_FEED, (uint16_t)rng.in(0, 1));
            h.set_word(PW_NEW_KIND, targets[rng.in(0, 5)]);
            const int16_t r = run((Op)op, h, rng);
            const bool warned = op == LINE_TYPE && r == ST_POINTS_FULL;
            if (op == ELEMENT_OF || (r != 0 && !warned)) {
                ASSERT_TRUE(rolled_back(input, h)) << "seed " << seed << " op " << op << " result " << r;
                continue;
            }
            HostBuffers again = h;
            pgx_stno2gno(again.stitches.data(), again.tags.data(), again.elements.data(), again.points.data(),
                         again.params.data(), 0);
            ASSERT_EQ(again.stitch_table(), h.stitch_table()) << "seed " << seed << " op " << op;
        }
    }
}

}  // namespace
