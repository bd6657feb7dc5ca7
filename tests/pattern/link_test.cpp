// The link table and the routines that change the order of the records.
#include "pattern/link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "list_fixture.h"
#include "pattern/nav.h"
#include "pattern/records.h"
#include "support/attach.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint16_t END = LINK_END;
constexpr uint16_t UNL = LINK_UNLINKED;

struct Link : ::testing::Test {
    HostBuffers h;
    void SetUp() override {
        attach(h);
        link_clear();
    }
    std::vector<uint16_t> links(int n) const { return std::vector<uint16_t>(link_table, link_table + n); }
    // 0 -> 1 -> ... -> 4999 -> end: no slot free.
    void fill_table() {
        for (int s = 0; s < 4999; ++s) link_table_put(s, (uint16_t)(s + 1));
        link_table_put(4999, END);
    }
};

TEST_F(Link, NextAndSetNextCheckTheirSlots) {
    set_links({1, END});
    EXPECT_EQ(link_next(0), 1);
    EXPECT_EQ(link_next(1), -1);
    EXPECT_EQ(link_next(2), 0);
    EXPECT_EQ(link_next(5000), ST_ELEMENTS_FULL);
    EXPECT_EQ(link_next(-1), ST_FAIL);

    struct Case {
        int16_t slot, v, result;
    };
    const Case cases[] = {
        {3, 4999, 0}, {3, -1, 0}, {3, -2, 0}, {3, 5000, ST_FAIL}, {3, -33, 0},  // every negative value passes
        {5000, 1, ST_ELEMENTS_FULL}, {-1, 1, ST_ELEMENTS_FULL},
    };
    for (const Case& c : cases) {
        link_table_put(3, 7);
        EXPECT_EQ(link_set_next(c.slot, c.v), c.result) << c.slot << " " << c.v;
        EXPECT_EQ(link_table[3], c.result == 0 ? (uint16_t)c.v : 7) << c.slot << " " << c.v;
    }
}

TEST_F(Link, FindPrevCases) {
    set_links({2, END, 1, UNL});
    EXPECT_EQ(link_find_prev(1, 0), 2);
    EXPECT_EQ(link_find_prev(-1, 0), 1);  // the last record
    EXPECT_EQ(link_find_prev(0, 0), 4);   // the first free slot
    EXPECT_EQ(link_find_prev(-2, 0), 3);
    EXPECT_EQ(link_find_prev(2, 1), -1);  // the scan starts at from
    EXPECT_EQ(link_find_prev(2, -1), -1);
    fill_table();
    EXPECT_EQ(link_find_prev(0, 0), -1);
}

// What the step back must answer: the lowest entry from `from` on, below
// the capacity, that names v.
int16_t scan_prev(uint16_t v, int from) {
    if (from < 0) return ST_FAIL;
    for (int s = from; s < element_capacity && s < 5000; ++s)
        if (link_table[s] == v) return (int16_t)s;
    return ST_FAIL;
}

