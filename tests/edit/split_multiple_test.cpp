// The split of multiple stitching and offsets through the export: element
// records compared with the records worked out by hand, and the stitches
// they regenerate compared with the stitches before the split.
#include <gtest/gtest.h>

#include <vector>

#include "support/host_buffers.h"
#include "support/rollback.h"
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

int16_t split_in(HostBuffers& h) {
    return pgx_split_multiple(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data());
}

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
    run.status = split_in(h);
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
    bool same_stitches = true;  // false: a pass fitted afresh, only where it ends is kept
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
    {"line followed by a function record and a '*'",
     {line8, params_rec(10, 2), func_rec(5), param_rec(FC_VALUE, 3), point_rec(0xC8, 0, 0, 20, 40, 0)},
     {line, code2, feed_rec(-100, -10), line, func_rec(5), param_rec(FC_VALUE, 3), point_rec(0xC8, 0, 0, 20, 40, 0)}},
    {"offset line without ' ', a later element's ' ' ignored",
     {point_rec(0xC8, 0x18, 0, 25, 100, 0), feed_rec(0, 20), point_rec(0xCA, 0, 0, 25, 60, 0), params_rec(30, 0, 0, 6, 4)},
     {line, feed_rec(0, 20), point_rec(0xCA, 0, 0, 25, 60, 0), params_rec(30, 0, 0, 6, 4)}},
    {"polyline, two passes in the same direction",
     {point_rec(0xD8, 0x08 | 1, 0, 20, 100, 0), point_rec(0xD8, 0x08, 0, 20, 0, 100), params_rec(10, 2)},
     {point_rec(0xD8, 1, 0, 20, 100, 0), point_rec(0xD8, 0, 0, 20, 0, 100), code2, feed_rec(-100, -110),
      point_rec(0xD8, 1, 0, 20, 110, 0), point_rec(0xD8, 0, 0, 20, 0, 110)}},
    {"even polyline, back and forth",
     {point_rec(0xDC, 0x10 | 1, 0, 20, 100, 0), point_rec(0xDC, 0x10, 0, 20, 0, 100), params_rec(10, 2)},
     {point_rec(0xDC, 1, 0, 20, 100, 0), point_rec(0xDC, 0, 0, 20, 0, 100), code2, feed_rec(10, 0),
      point_rec(0xDC, 1, 0, 20, 0, -110), point_rec(0xDC, 0, 0, 20, -110, 0)}},
    {"spline: an ordinary vertex keeps the distance",
     {point_rec(0xD4, 0x08 | 1, 0, 20, 100, 0), point_rec(0xD4, 0x08, 0, 20, 0, 100), params_rec(10, 2)},
     {point_rec(0xD4, 1, 0, 20, 100, 0), point_rec(0xD4, 0, 0, 20, 0, 100), code2, feed_rec(-100, -110),
      point_rec(0xD4, 1, 0, 20, 107, 3), point_rec(0xD4, 0, 0, 20, 3, 107)}},
    {"arc, the second pass inside",
     {point_rec(0xD0, 0x08 | 1, 0, 10, 60, 60), point_rec(0xD0, 0x08, 0, 10, 60, -60), params_rec(9, 2)},
     {point_rec(0xD0, 1, 0, 10, 60, 60), point_rec(0xD0, 0, 0, 10, 60, -60), code2, feed_rec(-111, 0),
      point_rec(0xD0, 1, 0, 10, 51, 51), point_rec(0xD0, 0, 0, 10, 51, -51)},
     false},
    {"feed, '*', offset line",
     {feed_rec(30, 30), param_rec(FC_VALUE, 5), point_rec(0xC8, 0x18, 0, 25, 100, 0), params_rec(10, 0)},
     {feed_rec(30, 20), param_rec(FC_VALUE, 5), line}},
};

