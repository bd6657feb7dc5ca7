// The split of multiple stitching and offsets through the export: element
// records compared with the records worked out by hand, and the stitches
// they regenerate compared with the stitches before the split.
#include <gtest/gtest.h>

#include <vector>

#include "support/host_buffers.h"
#include "support/pattern_gen.h"
#include "vrn32_g2.h"

namespace {

using Rec = std::vector<uint8_t>;
using Records = std::vector<Rec>;
using Stitch = HostBuffers::Stitch;

Rec params_rec(int16_t step, uint8_t passes, uint8_t zz_kind = 0, uint8_t zz_width = 0, uint8_t zz_pitch = 0) {
    return {1, 0x20, (uint8_t)step, (uint8_t)((uint16_t)step >> 8), passes, zz_kind, zz_width, zz_pitch};
}
Rec param_rec(uint8_t code, uint8_t b2 = 0, uint8_t b3 = 0) { return {1, code, b2, b3, 0, 0, 0, 0}; }
const Rec code2 = func_rec(2);

struct SplitRun {
    int16_t status;
    std::vector<Stitch> before, after;  // regenerated before the split and from its records
    std::vector<uint16_t> tags_before;
    Records records;                    // slots 1 .. word 1 - 1 after the split
};

int16_t query(HostBuffers& h) {
    return pgx_stno2gno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(), 0);
}

SplitRun split(const Records& in) {
    HostBuffers h;
    Records with_end = in;
    with_end.push_back(end_rec());
    h.set_elements(with_end);
    SplitRun run{};
    query(h);
    run.before = h.stitch_table();
    run.tags_before = h.tag_table();
    run.status = pgx_split_multiple(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                    h.params.data());
    for (int s = 1; s < h.word(PW_ELEMENT_COUNT) && s < LIM_ELEMENTS; ++s) run.records.push_back(h.record(s));
    query(h);
    run.after = h.stitch_table();
    return run;
}

// Sums of the needle moves of all sewing and feed stitches.
std::pair<int, int> end_point(const std::vector<Stitch>& table) {
    int x = 0, y = 0;
    for (const Stitch& s : table) {
        const int code = s.code & 0x1F;
        if (code == 1 || code == 3 || code == 27) {
            x += s.dx;
            y += s.dy;
        }
    }
    return {x, y};
}

struct Case {
    const char* name;
    Records in;
    Records out;  // without the end record
};

const Rec line8 = point_rec(0xC8, 0x08, 0, 25, 100, 0);
const Rec line = point_rec(0xC8, 0, 0, 25, 100, 0);

// Each row: the records before and after, worked out from the stitches the
// generator writes for them.
const Case cases[] = {
    {"line, feeds between three passes",
     {line8, params_rec(10, 3)},
     {line, code2, feed_rec(-100, -10), line, code2, feed_rec(-100, -10), line}},
    {"line, sewn links",
     {point_rec(0xC8, 0x88, 0x20, 25, 100, 0), params_rec(10, 3)},
     {point_rec(0xC8, 0, 0x20, 25, 100, 0), point_rec(0xC8, 0, 0x20, 25, -100, -10), point_rec(0xC8, 0, 0x20, 25, 100, 0),
      point_rec(0xC8, 0, 0x20, 25, -100, -10), point_rec(0xC8, 0, 0x20, 25, 100, 0)}},
    {"line, back and forth",
     {point_rec(0xC8, 0x10, 0, 25, 100, 0), params_rec(10, 2)},
     {line, code2, feed_rec(0, -10), point_rec(0xC8, 0, 0, 25, -100, 0)}},
    {"one pass: only the attribute and the ' ' record go",
     {line8, params_rec(10, 1), param_rec(FC_TACK_END, 2, 2)},
     {line, param_rec(FC_TACK_END, 2, 2)}},
    {"no ' ' record before a function record",
     {line8, func_rec(25, 3, 4)},
     {line, func_rec(25, 3, 4)}},
    {"offset line after a sewn line",
     {point_rec(0xC8, 0, 0, 25, 50, 0), point_rec(0xC8, 0x18, 0, 25, 100, 0), params_rec(10, 0)},
     {point_rec(0xC8, 0, 0, 25, 50, 0), code2, feed_rec(0, -10), line}},
    {"offset line of distance 0",
     {feed_rec(30, 30), point_rec(0xC8, 0x18, 0, 25, 100, 0), params_rec(0, 0)},
     {feed_rec(30, 30), line}},
    {"offset line after a feed",
     {feed_rec(30, 30), point_rec(0xC8, 0x18, 0, 25, 100, 0), params_rec(10, 0)},
     {feed_rec(30, 20), line}},
    {"offset line whose feed merges to nothing",
     {point_rec(0xC8, 0, 0, 25, 50, 0), code2, feed_rec(0, 10), point_rec(0xC8, 0x18, 0, 25, 100, 0), params_rec(10, 0)},
     {point_rec(0xC8, 0, 0, 25, 50, 0), line}},
    {"feed, code 25, offset line",
     {feed_rec(30, 30), func_rec(25, 1, 2), point_rec(0xC8, 0x18, 0, 25, 100, 0), params_rec(10, 0)},
     {feed_rec(30, 30), func_rec(25, 1, 2), feed_rec(0, -10), line}},
    {"feed, '*', offset line",
     {feed_rec(30, 30), param_rec(FC_VALUE, 5), point_rec(0xC8, 0x18, 0, 25, 100, 0), params_rec(10, 0)},
     {feed_rec(30, 20), param_rec(FC_VALUE, 5), line}},
};

TEST(SplitMultiple, HandWorkedRecords) {
    for (const Case& c : cases) {
        const SplitRun run = split(c.in);
        EXPECT_EQ(run.status, 0) << c.name;
        if (!c.out.empty()) {
            Records want = c.out;
            want.push_back(end_rec());
            EXPECT_EQ(run.records, want) << c.name;
        }
        EXPECT_EQ(run.after, run.before) << c.name;
    }
}

// The square's records with attribute bits attr.
Records square(uint8_t attr) {
    return {point_rec(0xD8, (uint8_t)(attr | 2), 0, 20, 100, 0), point_rec(0xD8, (uint8_t)(attr | 2), 0, 20, 0, 100),
            point_rec(0xD8, (uint8_t)(attr | 2), 0, 20, -100, 0), point_rec(0xD8, attr, 0, 20, 0, -100)};
}

// ' ', '%', '&' and '*' after one element: the tack records stay behind the
// first pass with the '*', each later pass gets copies of the tack records.
TEST(SplitMultiple, EveryTrailingRecordStaysInOrder) {
    Records in = square(0x08);
    for (const Rec& r : {params_rec(8, 2), param_rec(FC_TACK_END, 2, 3), param_rec(FC_OVERLAP, 4, 2),
                         param_rec(FC_VALUE, 9)})
        in.push_back(r);
    const SplitRun run = split(in);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.after, run.before);
    std::vector<uint8_t> kinds;  // byte 1 of code records, 'p' for point records
    for (const Rec& r : run.records) kinds.push_back(r[0] & 0x80 ? 'p' : r[1]);
    EXPECT_EQ(kinds, (std::vector<uint8_t>{'p', 'p', 'p', 'p', FC_TACK_END, FC_OVERLAP, FC_VALUE, 2, 'p', 'p', 'p',
                                           'p', 'p', FC_TACK_END, FC_OVERLAP, SC_END}));
}

}  // namespace
