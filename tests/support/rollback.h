// rollback.h -- the property every failing edit must keep: the host's buffers
// look as a query would leave them.
//
// A query (pgx_stno2gno) runs only the frame's entry: it regenerates the
// stitch table, the tags and words 0 and 1 from the host's records and
// writes no record back.  After a failed edit on the same input, the element
// slots 0 .. word 1 - 1, the stitch table, the tags and words 0 and 1 must be
// exactly what that query leaves.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <vector>

#include "support/host_buffers.h"
#include "vrn32_g2.h"

struct QueryView {
    uint16_t stitch_count = 0, element_count = 0;
    std::vector<uint8_t> elements, stitches, tags;
};

// What of the buffers the property speaks about, bounded by the buffer sizes.
inline QueryView query_view(const HostBuffers& h) {
    QueryView v;
    v.stitch_count = h.word(PW_STITCH_COUNT);
    v.element_count = h.word(PW_ELEMENT_COUNT);
    const size_t slots = v.element_count < LIM_ELEMENTS + 1 ? v.element_count : LIM_ELEMENTS + 1;
    const size_t stitches = v.stitch_count < LIM_STITCHES ? v.stitch_count : LIM_STITCHES;
    v.elements.assign(h.elements.begin(), h.elements.begin() + 8 * slots);
    v.stitches.assign(h.stitches.begin(), h.stitches.begin() + 6 * stitches);
    v.tags.assign(h.tags.begin(), h.tags.begin() + 2 * stitches);
    return v;
}

// What pgx_stno2gno on stitch 20000 leaves of the given input.
inline QueryView query_of(const HostBuffers& input) {
    HostBuffers q = input;
    pgx_stno2gno(q.stitches.data(), q.tags.data(), q.elements.data(), q.points.data(), q.params.data(), 20000);
    return query_view(q);
}

// Index of the first differing byte, or -1.
inline long first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return (long)i;
    return a.size() == b.size() ? -1 : (long)n;
}

// Success when `after` (the buffers after a failed edit of `input`) shows
// what a query of `input` shows.
inline ::testing::AssertionResult rolled_back(const HostBuffers& input, const HostBuffers& after) {
    const QueryView want = query_of(input), got = query_view(after);
    std::ostringstream why;
    if (got.stitch_count != want.stitch_count) why << " word 0 " << got.stitch_count << " != " << want.stitch_count;
    if (got.element_count != want.element_count)
        why << " word 1 " << got.element_count << " != " << want.element_count;
    const struct {
        const char* name;
        const std::vector<uint8_t>& got;
        const std::vector<uint8_t>& want;
        int record;
    } parts[] = {{"element slot", got.elements, want.elements, 8},
                 {"stitch", got.stitches, want.stitches, 6},
                 {"tag", got.tags, want.tags, 2}};
    for (const auto& p : parts) {
        const long at = first_difference(p.got, p.want);
        if (at >= 0) why << " " << p.name << " " << at / p.record << " differs";
    }
    if (why.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not rolled back:" << why.str();
}

// Success when the records `after` holds (after a successful edit)
// regenerate, through a query, to the stitch table it holds.
inline ::testing::AssertionResult regenerates(const HostBuffers& after) {
    HostBuffers again = after;
    pgx_stno2gno(again.stitches.data(), again.tags.data(), again.elements.data(), again.points.data(),
                 again.params.data(), 0);
    if (again.stitch_table() == after.stitch_table()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the records regenerate to other stitches (" << again.word(PW_STITCH_COUNT)
                                         << " against " << after.word(PW_STITCH_COUNT) << ")";
}