// Kinds and parameter records whose passes the generator sews as the
// regenerated records do: the stitches are the proof.
const Case same_stitches[] = {
    {"zigzag line, three passes", {point_rec(0xCA, 0x08, 0, 25, 100, 0), params_rec(12, 3, 2, 6, 5)}, {}},
    {"spline, two passes", {point_rec(0xD4, 0x08 | 1, 0, 10, 60, 30), point_rec(0xD4, 0x08 | 2, 0, 10, 60, -30), point_rec(0xD4, 0x08, 0, 10, 30, 40), params_rec(7, 2)}, {}},
    {"spline offset", {point_rec(0xD4, 0x18 | 1, 0, 10, 60, 30), point_rec(0xD4, 0x18 | 2, 0, 10, 60, -30), point_rec(0xD4, 0x18, 0, 10, 30, 40), params_rec(7, 0)}, {}},
    {"even polyline, sewn links", {point_rec(0xDC, 0x88 | 2, 0, 12, 80, 0), point_rec(0xDC, 0x88, 0, 12, 0, 80), params_rec(10, 3)}, {}},
    {"polyline back and forth, sewn links", {point_rec(0xD8, 0x90 | 1, 0, 12, 80, 0), point_rec(0xD8, 0x90, 0, 12, 0, 80), params_rec(10, 3)}, {}},
    {"line with a three-stroke start tack", {param_rec(FC_TACK_START, 6, 3), line8, params_rec(10, 3)}, {}},
    {"line with a one-stroke start tack, sewn links", {param_rec(FC_TACK_START, 2, 2), point_rec(0xC8, 0x88, 0, 25, 100, 0), params_rec(10, 2)}, {}},
    {"offset line with a one-stroke start tack", {feed_rec(20, 0), param_rec(FC_TACK_START, 2, 2), point_rec(0xC8, 0x18, 0, 25, 100, 0), params_rec(10, 0)}, {}},
    {"line with an end tack and a value", {line8, params_rec(10, 3), param_rec(FC_TACK_END, 4, 2), param_rec(FC_VALUE, 7)}, {}},
    {"two attribute elements", {line8, params_rec(10, 2), point_rec(0xD8, 0x18 | 1, 0, 12, 80, 0), point_rec(0xD8, 0x18, 0, 12, 0, 80), params_rec(-6, 0)}, {}},
};

// Arc passes are fitted afresh through their three shifted points and a
// reversed zigzag line is zigzagged afresh: inner needle points may move,
// where each pass ends does not.
const Case refitted[] = {
    {"zigzag line back and forth, kind 0", {point_rec(0xCA, 0x10, 0, 25, 100, 0), params_rec(12, 3, 0, 6, 5)}, {}},
    {"circle, three passes", {point_rec(0xCC, 0x08 | 1, 0, 10, 60, 60), point_rec(0xCC, 0x08, 0, 10, 60, -60), params_rec(8, 3)}, {}},
    {"arc offset", {feed_rec(10, 0), point_rec(0xD0, 0x18 | 1, 0, 10, 60, 60), point_rec(0xD0, 0x18, 0, 10, 60, -60), params_rec(-9, 0)}, {}},
    {"arc, two passes", {point_rec(0xD0, 0x08 | 1, 0, 10, 60, 60), point_rec(0xD0, 0x08, 0, 10, 60, -60), params_rec(9, 2)}, {}},
};

TEST(SplitMultiple, RefittedPassesEndWhereTheyEnded) {
    for (const Case& c : refitted) {
        const SplitRun run = split(c.in);
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.after.size(), run.before.size()) << c.name;
        EXPECT_EQ(end_point(run.after), end_point(run.before)) << c.name;
        int i = 0;
        for (const Stitch& s : run.before) {  // every feed and code stands where it stood
            if ((s.code & 0x1F) != 1 && i < (int)run.after.size()) EXPECT_EQ(run.after[i], s) << c.name << " " << i;
            ++i;
        }
    }
}

TEST(SplitMultiple, KindsAndRecordsKeepTheirStitches) {
    for (const Case& c : same_stitches) {
        const SplitRun run = split(c.in);
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.after, run.before) << c.name;
        EXPECT_EQ(end_point(run.after), end_point(run.before)) << c.name;
        for (const Rec& r : run.records) EXPECT_EQ(r[0] & 0x80 ? r[1] & (EA_MASK | EA_SEWN_LINK) : 0, 0) << c.name;
    }
}

