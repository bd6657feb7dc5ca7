// The edit transaction and the checks the exports share, at unit level: what
// a rollback restores, what the closing helpers remove, and the limits of
// the move check.
#include <gtest/gtest.h>

#include "edit/transaction.h"
#include "edit_fixture.h"
#include "frame/host.h"

namespace {

class Transaction : public EditFixture {};

// The code 2 taken out after a code 20 stays unlinked until the transaction
// ends, so a fresh record of the same transaction cannot land in its slot
// and come back, changed, when the rollback links it again.
TEST_F(Transaction, SlotRemovedAfterCodeTwentyIsNotReused) {
    begin({line_rec(30), func_rec(20), func_rec(2), end_rec()});
    EXPECT_EQ(edit_unlink_code2_after_code20(), ST_FAIL);
    EXPECT_EQ(list(), (Records{line_rec(30), func_rec(20), end_rec()}));
    const int16_t fresh = link_insert_after(value_rec(5).data(), 2);
    EXPECT_GT(fresh, 4);
    edit_end(ST_FAIL, tx_saved_tail, tx_saved_cursor);
    open = false;
    EXPECT_EQ(list(), (Records{line_rec(30), func_rec(20), func_rec(2), end_rec()}));
    EXPECT_EQ(std::vector<uint8_t>(h.elements.begin(), h.elements.begin() + 40),
              std::vector<uint8_t>(entered.elements.begin(), entered.elements.begin() + 40));
}

TEST_F(Transaction, EveryCodeTwoRightAfterACodeTwentyGoes) {
    begin({line_rec(30), func_rec(20), func_rec(2), func_rec(2), func_rec(2, 1), end_rec()});
    EXPECT_EQ(edit_unlink_code2_after_code20(), ST_FAIL);
    EXPECT_EQ(list(), (Records{line_rec(30), func_rec(20), end_rec()}));
    EXPECT_EQ(edit_unlink_code2_after_code20(), 0);
}

TEST_F(Transaction, DeleteRange) {
    begin({line_rec(30), value_rec(4), func_rec(5), end_rec()});
    EXPECT_EQ(edit_delete_range(-1, -1), 0);  // only the last record
    EXPECT_EQ(list(), (Records{line_rec(30), value_rec(4), func_rec(5)}));
    keep_value_records = 255;
    EXPECT_EQ(edit_delete_range(1, 3), 0);  // the '*' stays
    EXPECT_EQ(list(), (Records{value_rec(4)}));
    keep_value_records = 0;
    EXPECT_EQ(edit_delete_range(2, 3), ST_FAIL);  // the list ends before `to`
}

TEST_F(Transaction, RollbackRestoresLinksAndCallerInputs) {
    begin({line_rec(30), end_rec()});
    const auto params_in = h.params;
    for (int w : {5, 7, 12, 13, 14, 15, 18, 19, 26, 31}) pw_set(w, 999);
    pt_set(0, 5, 5);
    link_insert_after(value_rec(1).data(), 0);
    edit_end(ST_FAIL, tx_saved_tail, tx_saved_cursor);
    open = false;
    EXPECT_EQ(list(), (Records{line_rec(30), end_rec()}));
    EXPECT_EQ(h.params, params_in);
    EXPECT_EQ(h.points, entered.points);
}

TEST_F(Transaction, OpenAndClosedPatterns) {
    enter({line_rec(50), func_rec(2), feed_rec(-50, 0), end_rec()});
    EXPECT_EQ(retend_check(h.word(PW_STITCH_COUNT)), 0);
    EXPECT_EQ(retend_check(5), ST_FAIL);  // up to the line's end: away from the start, after sewing
    h = HostBuffers{};
    enter({line_rec(50), feed_rec(-40, 0), end_rec()});
    EXPECT_EQ(retend_check(h.word(PW_STITCH_COUNT)), ST_FAIL);
}

TEST_F(Transaction, MoveLengthCheck) {
    enter({line_rec(50), end_rec()});
    const struct {
        int8_t code;
        int16_t dx, dy, max_length;
        int16_t result;
    } cases[] = {
        {1, 200, 0, 200, 0},     {1, 201, 0, 200, API_TOO_LONG}, {1, 200, 1, 200, 0},
        {1, 120, 0, 100, API_TOO_LONG}, {3, 200, 0, 100, 0},     {27, 0, -201, 100, API_TOO_LONG},
        {1, 0, 0, 200, API_NO_MOVE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (int)c.code << " (" << c.dx << ", " << c.dy << ")");
        pw_set(PW_POINT_COUNT, 1);
        pt_set(1, 0, 0);
        move_dx = c.dx;
        move_dy = c.dy;
        max_stitch_length = c.max_length;
        EXPECT_EQ(check_move_length_append(c.code), c.result);
        EXPECT_EQ(h.word(PW_POINT_COUNT), 1);
        EXPECT_EQ(pt_x(1), c.result == 0 ? c.dx : 0);
        EXPECT_EQ(pt_y(1), c.result == 0 ? c.dy : 0);
    }
    max_stitch_length = MAX_STITCH_DEFAULT;
}

TEST_F(Transaction, CursorChecks) {
    enter({func_rec(5), line_rec(30), end_rec()});  // stitches: code 5, three stitches, end
    const uint16_t end = h.word(PW_STITCH_COUNT);
    const struct {
        uint16_t cursor;
        int16_t (*check)();
        int16_t result;
    } cases[] = {
        {end, check_cursor_in_range, 0},
        {(uint16_t)(end + 1), check_cursor_in_range, API_CURSOR_RANGE},
        {end, check_cursor_code, API_CURSOR_RANGE},
        {0, check_cursor_code, 0},
        {1, check_cursor_code, API_NOT_CODE},
        {0, check_cursor_needle_drop, API_NOT_NEEDLE_DROP},
        {2, check_cursor_needle_drop, 0},
        {0, check_cursor_sewing, API_NOT_STITCH},
        {1, check_cursor_sewing, 0},
        {1, check_needle_drop_before, API_NO_DROP_BEFORE},
        {2, check_needle_drop_before, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cursor);
        pw_set(PW_CURSOR, c.cursor);
        EXPECT_EQ(c.check(), c.result);
    }
}

// Keeping the rest of the pattern in place across a section edit: the line
// before a feed gets shorter, and the feed takes up the difference.
TEST_F(Transaction, TailStaysWhereItWas) {
    begin({line_rec(50), feed_rec(30, 0), line_rec(20), end_rec()});
    uint16_t x = 0, y = 0, n = 0;
    ASSERT_EQ(edit_tail_remember(2, &x, &y, &n), 0);
    EXPECT_EQ((int16_t)x, 50);
    EXPECT_EQ(n, h.word(PW_STITCH_COUNT) - 4);
    ASSERT_GT(link_replace(line_rec(30).data(), 1), 0);
    ASSERT_EQ(gen_rebuild_stitches(), 0);
    EXPECT_EQ(edit_tail_restore((int16_t)x, (int16_t)y, (int16_t)n), 0);
    EXPECT_EQ(list(), (Records{line_rec(30), feed_rec(50, 0), line_rec(20), end_rec()}));
}

int16_t core_inserting(int16_t status) {
    link_insert_after(free_rec(0, 9).data(), 0);
    return status;
}
int16_t failing_core() { return core_inserting(ST_ELEMENTS_FULL); }
int16_t succeeding_core() { return core_inserting(0); }

TEST_F(Transaction, SectionShapeRollsBackOrRebuilds) {
    enter({line_rec(30), end_rec()});
    EXPECT_EQ(exec_shape_b(failing_core, {true, true, true}), API_ELEMENTS_FULL);
    EXPECT_EQ(list(), (Records{line_rec(30), end_rec()}));
    EXPECT_EQ(h.stitch_table(), before);
    EXPECT_EQ(h.elements, entered.elements);

    EXPECT_EQ(exec_shape_b(succeeding_core, {false, false, true}), 0);
    EXPECT_EQ(list(), (Records{free_rec(0, 9), line_rec(30), end_rec()}));
    EXPECT_EQ(h.stitch(0), (HostBuffers::Stitch{1, 0, 0, 9}));
    EXPECT_EQ(end_y, 9);
}

}  // namespace
