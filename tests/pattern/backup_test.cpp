// Backups of the stitch table, the link table and the element records.
#include "pattern/backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pattern/link.h"
#include "support/attach.h"

namespace {

struct Backup : ::testing::Test {
    HostBuffers h;
    void SetUp() override { attach(h); }
};

TEST_F(Backup, StitchesRoundTripTheRecordsInUse) {
    for (int i = 0; i < 6 * 4; ++i) h.stitches[i] = (uint8_t)(i + 1);
    for (int i = 0; i < 2 * 4; ++i) h.tags[i] = (uint8_t)(0x80 + i);
    h.set_word(PW_STITCH_COUNT, 3);
    ASSERT_EQ(backup_stitches_save(), 3);
    const std::vector<uint8_t> stitches = h.stitches, tags = h.tags;
    std::fill(h.stitches.begin(), h.stitches.end(), 0xAA);
    std::fill(h.tags.begin(), h.tags.end(), 0xBB);
    h.set_word(PW_STITCH_COUNT, 7);
    ASSERT_EQ(backup_stitches_restore(), 3);
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 3);
    EXPECT_TRUE(std::equal(stitches.begin(), stitches.begin() + 18, h.stitches.begin()));
    EXPECT_TRUE(std::equal(tags.begin(), tags.begin() + 6, h.tags.begin()));
    EXPECT_EQ(h.stitches[18], 0xAA);  // record 3 was not in use
    EXPECT_EQ(h.tags[6], 0xBB);
}

TEST_F(Backup, StitchCountBeyondTheBufferCopiesOnlyTheBuffer) {
    h.stitches.back() = 0x11;
    h.tags.back() = 0x22;
    h.set_word(PW_STITCH_COUNT, 30000);
    ASSERT_EQ(backup_stitches_save(), 30000);
    h.stitches.back() = 0;
    h.tags.back() = 0;
    h.set_word(PW_STITCH_COUNT, 0);
    ASSERT_EQ(backup_stitches_restore(), 30000);
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 30000);
    EXPECT_EQ(h.stitches.back(), 0x11);
    EXPECT_EQ(h.tags.back(), 0x22);
}

TEST_F(Backup, LinksAndElementsRoundTripWhole) {
    link_clear();
    link_set_next(0, 4999);
    link_set_next(4999, (int16_t)LINK_END);
    backup_links_save();
    link_clear();
    ASSERT_EQ(backup_links_restore(), 0);
    EXPECT_EQ(link_table[0], 4999);
    EXPECT_EQ(link_table[4999], LINK_END);

    h.set_record(1, end_rec());
    h.set_record(LIM_ELEMENTS, feed_rec(5, -5));  // the last slot of the buffer
    const std::vector<uint8_t> elements = h.elements;
    ASSERT_EQ(backup_elements_save(), 0);
    std::fill(h.elements.begin(), h.elements.end(), 0xCC);
    ASSERT_EQ(backup_elements_restore(), 0);
    EXPECT_EQ(h.elements, elements);
    EXPECT_TRUE(std::equal(elements.begin(), elements.end(), element_work_area));
}

}  // namespace