// The kept indexes answer exactly as the scans, whatever the edits did to the
// table: sound lists, broken ones with several names for one slot, entries
// beyond the capacity, restored copies and a smaller capacity.
TEST_F(Link, FindPrevAnswersAsTheScanAfterAnyEdits) {
    uint32_t seed = 12345;
    auto rnd = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const uint8_t rec[8] = {0xC4, 0, 0, 0, 1, 0, 0, 0};
    std::vector<uint16_t> saved(5000);
    for (int round = 0; round < 4000; ++round) {
        const uint16_t slot = (uint16_t)rnd(60);
        // A fresh record takes the lowest free slot but the head.
        int lowest_free = -1;
        for (int s = 1; s < element_capacity && lowest_free < 0; ++s)
            if (link_table[s] == LINK_FREE) lowest_free = s;
        switch (rnd(9)) {
            case 0: {
                const int16_t fresh = link_insert_after(rec, slot);
                if (fresh >= 0) ASSERT_EQ(fresh, lowest_free) << round;
                break;
            }
            case 1: link_delete(slot); break;
            case 2: link_replace(rec, slot); break;
            case 3: {
                uint16_t p, n;
                link_unlink((int16_t)slot, &p, &n);
                break;
            }
            case 4: link_table_put((int16_t)slot, (uint16_t)rnd(64)); break;  // a broken list
            case 5: link_table_put((int16_t)slot, rnd(2) ? END : UNL); break;
            case 6:
                if (rnd(4) == 0) link_free_unlinked();
                else link_append_new((int16_t)slot);
                break;
            case 7:
                if (rnd(2)) std::copy(link_table, link_table + 5000, saved.begin());
                else link_table_load(saved.data());
                break;
            case 8: element_capacity = rnd(4) == 0 ? (int16_t)(30 + rnd(30)) : LIM_ELEMENTS; break;
        }
        for (uint16_t v : {(uint16_t)rnd(64), (uint16_t)rnd(64), END, UNL, (uint16_t)0}) {
            const int16_t from = (int16_t)(rnd(3) == 0 ? rnd(64) : 0);
            ASSERT_EQ(link_find_prev((int16_t)v, from), scan_prev(v, from)) << round << " " << v << " " << from;
        }
    }
    element_capacity = LIM_ELEMENTS;
}

TEST_F(Link, FullTableRefusesEveryFreshSlotAndChangesNothing) {
    fill_table();
    const std::vector<uint16_t> table = links(5000);
    const std::vector<uint8_t> records = h.elements;
    const Bytes rec = {1, 2, 0, 0, 0, 0, 0, 0};
    uint16_t pos = 3, slot = 4;
    EXPECT_EQ(link_insert_after(rec.data(), 3), ST_ELEMENTS_FULL);
    EXPECT_EQ(link_replace(rec.data(), 3), ST_ELEMENTS_FULL);
    EXPECT_EQ(link_replace(rec.data(), 0), ST_ELEMENTS_FULL);  // full comes first, even for the head
    EXPECT_EQ(link_append_new(4999), ST_ELEMENTS_FULL);
    EXPECT_EQ(link_append_record(rec.data()), ST_ELEMENTS_FULL);
    EXPECT_EQ(link_chain_after(&pos, rec.data()), ST_ELEMENTS_FULL);
    EXPECT_EQ(link_reslot_marker(&slot, 2), ST_ELEMENTS_FULL);  // taken before anything is unlinked
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(slot, 4);
    EXPECT_EQ(links(5000), table);
    EXPECT_EQ(h.elements, records);
}