TEST(SplitMultiple, HandWorkedRecords) {
    for (const Case& c : cases) {
        const SplitRun run = split(c.in);
        EXPECT_EQ(run.status, 0) << c.name;
        if (!c.out.empty()) {
            Records want = c.out;
            want.push_back(end_rec());
            EXPECT_EQ(run.records, want) << c.name;
        }
        if (c.same_stitches) EXPECT_EQ(run.after, run.before) << c.name;
        EXPECT_EQ(end_point(run.after), end_point(run.before)) << c.name;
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

namespace {

// Open and closed shapes of lines, both polylines and splines with multiple
// stitching or an offset, no zigzag, no tacks: the split changes no stitch.
TEST(SplitMultiple, SeededShapesKeepEveryStitch) {
    pattern_gen::Rng rng{20270102};
    const uint8_t kinds[] = {EK_LINE, EK_POLYLINE, EK_POLYLINE_EVEN, EK_SPLINE};
    int checked = 0;
    for (int round = 0; round < 400; ++round) {
        const uint8_t kind = kinds[rng.in(0, 3)];
        const bool offset = rng.chance(50);
        const uint8_t attr = offset ? EA_OFFSET : EA_MULTI_SAME;
        const int points = kind == EK_LINE ? 1 : rng.in(2, 6);
        const bool closed = kind != EK_LINE && points >= 3 && rng.chance(40);
        const uint8_t pitch = (uint8_t)rng.in(8, 30);
        Records in;
        if (rng.chance(50)) in.push_back(feed_rec((int16_t)rng.in(-80, 80), (int16_t)rng.in(-80, 80)));
        int sx = 0, sy = 0;
        for (int k = 1; k <= points; ++k) {
            int dx = rng.in(-150, 150), dy = rng.in(-150, 150);
            if (k == points && closed) {
                dx = -sx + rng.in(-1, 1);
                dy = -sy;
            }
            sx += dx;
            sy += dy;
            const uint8_t marker = k == points ? 0 : (kind == EK_LINE ? 0 : (uint8_t)rng.in(1, 2));
            in.push_back(point_rec((uint8_t)(0xC0 | kind), (uint8_t)(attr | marker), 0, pitch, (int16_t)dx, (int16_t)dy));
        }
        int distance = rng.in(3, 25) * (rng.chance(50) ? 1 : -1);
        in.push_back(params_rec((int16_t)distance, offset ? 0 : (uint8_t)rng.in(2, 4)));
        in.push_back(point_rec(0xC8, 0, 0, 20, 40, 0));

        HostBuffers h;
        Records with_end = in;
        with_end.push_back(end_rec());
        h.set_elements(with_end);
        query(h);
        const auto table = h.stitch_table();
        if (table.empty() || (table.back().code & 0x1F) != SC_END) continue;  // the generator refused the shape
        const SplitRun run = split(in);
        ASSERT_EQ(run.status, 0) << "round " << round;
        EXPECT_EQ(run.after, run.before) << "round " << round << " kind " << (int)kind << " attr " << (int)attr;
        for (const Rec& r : run.records) EXPECT_EQ(r[0] & 0x80 ? r[1] & EA_MASK : 0, 0) << "round " << round;
        ++checked;
    }
    EXPECT_GT(checked, 300);
}

}  // namespace

namespace {

TEST(SplitMultiple, BackAndForthTogglesTheOneSidedZigzag) {
    for (uint8_t kind : {0, 2}) {
        const uint8_t toggled = kind == 0 ? 1 : 2;
        const SplitRun run = split({point_rec(0xCA, 0x10, 0, 25, 100, 0), params_rec(10, 2, kind, 6, 5)});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.records, (Records{point_rec(0xCA, 0, 0, 25, 100, 0), params_rec(0, 0, kind, 6, 5), code2,
                                        feed_rec(0, -10), point_rec(0xCA, 0, 0, 25, -100, 0),
                                        params_rec(0, 0, toggled, 6, 5), end_rec()}));
    }
}

TEST(SplitMultiple, FailedSplitsLeaveTheEntryState) {
    struct Failure {
        const char* name;
        Records records;
        int16_t status;
    };
    const Failure failures[] = {
        // The first element expands, the free stitch cannot: a pass needs a shape.
        {"free stitch with passes",
         {line8, params_rec(10, 3), point_rec(0xC4, 0x08, 0, 0, 20, 5), params_rec(10, 2), end_rec()},
         ST_FAIL},
        {"' ' after '%'",
         {line8, param_rec(FC_TACK_END, 2, 2), params_rec(10, 2), end_rec()},
         ST_CORRUPT},
    };
    for (const Failure& f : failures) {
        HostBuffers input;
        input.set_elements(f.records);
        HostBuffers h = input;
        EXPECT_EQ(split_in(h), f.status) << f.name;
        EXPECT_TRUE(rolled_back(input, h)) << f.name;
    }
}

// Offset with the sewn-link bit has no row: the split passes over it and
// ends.
TEST(SplitMultiple, AnElementWithoutARowIsLeftAsItWas) {
    const Records in = {point_rec(0xC8, 0x98, 0, 25, 100, 0), params_rec(10, 0), line8, params_rec(5, 2)};
    const SplitRun run = split(in);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.records, (Records{in[0], in[1], line, code2, feed_rec(-100, -5), line, end_rec()}));
    EXPECT_EQ(run.after, run.before);
}

TEST(SplitMultiple, WithoutAttributesNothingChanges) {
    const Records in = {feed_rec(10, 10), point_rec(0xC8, 0, 0, 25, 100, 0), func_rec(25, 1, 2), end_rec()};
    HostBuffers h;
    h.set_elements(in);
    const auto elements_in = h.elements;
    EXPECT_EQ(split_in(h), 0);
    EXPECT_EQ(h.elements, elements_in);
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 7);
}

}  // namespace

