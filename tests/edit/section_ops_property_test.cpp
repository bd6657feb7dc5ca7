// Properties of the section operations and connections on seeded patterns of
// every element kind, with random sections, vectors and words: a failing
// call leaves what a query leaves, and a successful one leaves records that
// regenerate to the stitches it returned.
#include <gtest/gtest.h>

#include <vector>

#include "support/host_buffers.h"
#include "support/pattern_gen.h"
#include "support/rollback.h"
#include "vrn32_g2.h"

namespace {

enum Op { INSERT, DELETE, REVERSE, REPLACE, PREVIOUS, USER, OPS };

// A few records for the section replace: lines, free stitches, a feed.
std::vector<uint8_t> replacement(pattern_gen::Rng& rng, uint16_t* count) {
    std::vector<uint8_t> bytes(8);  // record 0 unused
    const int n = rng.in(0, 4);
    for (int k = 0; k < n; ++k) {
        const int dx = rng.in(-60, 60), dy = rng.in(-60, 60);
        const int kind = rng.in(0, 2);
        const pattern_gen::Rec r = kind == 0   ? pattern_gen::point(0xC8, 0, 0, 10, dx, dy)
                                   : kind == 1 ? pattern_gen::point(0xC4, 0, 0, 0, dx / 2, dy / 2)
                                               : pattern_gen::point(0x88, 0, 0, 0x78, dx, dy);
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    *count = (uint16_t)(n + 1);
    return bytes;
}

int16_t run(Op op, HostBuffers& h, pattern_gen::Rng& rng) {
    void* b[5] = {h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()};
    switch (op) {
        case INSERT: return pgx_1stadd(b[0], b[1], b[2], b[3], b[4]);
        case DELETE: return pgx_stdel(b[0], b[1], b[2], b[3], b[4]);
        case REVERSE: return pgx_direcchng(b[0], b[1], b[2], b[3], b[4]);
        case REPLACE: {
            uint16_t count = 0;
            const std::vector<uint8_t> records = replacement(rng, &count);
            h.set_word(PW_POINT_COUNT, count);
            return pgx_kukan_mod(b[0], b[1], b[2], b[3], b[4], records.data());
        }
        case PREVIOUS: return pgx_maetunagi(b[0], b[1], b[2], b[3], b[4]);
        default: return pgx_usrtunagi(b[0], b[1], b[2], b[3], b[4]);
    }
}

TEST(SectionOpsProperties, FailuresRollBackAndSuccessesRegenerate) {
    pattern_gen::Rng rng{2718};
    for (uint32_t seed = 0; seed < 200; ++seed) {
        pattern_gen::Recipe recipe;
        const pattern_gen::Pattern pattern = pattern_gen::seeded_pattern(seed, &recipe);
        HostBuffers input;
        input.set_elements(pattern.records);
        const int n = query_of(input).stitch_count;
        for (int op = 0; op < OPS; ++op) {
            HostBuffers h = input;
            int from = rng.in(-1, n + 1), to = rng.in(-1, n + 1);
            if (from > to && rng.chance(80)) std::swap(from, to);
            h.set_word(PW_RANGE_START, (uint16_t)from);
            h.set_word(PW_RANGE_END, (uint16_t)to);
            h.set_word(PW_STITCH_N, (uint16_t)rng.in(0, 12));
            h.set_word(PW_DROP_END_FEED, (uint16_t)rng.in(0, 1));
            h.set_word(PW_PITCH, (uint16_t)rng.in(1, 60));
            h.set_word(PW_CODE_FLAGS, (uint16_t)rng.in(0, 3) << 5);
            h.set_word(PW_CODE, (uint16_t)rng.in(0, 2));
            h.set_word(PW_CODE_P1, (uint16_t)rng.in(0, 2));
            h.set_word(PW_ADD_MODE, (uint16_t)rng.in(0, 1));
            h.set_word(PW_COMPENSATE, (uint16_t)rng.in(0, 1));
            h.set_word(PW_NEW_FLAGS, (uint16_t)rng.in(0, 3) << 5);
            h.set_word(PW_NEW_KIND, rng.chance(70) ? 1 : 3);
            const int16_t dx = (int16_t)rng.in(-80, 80), dy = (int16_t)rng.in(-80, 80);
            h.points[4] = (uint8_t)dx, h.points[5] = (uint8_t)((uint16_t)dx >> 8);
            h.points[6] = (uint8_t)dy, h.points[7] = (uint8_t)((uint16_t)dy >> 8);
            const HostBuffers before = h;
            const int16_t r = run((Op)op, h, rng);
            ASSERT_TRUE(r != 0 ? rolled_back(before, h) : regenerates(h))
                << "seed " << seed << " op " << op << " result " << r;
        }
    }
}

}  // namespace
