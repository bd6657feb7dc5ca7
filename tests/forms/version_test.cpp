// The upgrade of old element records by version tag, through pdverchn, and
// the load of converted records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "forms/streams.h"
#include "forms/version.h"
#include "frame/frame.h"
#include "frame/header.h"
#include "frame/host.h"
#include "pattern/backup.h"
#include "support/attach.h"
#include "support/host_buffers.h"

namespace {

using Rec = std::vector<uint8_t>;
using Records = std::vector<Rec>;

const Rec line = point_rec(0xC8, 0, 0, 20, 40, 0);
const Rec feed = feed_rec(10, 0);
const Rec seam_end = func_rec(2);
const Rec code20 = func_rec(20);
const Rec free_stitch_flagged = {0xC6, 0x0A, 0x00, 0x00, 0x05, 0x00, 0x05, 0x00};
const Rec free_stitch_clear = {0xC4, 0x00, 0x00, 0x00, 0x05, 0x00, 0x05, 0x00};

int16_t call_pdverchn(HostBuffers& h, const void* tag) {
    return pdverchn(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                    (const uint8_t*)tag);
}

// Records 1 .. word 1 - 1 of the host's buffer.
Records records_after_head(const HostBuffers& h) {
    Records out;
    for (int s = 1; s < h.word(PW_ELEMENT_COUNT); ++s) out.push_back(h.record(s));
    return out;
}

// What a query leaves: element slots 0 .. word 1 - 1, the stitch table, the
// tags and words 0 and 1.
struct QueryState {
    std::vector<uint8_t> elements, stitches, tags;
    uint16_t word0, word1;
    bool operator==(const QueryState&) const = default;
};

QueryState state_of(const HostBuffers& h) {
    const size_t used = 8 * (size_t)h.word(PW_ELEMENT_COUNT);
    return {std::vector<uint8_t>(h.elements.begin(), h.elements.begin() + used), h.stitches, h.tags,
            h.word(PW_STITCH_COUNT), h.word(PW_ELEMENT_COUNT)};
}

QueryState query_state(HostBuffers h) {
    pgx_stno2gno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(), 0);
    return state_of(h);
}

// Every step shows on this pattern: a feed after sewing, a seam end after
// code 20, a free stitch with a zigzag bit, an attribute and a marker.
const Records all_steps = {line, feed, code20, seam_end, free_stitch_flagged, end_rec()};

struct TagCase {
    const char* tag;
    bool insert, drop, clear;
};

class Version : public ::testing::Test {
protected:
    HostBuffers h;
    void SetUp() override { std::memcpy(pattern_header + 60, "G123", 4); }
    std::string header_tag() const { return std::string((const char*)pattern_header + 60, 4); }
};

TEST_F(Version, EachTagClassAppliesItsSteps) {
    const TagCase cases[] = {
        {"E017", true, true, true},    {"E018", false, true, true},   {"E029", false, true, true},
        {"E030", false, false, true},  {"E047", false, false, true},  {"E048", false, false, false},
        {"T102", true, true, true},    {"T103", false, true, true},   {"T112", false, true, true},
        {"T113", false, false, true},  {"T159", false, false, true},  {"T160", false, false, false},
        {"G000", false, false, false}, {"X999", false, false, false}, {"DLL7", true, true, true},
        {"e017", true, true, true},    {"t999", true, true, true},    {"Q999", true, true, true},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.tag);
        HostBuffers fresh;
        h = fresh;
        h.set_elements(all_steps);
        std::memcpy(pattern_header + 60, "G123", 4);
        ASSERT_EQ(call_pdverchn(h, c.tag), 0);

        Records expected = {line};
        if (c.insert) expected.push_back(seam_end);
        expected.insert(expected.end(), {feed, code20});
        if (!c.drop) expected.push_back(seam_end);
        expected.insert(expected.end(), {c.clear ? free_stitch_clear : free_stitch_flagged, end_rec()});
        EXPECT_EQ(records_after_head(h), expected);

        const bool applied = c.insert || c.drop || c.clear;
        EXPECT_EQ(header_tag(), applied ? "DLL3" : "G123");

        // The stitches are those of the records handed back.
        QueryState regenerated = query_state(h);
        EXPECT_EQ(state_of(h), regenerated);
    }
}

// The regeneration test alone: a spline among the records.
TEST_F(Version, SplineRecordsRegenerateBelowTheirThreshold) {
    const Records spline = {point_rec(0xD4, 1, 0, 20, 60, 20), point_rec(0xD4, 1, 0, 20, 40, 50),
                            point_rec(0xD4, 0, 0, 20, -20, 60), end_rec()};
    const TagCase cases[] = {{"E040", 0, 0, 1}, {"E041", 0, 0, 0}, {"T124", 0, 0, 1}, {"T125", 0, 0, 0}};
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.tag);
        HostBuffers fresh;
        h = fresh;
        h.set_elements(spline);
        std::memcpy(pattern_header + 60, "G123", 4);
        ASSERT_EQ(call_pdverchn(h, c.tag), 0);
        EXPECT_EQ(records_after_head(h), spline);
        EXPECT_EQ(header_tag(), c.clear ? "DLL3" : "G123");
    }
}

TEST_F(Version, SeamEndResetsTheSewingFlag) {
    h.set_elements({line, seam_end, feed, point_rec(0xC8, 0, 0, 20, 0, 30), func_rec(27), end_rec()});
    ASSERT_EQ(call_pdverchn(h, "E017"), 0);
    // Code 27 after sewing gets its seam end too.
    EXPECT_EQ(records_after_head(h), (Records{line, seam_end, feed, point_rec(0xC8, 0, 0, 20, 0, 30), seam_end,
                                              func_rec(27), end_rec()}));
}