namespace {

// An edit inside a pass: the isolation expands the element, regenerates and
// cuts the pass, so the new stitch stands in front of the cursor stitch and
// every other stitch stays.
TEST(SplitMultiple, AnEditIsolatesAPassOfAnAttributeElement) {
    struct Edit {
        const char* name;
        Records records;
        uint16_t cursor;
    };
    const Edit edits[] = {
        {"second pass of three", {line8, params_rec(10, 3), end_rec()}, 7},
        {"offset line after a feed", {feed_rec(30, 30), point_rec(0xC8, 0x18, 0, 25, 100, 0), params_rec(10, 0), end_rec()}, 2},
    };
    for (const Edit& e : edits) {
        HostBuffers h;
        h.set_elements(e.records);
        query(h);
        std::vector<Stitch> want = h.stitch_table();
        want.insert(want.begin() + e.cursor, Stitch{1, 0, 0, 7});
        h.set_word(PW_RANGE_START, e.cursor);
        h.set_word(PW_POINT_COUNT, 2);
        h.points[6] = 7;  // entry 1 = (0, 7)
        ASSERT_EQ(pdm1stadd(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()), 0)
            << e.name;
        EXPECT_EQ(h.stitch_table(), want) << e.name;
        for (int s = 1; s < h.word(PW_ELEMENT_COUNT); ++s)
            EXPECT_EQ(h.elements[8 * s] & 0x80 ? h.elements[8 * s + 1] & EA_MASK : 0, 0) << e.name << " slot " << s;
    }
}

}  // namespace

namespace {

TEST(SplitMultiple, PointListAndInputWordsComeBack) {
    for (const Records& in : {Records{point_rec(0xD0, 0x08 | 1, 0, 10, 60, 60), point_rec(0xD0, 0x08, 0, 10, 60, -60),
                                      params_rec(9, 3), end_rec()},
                              Records{line8, params_rec(10, 3), point_rec(0xC4, 0x08, 0, 0, 20, 5), params_rec(10, 2),
                                      end_rec()}}) {
        HostBuffers h;
        h.set_elements(in);
        for (size_t i = 0; i < h.points.size(); ++i) h.points[i] = (uint8_t)(i * 5 + 1);
        for (int w : {5, 7, 12, 14, 15, 18, 19, 26, 27}) h.set_word(w, (uint16_t)(40 + w));
        const auto points_in = h.points;
        const auto params_in = h.params;
        split_in(h);
        EXPECT_EQ(h.points, points_in);
        for (int w : {5, 7, 12, 14, 15, 18, 19, 26, 27}) EXPECT_EQ(h.word(w), params_in[2 * w]) << "word " << w;
    }
}

}  // namespace
