// The split over the seeded patterns of every kind and mode, with zigzag,
// tacks, overlaps, values, machine codes and feeds around the element.
#include <gtest/gtest.h>

#include <vector>

#include "support/host_buffers.h"
#include "support/pattern_gen.h"
#include "vrn32_g2.h"

namespace {

// Arc and circle passes are fitted afresh through their shifted points, and
// a reversed line is divided afresh (with an odd end tack, which ends away
// from the pass's end, that moves the later passes too): those splits only
// have to succeed.  Every other pattern keeps every stitch.
bool refitted(const pattern_gen::Recipe& r) {
    if (r.kind == EK_CIRCLE || r.kind == EK_ARC) return r.mode != '1';
    return r.kind == EK_LINE && r.mode == 's';
}

TEST(SplitSeeded, EveryPatternKeepsItsStitches) {
    int exact = 0;
    for (uint32_t seed = 0; seed < 3000; ++seed) {
        pattern_gen::Recipe recipe;
        const pattern_gen::Pattern p = pattern_gen::seeded_pattern(seed, &recipe);
        HostBuffers h;
        h.set_elements(p.records);
        pgx_stno2gno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(), 0);
        const auto before = h.stitch_table();
        if (before.empty() || (before.back().code & 0x1F) != SC_END) continue;  // the generator refused it
        const int16_t r = pgx_split_multiple(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                             h.params.data());
        ASSERT_EQ(r, 0) << "seed " << seed;
        if (refitted(recipe)) continue;
        pgx_stno2gno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(), 0);
        EXPECT_EQ(h.stitch_table(), before) << "seed " << seed << " kind " << recipe.kind << " mode " << recipe.mode;
        ++exact;
    }
    EXPECT_GT(exact, 2000);
}

}  // namespace
