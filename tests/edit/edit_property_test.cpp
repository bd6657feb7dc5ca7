// The rollback property over every editing export: seeded patterns of every
// element kind and mode, random arguments valid and invalid, and for every
// call the properties of edit_property.h (a failure leaves what a query
// leaves, a success regenerates to what it returned) plus guard bytes on
// both sides of every buffer and output, which no call may touch.
//
// Exports held to something else than the plain rollback, as the table in
// edit_exports.h states (the first keeps a partial change on failure on
// purpose):
//   - pgx_split_multiple (KEEPS_TABLE): a failed split leaves without the
//     exit, so the records and words 0 and 1 are the host's, but the stitch
//     table and the tags may show the expansion that failed;
//   - the queries (QUERY: pdhoffnogt, pdhtjynogt, pdh_zgichi, pdh_tmichi,
//     pdh_nuicen, pgx_sectioncen, pgx_returnend_chk, pgx_stno2gno2) write no
//     record back, whatever they answer;
//   - pdmnuistt would keep its changes and answer 51 when the machine
//     refused the move of the sewing start; the machine-service placeholder
//     never refuses, so it is held to the rollback like the others;
//   - pgx_linetypechng's -44 and pgx_rotate's -38 (the new origin or end
//     outside 16 bits, entry 2 then unwritten) report a completed change
//     (held to the regeneration property);
//   - pgx_codechk and pdarcrck (NO_FRAME) run no frame and change nothing
//     but the marks; pdh_ksnchk (NO_FRAME_POINTS) only corrects the point
//     list's last entry, and only when it succeeds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/edit_exports.h"
#include "support/edit_property.h"
#include "support/host_buffers.h"
#include "support/pattern_gen.h"
#include "support/rollback.h"
#include "vrn32_g2.h"

namespace {

using edit_property::buffer_bytes;

constexpr size_t GUARD = 64;
constexpr uint8_t GUARD_BYTE = 0xA5;

// The host's five buffers, the marks of the code check and three outputs,
// each with guard bytes before and after.
class Guarded {
public:
    Guarded() {
        for (int b = 0; b < 5; ++b) block[b].assign(buffer_bytes[b] + 2 * GUARD, GUARD_BYTE);
        block[5].assign(2 * LIM_STITCHES + 2 * GUARD, GUARD_BYTE);
        for (int k = 0; k < 3; ++k) block[6 + k].assign(2 + 2 * GUARD, GUARD_BYTE);
        for (int b = 0; b < 5; ++b) part[b] = block[b].data() + GUARD;
    }
    uint8_t* part[5];
    uint16_t* marks() { return reinterpret_cast<uint16_t*>(block[5].data() + GUARD); }
    uint16_t* out(int k) { return reinterpret_cast<uint16_t*>(block[6 + k].data() + GUARD); }