TEST_F(Link, InsertAfterTakesTheFirstFreeSlot) {
    set_links({1, 3, UNL, END});  // slot 2 unlinked, 4 free
    const Bytes rec = {1, 2, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(link_insert_after(rec.data(), 1), 4);
    EXPECT_EQ(links(5), (std::vector<uint16_t>{1, 4, UNL, END, 3}));
    EXPECT_EQ(h.record(4), rec);
    EXPECT_EQ(link_insert_after(rec.data(), 3), 5);  // after the last
    EXPECT_EQ(link_table[3], 5);
    EXPECT_EQ(link_table[5], END);
}

TEST_F(Link, DeleteCases) {
    set_links({1, 2, END, UNL});
    EXPECT_EQ(link_delete(2), 0);  // the last record: its predecessor becomes the last
    EXPECT_EQ(links(4), (std::vector<uint16_t>{1, END, UNL, UNL}));
    EXPECT_EQ(link_delete(3), ST_FAIL);     // unlinked
    EXPECT_EQ(link_delete(4), ST_FAIL);     // free
    EXPECT_EQ(link_delete(0), ST_FAIL);     // the head, though free slots exist
    EXPECT_EQ(link_delete(5000), ST_FAIL);  // beyond the table
    EXPECT_EQ(links(5), (std::vector<uint16_t>{1, END, UNL, UNL, 0}));
    EXPECT_EQ(link_delete(1), 0);
    EXPECT_EQ(link_table[0], END);
}

TEST_F(Link, UnlinkReportsBothNeighbours) {
    set_links({1, 2, 3, END});
    uint16_t prev = 0, next = 0;
    EXPECT_EQ(link_unlink(2, &prev, &next), 0);
    EXPECT_EQ(prev, 1);
    EXPECT_EQ(next, 3);
    EXPECT_EQ(links(4), (std::vector<uint16_t>{1, 3, UNL, END}));
    EXPECT_EQ(link_unlink(0, &prev, &next), ST_FAIL);  // the head has no predecessor
    EXPECT_EQ(link_unlink(-1, &prev, &next), ST_FAIL);
    EXPECT_EQ(link_unlink(5000, &prev, &next), ST_ELEMENTS_FULL);
    EXPECT_EQ(links(5), (std::vector<uint16_t>{1, 3, UNL, END, 0}));
}

TEST_F(Link, ReplaceAndReslotMoveARecordToAFreshSlot) {
    h.set_elements({{0xC8, 0x01, 0, 10, 1, 0, 0, 0}, {0xC8, 0x00, 0, 10, 2, 0, 0, 0}});
    set_links({1, 2, END});
    const Bytes rec = {0x88, 0, 0, 0x78, 5, 0, 0, 0};
    EXPECT_EQ(link_replace(rec.data(), 1), 3);
    EXPECT_EQ(links(4), (std::vector<uint16_t>{3, UNL, END, 2}));
    EXPECT_EQ(h.record(3), rec);
    EXPECT_EQ(h.record(1), (Bytes{0xC8, 0x01, 0, 10, 1, 0, 0, 0}));  // the old record stays intact

    uint16_t slot = 2;
    EXPECT_EQ(link_reslot_marker(&slot, 1), 0);
    EXPECT_EQ(slot, 4);
    EXPECT_EQ(h.record(4), (Bytes{0xC8, 0x01, 0, 10, 2, 0, 0, 0}));
    EXPECT_EQ(links(5), (std::vector<uint16_t>{3, UNL, UNL, 4, END}));

    EXPECT_EQ(rec_set_marker(4, 2), 0);  // in place
    EXPECT_EQ(h.record(4)[1], 0x02);
    EXPECT_EQ(link_replace(rec.data(), 1), ST_FAIL);  // no longer linked
    EXPECT_EQ(link_replace(rec.data(), 0), ST_FAIL);  // the head has no predecessor
    EXPECT_EQ(h.record(5), Bytes(8, 0));              // the free slot got nothing
    link_free_unlinked();
    EXPECT_EQ(links(5), (std::vector<uint16_t>{3, 0, 0, 4, END}));
}

TEST_F(Link, AppendAndChainAfter) {
    set_links({2, 0, END});
    list_tail = 0;
    const Bytes rec = {1, 31, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(link_append_record(rec.data()), 1);
    EXPECT_EQ(list_tail, 1);
    EXPECT_EQ(links(3), (std::vector<uint16_t>{2, END, 1}));
    EXPECT_EQ(h.record(1), rec);

    // The fresh slot ends the list; what followed pos is the caller's to relink.
    set_links({1, 2, END});
    uint16_t pos = 1;
    EXPECT_EQ(link_chain_after(&pos, rec.data()), 0);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(links(4), (std::vector<uint16_t>{1, 3, END, END}));
    EXPECT_EQ(link_append_new(-1), ST_FAIL);
    EXPECT_EQ(link_append_new(5000), ST_ELEMENTS_FULL);
}

TEST_F(Link, IsSequentialCases) {
    struct Case {
        const char* name;
        std::vector<uint16_t> next;
        int16_t result;
    };
    const Case cases[] = {
        {"in order", {1, 2, END}, 0},
        {"empty list", {END}, 0},
        {"out of order", {2, END, 1}, ST_FAIL},
        {"free entry before the end", {1, 0}, ST_CORRUPT},
        {"unlinked entry", {1, UNL}, ST_CORRUPT},
        {"out of order, then broken", {2, END, 3, 0}, ST_CORRUPT},
        {"link beyond the capacity", {1, 6000}, ST_CORRUPT},
        {"cycle", {1, 2, 1}, ST_CORRUPT},
        {"head links to itself", {0}, ST_CORRUPT},
    };
    for (const Case& c : cases) {
        set_links(c.next);
        EXPECT_EQ(link_is_sequential(), c.result) << c.name;
    }
    fill_table();
    EXPECT_EQ(link_is_sequential(), 0);
}

TEST_F(Link, SerialiseWritesTheListInOrder) {
    h.set_elements({{0xC8, 0, 0, 10, 1, 0, 0, 0}, {0x88, 0, 0, 0x78, 2, 0, 0, 0}, {1, 31, 0, 0, 0, 0, 0, 0}});
    std::vector<uint8_t> out(8 * 5001, 0xAA);

    set_links({END});
    EXPECT_EQ(link_serialise(out.data(), (int32_t)out.size()), 0);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), Bytes(8, 0));
    EXPECT_EQ(out[8], 0xAA);

    set_links({2, 3, 1, END});
    EXPECT_EQ(link_serialise(out.data(), (int32_t)out.size()), 3);
    EXPECT_EQ(Bytes(out.begin() + 8, out.begin() + 16), h.record(2));
    EXPECT_EQ(Bytes(out.begin() + 16, out.begin() + 24), h.record(1));
    EXPECT_EQ(Bytes(out.begin() + 24, out.begin() + 32), h.record(3));
    EXPECT_EQ(out[32], 0xAA);
}