// The tag argument is 4 bytes; what follows it in memory is not read.
TEST_F(Version, TagIsReadWithinItsFourBytes) {
    const char tag_then_more[] = {'E', '0', '1', '7', '5', 0};
    h.set_elements({line, feed, end_rec()});
    ASSERT_EQ(call_pdverchn(h, tag_then_more), 0);
    EXPECT_EQ(records_after_head(h), (Records{line, seam_end, feed, end_rec()}));
}

TEST_F(Version, MissingTagTouchesNothing) {
    h.set_elements({line, feed, end_rec()});
    const HostBuffers before = h;
    EXPECT_EQ(call_pdverchn(h, nullptr), 51);
    EXPECT_EQ(h.elements, before.elements);
    EXPECT_EQ(h.params, before.params);
    EXPECT_EQ(h.stitches, before.stitches);
}

// Too many seam ends: 2000 pairs would need 2000 more records.
TEST_F(Version, FailedInsertionRestoresThePattern) {
    int slot = 1;
    for (int k = 0; k < 2000; ++k) {
        h.set_record(slot++, line);
        h.set_record(slot++, feed);
    }
    h.set_record(slot, end_rec());
    const QueryState expected = query_state(h);
    EXPECT_EQ(call_pdverchn(h, "E017"), 56);
    EXPECT_EQ(state_of(h), expected);
}

// The entry's stitches fit, the seam ends' stitches do not.
TEST_F(Version, FailedRegenerationRestoresThePattern) {
    const Rec long_line = point_rec(0xC8, 0, 0, 10, 190, 0);  // 19 stitches
    int slot = 1;
    for (int k = 0; k < 990; ++k) {
        h.set_record(slot++, long_line);
        h.set_record(slot++, feed);
    }
    h.set_record(slot, end_rec());
    const QueryState expected = query_state(h);
    ASSERT_GT(expected.word0, 19000);
    EXPECT_EQ(call_pdverchn(h, "E017"), 55);
    const QueryState after = state_of(h);
    EXPECT_EQ(after.word0, expected.word0);
    EXPECT_EQ(after.word1, expected.word1);
    EXPECT_TRUE(after.elements == expected.elements);
    EXPECT_TRUE(after.stitches == expected.stitches);
    EXPECT_TRUE(after.tags == expected.tags);
}

TEST(VersionParse, DigitsWithoutTests) {
    EXPECT_EQ(ver_decimal_parse((const uint8_t*)""), 0);
    EXPECT_EQ(ver_decimal_parse((const uint8_t*)"017"), 17);
    EXPECT_EQ(ver_decimal_parse((const uint8_t*)"1234567"), -7616);  // 123456 in 16 bits: six bytes only
    EXPECT_EQ(ver_decimal_parse((const uint8_t*)"0A"), 17);  // 'A' - '0'
}

// A free stitch the encoder would refuse keeps its move.
TEST(VersionSteps, LongFreeStitchKeepsItsMove) {
    HostBuffers h;
    attach(h);
    const Rec long_free = {0xC6, 0x8A, 0x20, 0x00, 0x96, 0x00, 0x96, 0x00};
    uint8_t out[8];
    ver_clear_subkind4_flags(long_free.data(), 1, out);
    EXPECT_EQ(Rec(out, out + 8), (Rec{0xC4, 0x80, 0x20, 0x00, 0x96, 0x00, 0x96, 0x00}));
}

TEST(VersionSteps, DropOnlyTheSeamEndRightAfterCode20) {
    Records in = {seam_end, code20, seam_end, seam_end, feed, code20, line, seam_end};
    std::vector<uint8_t> bytes;
    for (const Rec& r : in) bytes.insert(bytes.end(), r.begin(), r.end());
    int16_t count = (int16_t)in.size();
    ver_drop_code2_after_code20(bytes.data(), &count, bytes.data());
    ASSERT_EQ(count, 7);
    Records out;
    for (int s = 0; s < count; ++s) out.emplace_back(bytes.begin() + 8 * s, bytes.begin() + 8 * s + 8);
    EXPECT_EQ(out, (Records{seam_end, code20, seam_end, feed, code20, line, seam_end}));
}

// The load takes its tag and header from the header it is given; the work
// area's first bytes are element records, whatever they spell.
TEST(VersionLoad, TagComesFromTheGivenHeader) {
    HostBuffers h;
    attach(h);
    h.set_elements({line, feed, line, feed, line, feed, point_rec(0xC8, 0, 0, 20, 0x47, 0x4C), end_rec()});
    h.set_word(PW_ELEMENT_COUNT, 9);
    h.set_word(PW_DATA_MODE, 1);
    api_init_state();
    uint8_t header[64] = {};
    std::memcpy(header, "0123", 4);
    std::memcpy(header + 60, "E017", 4);
    backup_elements_save();
    converting = 1;
    ASSERT_EQ(conv_load_elements(header), 0);
    converting = 0;
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 12);
    EXPECT_EQ(h.record(2), seam_end);
    EXPECT_EQ(std::memcmp(pattern_header, header, 60), 0);
    EXPECT_EQ(std::string((const char*)pattern_header + 60, 4), "DLL7");
    EXPECT_GT(h.word(PW_STITCH_COUNT), 0);
    EXPECT_EQ(image_stitch_count, h.word(PW_STITCH_COUNT));
}

}  // namespace