    // The first guard byte that changed, as "block offset", or "".
    std::string touched() const {
        for (int b = 0; b < 9; ++b) {
            const size_t end = block[b].size();
            for (size_t i = 0; i < GUARD; ++i)
                if (block[b][i] != GUARD_BYTE || block[b][end - 1 - i] != GUARD_BYTE)
                    return "guard of block " + std::to_string(b) + " touched";
        }
        return "";
    }
    void copy_from(const Guarded& other) {
        for (int b = 0; b < 5; ++b) std::memcpy(part[b], other.part[b], buffer_bytes[b]);
    }

private:
    std::vector<uint8_t> block[9];
};

// The pattern regenerated once, as a host holds it between calls; every
// third one closed first (a code 2 and a feed back to the start), as a host
// closes a pattern, so that the edits meet closed patterns too.
void load(Guarded& g, uint32_t seed) {
    const pattern_gen::Pattern p = pattern_gen::editing_pattern(seed);
    for (int b = 0; b < 5; ++b) std::memset(g.part[b], 0, buffer_bytes[b]);
    for (size_t r = 0; r < p.records.size() && r < LIM_ELEMENTS; ++r)
        std::memcpy(g.part[edit_property::ELEMENTS] + 8 * (r + 1), p.records[r].data(), 8);
    if (seed % 3 == 0) pgx_returnend_make(g.part[0], g.part[1], g.part[2], g.part[3], g.part[4], 0);
    pgx_stno2gno(g.part[0], g.part[1], g.part[2], g.part[3], g.part[4], 20000);
}

// Even-pitch polylines regenerate tens of times slower than the other
// kinds (their pitch search divides every element again and again), so
// patterns with one get fewer calls.
bool has_even_pitch(const Guarded& g, uint16_t elements) {
    for (int slot = 1; slot < elements && slot <= LIM_ELEMENTS; ++slot) {
        const uint8_t shape = g.part[edit_property::ELEMENTS][8 * slot];
        if ((shape & EK_POINT_BIT) && (shape & EK_KIND_MASK) == EK_POLYLINE_EVEN) return true;
    }
    return false;
}

std::string words_text(const std::vector<uint8_t>& params) {
    std::string out;
    for (int w = 0; w < PW_WORDS; ++w) out += " " + std::to_string(edit_property::word_of(params.data(), w));
    return out;
}

// Calls per export and pattern, and patterns: thousands of calls per export.
// The sanitizer build runs the same calls on fewer patterns.
#if defined(__SANITIZE_ADDRESS__)
constexpr int PATTERNS = 50;
#else
constexpr int PATTERNS = 200;
#endif
// Larger patterns add time, not cases.
constexpr uint16_t MAX_STITCHES = 1000;
constexpr int CALLS = 12;

class EditProperty : public ::testing::TestWithParam<edit_exports::Family> {};

TEST_P(EditProperty, EveryExportRollsBackOrRegenerates) {
    const edit_exports::Family family = GetParam();
    bool any = false;
    for (const edit_exports::Export& e : edit_exports::exports) any = any || e.family == family;
    if (!any) GTEST_SKIP() << "no export of this family yet";    Guarded base, work;
    // The record array of the RECORDS calls, at its largest.
    std::vector<uint8_t> replacement(8 * (LIM_ELEMENTS + 1));
    pattern_gen::Rng records_rng{77};
    edit_exports::draw_records(records_rng, replacement.data(), LIM_ELEMENTS + 1);
    edit_property::Copy scratch;
    std::vector<int> successes(edit_exports::EXPORT_COUNT), failures(edit_exports::EXPORT_COUNT);
    // The first broken call of each export; it is not called again.
    std::vector<std::string> broken(edit_exports::EXPORT_COUNT);
    pattern_gen::Rng rng{20u + (unsigned)family};
    for (uint32_t seed = 0; seed < PATTERNS; ++seed) {
        load(base, seed);
        const uint16_t stitches = edit_property::word_of(base.part[4], PW_STITCH_COUNT);
        const uint16_t elements = edit_property::word_of(base.part[4], PW_ELEMENT_COUNT);
        if (stitches > MAX_STITCHES) continue;
        // A query of the pattern as the host holds it: the same whatever the
        // words of the call (checked now and then below), so it is worked
        // out once.
        const edit_property::View query = edit_property::query_of(base.part, scratch);
        const int calls = has_even_pitch(base, elements) ? CALLS / 6 : CALLS;
        for (int x = 0; x < edit_exports::EXPORT_COUNT; ++x) {
            const edit_exports::Export& e = edit_exports::exports[x];
            if (e.family != family) continue;
            for (int k = 0; k < calls && broken[x].empty(); ++k) {
                work.copy_from(base);
                edit_exports::Call c;
                for (int o = 0; o < 3; ++o) c.out[o] = work.out(o);
                c.marks = work.marks();
                c.records = replacement.data();
                edit_exports::draw_arguments(e, rng, stitches, elements, work.part[2], work.part[4], work.part[3], c);
                const std::vector<uint8_t> words(work.part[4], work.part[4] + PARAM_BUFFER_BYTES);
                int16_t r = 0;
                std::string why;
                if (rng.chance(10) && !(edit_property::query_of(work.part, scratch) == query))
                    why = " a query depends on the call's words";
                why += edit_property::checked_call(e, e.fn, work.part, c, scratch, &r, &query);
                if (!(why + work.touched()).empty()) {
                    broken[x] = why + work.touched() + " (seed " + std::to_string(seed) + " call " + std::to_string(k) +
                                " result " + std::to_string(r) + " a " + std::to_string(c.a) + " b " +
                                std::to_string(c.b) + " words" + words_text(words) + ")";
                    ADD_FAILURE() << e.name << ":" << broken[x];
                }
                ++(edit_exports::failed(e, r) ? failures : successes)[x];
            }
        }
    }
    // Each export must both succeed and fail on these patterns, or the
    // property says little about it.
    for (int x = 0; x < edit_exports::EXPORT_COUNT; ++x) {
        const edit_exports::Export& e = edit_exports::exports[x];
        if (e.family != family) continue;
        EXPECT_GT(successes[x], 0) << e.name << " never succeeded";
        if (e.shape != edit_exports::CODE_CHECK) EXPECT_GT(failures[x], 0) << e.name << " never failed";
        std::printf("%-20s %5d succeeded %5d failed\n", e.name, successes[x], failures[x]);
    }
}

// A cursor word with bit 15 set passes the signed test against word 0 and
// fails the stitch read; the host gets that mapped (51), never a raw -1,
// and the pattern as a query leaves it.
TEST(EditFaults, NegativeCursorOfTheSectionEditsIsMapped) {
    using Five = int16_t(VRN_CALL*)(void*, void*, void*, void*, void*);
    const struct {
        const char* name;
        Five fn;
        uint16_t op;
    } cases[] = {{"pdh_tjyarns", pdh_tjyarns, 8}, {"pdhzigzag", pdhzigzag, 2}, {"pdhtomeni", pdhtomeni, 2}};
    for (const auto& c : cases) {
        for (uint16_t cursor : {0xFFFF, 0x8000}) {
            HostBuffers h;
            h.set_elements({feed_rec(20, 0), point_rec(0xC8, 0, 0, 10, 60, 0), end_rec()});
            h.set_word(PW_CURSOR, cursor);
            h.set_word(PW_OP_KIND, c.op);
            h.set_word(PW_MULTI_COUNT, 2);
            h.set_word(PW_ZIGZAG_WIDTH, 10);
            h.set_word(PW_PITCH, 10);
            const HostBuffers input = h;
            EXPECT_EQ(c.fn(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()),
                      API_FAILED)
                << c.name << " cursor " << cursor;
            EXPECT_TRUE(rolled_back(input, h)) << c.name;
        }
    }
}

// A zigzag element without a ' ' record of its own sews with the zigzag
// pitch and kind the walk carries from the element before it, which at the
// start of a walk are word 7 and word 13.  The exit rebuilds more than once
// (the trial, the compaction, again after appending the end record behind a
// table that stops at a code 30); each rebuild must start as the entry does,
// or the stitches handed back are not what the records give on the next
// call.
TEST(EditFaults, EveryExitRebuildStartsAsTheEntry) {
    for (uint8_t zigzag_kind : {0, 2}) {
        HostBuffers h;
        h.set_elements({point_rec(0xCA, 0, 0, 20, 0, 100), point_rec(0xCA, 0, 0, 20, 100, 0),
                        {1, 0x20, 0, 0, 0, zigzag_kind, 4, 30}, func_rec(30), end_rec()});
        h.set_word(PW_SCALE_X, 1500);
        h.set_word(PW_SCALE_Y, 1500);
        ASSERT_EQ(pgx_expcnt(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()),
                  0);
        HostBuffers again = h;
        pgx_stno2gno(again.stitches.data(), again.tags.data(), again.elements.data(), again.points.data(),
                     again.params.data(), 20000);
        EXPECT_EQ(again.stitch_table(), h.stitch_table()) << "zigzag kind " << (int)zigzag_kind;
        EXPECT_EQ(again.tag_table(), h.tag_table()) << "zigzag kind " << (int)zigzag_kind;
    }
}

// The cut of a range rebuilds its cut list itself before the exit; when the
// cut leaves the list in slot order the exit does not rebuild again, so that
// rebuild must start from the caller's words 7 and 13 too.  Two zigzag
// polylines, the first without a ' ' record of its own, cut at stitches 11
// and 56.
TEST(EditFaults, CutRebuildStartsAsTheEntry) {
    HostBuffers h;
    h.set_elements({
        {0x88, 0x00, 0x00, 0x78, 0x21, 0x01, 0x8F, 0xFF},
        {0x01, 0x2A, 0x58, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0xDA, 0x01, 0x00, 0x1E, 0xB6, 0xFF, 0x94, 0x00},
        {0xDA, 0x01, 0x00, 0x1E, 0x86, 0xFF, 0x3D, 0x00},
        {0xDA, 0x01, 0x00, 0x1E, 0x80, 0xFF, 0xE4, 0xFF},
        {0xDA, 0x00, 0x00, 0x1E, 0xF6, 0xFF, 0x79, 0x00},
        {0xDA, 0x01, 0x00, 0x1E, 0x6A, 0x00, 0xCC, 0xFF},
        {0xDA, 0x01, 0x00, 0x1E, 0x6B, 0xFF, 0xF0, 0xFF},
        {0xDA, 0x00, 0x00, 0x1E, 0x5D, 0x00, 0xBD, 0xFF},
        {0x01, 0x20, 0x00, 0x00, 0x00, 0x02, 0x16, 0x14},
        {0x01, 0x2A, 0x54, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x01, 0x07, 0x1A, 0x00, 0x5B, 0x00, 0x00, 0x00},
        {0x01, 0x19, 0xF1, 0x00, 0xB5, 0x00, 0x6F, 0x9C},
        {0x0B, 0x91, 0xDC, 0x55, 0x00, 0x00, 0x77, 0x00},
        {0xC8, 0x00, 0x00, 0x29, 0x5E, 0xFF, 0x00, 0x01},
        {0x01, 0x2A, 0xDC, 0x00, 0x00, 0x14, 0xF2, 0x00},
        {0x00, 0x00, 0x00, 0x00, 0x01, 0x1F, 0x00, 0x00}});
    h.set_word(PW_RANGE_START, 11);
    h.set_word(PW_RANGE_END, 56);
    uint16_t first = 0, last = 0;
    ASSERT_EQ(pgx_sttend_bun(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                             &first, &last),
              0);
    HostBuffers again = h;
    pgx_stno2gno(again.stitches.data(), again.tags.data(), again.elements.data(), again.points.data(),
                 again.params.data(), 20000);
    EXPECT_EQ(again.stitch_table(), h.stitch_table());
    EXPECT_EQ(again.tag_table(), h.tag_table());
}

// The entry normalises a table once more when its rebuild left it
// unsettled; the exit's compaction must too, or a feed run's last stitch
// handed back keeps code 3 where the next call makes it 27.  A mirrored copy
// (mode 14) of a pattern whose feeds stand around a stray code record.
TEST(EditFaults, ExitCompactionNormalisesAsTheEntry) {
    HostBuffers h;
    h.set_elements({
        {0x88, 0x00, 0x00, 0x78, 0x3F, 0xFF, 0x27, 0x01},
        {0x01, 0x24, 0x06, 0x28, 0x00, 0x00, 0x00, 0x00},
        {0xD0, 0x09, 0x40, 0x22, 0x51, 0xFF, 0xCE, 0xFF},
        {0xD0, 0x08, 0x40, 0x22, 0xCA, 0xFF, 0x4D, 0xFF},
        {0x01, 0x20, 0xF5, 0xFF, 0x04, 0x00, 0x00, 0x00},
        {0x01, 0x2A, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x88, 0x00, 0x00, 0x78, 0xEE, 0xFE, 0xE6, 0xFE},
        {0x01, 0x2A, 0x9E, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x01, 0x24, 0x06, 0x06, 0xEB, 0x00, 0x00, 0x00},
        {0x88, 0x00, 0x00, 0x08, 0x19, 0x24, 0x01, 0x06},
        {0x03, 0x01, 0x00, 0x00, 0x78, 0x00, 0x00, 0x00},
        {0xCA, 0x90, 0x00, 0x2C, 0x72, 0x18, 0x00, 0x00},
        {0x01, 0x20, 0x09, 0x00, 0x03, 0x03, 0x18, 0x10},
        {0x01, 0xE3, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00},
        {0x00, 0xDE, 0x91, 0x01, 0x19, 0x42, 0x00, 0xA5},
        {0xFF, 0xDE, 0x91, 0x00, 0x08, 0x87, 0x00, 0x89},
        {0xFF, 0xDE, 0x91, 0x00, 0x08, 0x00, 0x00, 0x00}});
    h.set_word(PW_OP_KIND, 14);
    ASSERT_EQ(pdhtainno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()), 0);
    HostBuffers again = h;
    pgx_stno2gno(again.stitches.data(), again.tags.data(), again.elements.data(), again.points.data(),
                 again.params.data(), 20000);
    EXPECT_EQ(again.stitch_table(), h.stitch_table());
    EXPECT_EQ(again.tag_table(), h.tag_table());
}

std::string family_test_name(const ::testing::TestParamInfo<edit_exports::Family>& info) {
    static const char* const names[] = {"StitchEdits", "Creation", "Sections", "Transforms", "Checks"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Families, EditProperty,
                         ::testing::Values(edit_exports::STITCH_EDITS, edit_exports::CREATION, edit_exports::SECTIONS,
                                           edit_exports::TRANSFORMS, edit_exports::CHECKS),
                         family_test_name);

}  // namespace