TEST_F(Link, SerialiseOfABrokenListWritesNothing) {
    std::vector<uint8_t> out(8 * 5001, 0xAA);
    const std::vector<uint8_t> untouched = out;
    const std::vector<std::vector<uint16_t>> broken = {
        {1, 2, 1},     // cycle
        {1, 2, 0},     // free entry
        {1, UNL},      // unlinked entry
        {1, 7000},     // beyond the capacity
    };
    for (const auto& next : broken) {
        set_links(next);
        EXPECT_EQ(link_serialise(out.data(), (int32_t)out.size()), ST_CORRUPT);
        EXPECT_EQ(out, untouched);
    }
    set_links({1, 2, END});
    EXPECT_LT(link_serialise(out.data(), 16), 0);  // room for two of three records
    EXPECT_EQ(out, untouched);
    EXPECT_EQ(link_serialise(out.data(), 24), 2);
}

TEST_F(Link, ResetsAndCut) {
    h.set_elements({{0xC8, 0, 0, 10, 1, 0, 0, 0}, {0xC8, 0, 0, 10, 1, 0, 0, 0}});
    set_links({1, 2, 3, 4, END, UNL});
    EXPECT_EQ(link_cut_after(2), 0);
    EXPECT_EQ(links(6), (std::vector<uint16_t>{1, 2, END, 0, 0, UNL}));
    EXPECT_EQ(list_tail, 2);
    EXPECT_EQ(element_cursor, 2);
    set_links({1, 2, 1});
    EXPECT_EQ(link_cut_after(0), ST_CORRUPT);  // the cycle ends the freeing
    EXPECT_EQ(link_table[0], END);

    link_free_slot(3, UNL, 0x5A);
    EXPECT_EQ(link_table[3], UNL);
    EXPECT_EQ(h.record(3), Bytes(8, 0x5A));
    link_free_slot(5000, 1, 0x5A);  // beyond the table: nothing

    list_tail = element_cursor = 7;
    link_reset();
    EXPECT_EQ(links(4), (std::vector<uint16_t>{END, 0, 0, 0}));
    EXPECT_EQ(list_tail, 0);
    EXPECT_EQ(element_cursor, 0);
    EXPECT_EQ(h.record(1)[0], 0xC8);
    link_reset_all();
    EXPECT_EQ(h.record(1), Bytes(8, 0));
    EXPECT_EQ(link_table[0], END);
}

}  // namespace
