// stitch_add_fuzz.cpp -- fuzz target: any bytes as a host's buffers, and
// one of the stitch edits at the cursor stitch.  The input's argument is the
// cursor (word 14); point-list entry 1 is the vector, (0, 7) when the input
// gives fewer than two entries.  Word 33, which no edit reads, picks the
// export (mod 14): 0 adds a stitch (pdm1stadd), 1..13 are the other stitch
// edits and the length, speed, code and value edits, in the header's order.
//
// Properties, whatever the bytes:
//   - the result is 0 or a positive API code (pdmcdedel may answer -32 when
//     the code stitch has no element, as hosts know it);
//   - a failed call leaves the element slots 0 .. word 1 - 1, the stitch
//     table, the tags and words 0 and 1 exactly as a query (pgx_stno2gno) of
//     the same input leaves them;
//   - after a successful call the host's records regenerate to the stitch
//     table, tags and stitch count the call returned;
//   - the same input gives the same bytes again after another pattern ran.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/harness.h"
#include "vrn32_g2.h"

namespace {

enum { STITCHES, TAGS, ELEMENTS, POINTS, PARAMS };

[[noreturn]] void fail(const char* what, long a = 0, long b = 0) {
    std::fprintf(stderr, "fuzz property broken: %s (%ld, %ld)\n", what, a, b);
    std::abort();
}

void expect(bool ok, const char* what, long a = 0, long b = 0) {
    if (!ok) fail(what, a, b);
}

// What the rollback property speaks about.
struct View {
    uint16_t stitch_count = 0, element_count = 0;
    std::vector<uint8_t> elements, stitches, tags;
    bool operator==(const View&) const = default;
};

View view_of(const fuzz::Host& h) {
    View v;
    v.stitch_count = h.word(PW_STITCH_COUNT);
    v.element_count = h.word(PW_ELEMENT_COUNT);
    const size_t slots = v.element_count < LIM_ELEMENTS + 1 ? v.element_count : LIM_ELEMENTS + 1;
    const size_t stitches = v.stitch_count < LIM_STITCHES ? v.stitch_count : LIM_STITCHES;
    v.elements.assign(h.part[ELEMENTS], h.part[ELEMENTS] + 8 * slots);
    v.stitches.assign(h.part[STITCHES], h.part[STITCHES] + 6 * stitches);
    v.tags.assign(h.part[TAGS], h.part[TAGS] + 2 * stitches);
    return v;
}

void copy_host(const fuzz::Host& from, fuzz::Host& to) {
    for (int b = 0; b < 5; ++b) std::memcpy(to.part[b], from.part[b], fuzz::Host::size[b]);
}

// The host's buffers after a query of them.
View queried(const fuzz::Host& h) {
    fuzz::Host q;
    copy_host(h, q);
    pgx_stno2gno(q.part[0], q.part[1], q.part[2], q.part[3], q.part[4], 20000);
    return view_of(q);
}

void lay_out_edit(const fuzz::Input& in, fuzz::Host& h) {
    fuzz::lay_out(in, h);
    h.part[PARAMS][2 * PW_RANGE_START] = (uint8_t)in.arg;
    h.part[PARAMS][2 * PW_RANGE_START + 1] = (uint8_t)(in.arg >> 8);
    if (in.points.size() < 8) {
        const uint8_t entry1[4] = {0, 0, 7, 0};
        std::memcpy(h.part[POINTS] + 4, entry1, 4);
    }
}

struct Export {
    int16_t(VRN_CALL* call)(void*, void*, void*, void*, void*);
    int16_t raw;  // the one negative result the export may hand back, or 0
};

const Export exports[] = {
    {pdm1stadd, 0}, {pdmsamadd, 0}, {pdm1stdel, 0}, {pdmsitdel, 0}, {pdm1stmov, 0},
    {pdm1stkot, 0}, {pdmnuistt, 0}, {pdmalllen, 0}, {pdmnstlen, 0}, {pdmallspd, 0},
    {pdmnstspd, 0}, {pdmcdeadd, 0}, {pdmcdedel, ST_NOT_FOUND}, {pdmdzdata, 0},
};

fuzz::Outcome run_checked(const fuzz::Input& in) {
    fuzz::Host h;
    lay_out_edit(in, h);
    const View want = queried(h);

    fuzz::Outcome o;
    const Export& edit = exports[h.word(PW_UNUSED_33) % (sizeof exports / sizeof exports[0])];
    o.result = edit.call(h.part[0], h.part[1], h.part[2], h.part[3], h.part[4]);
    expect(o.result >= 0 || o.result == edit.raw, "a negative result reached the host", o.result);
    if (o.result != 0) {
        const View got = view_of(h);
        expect(got.stitch_count == want.stitch_count, "word 0 differs from a query's", got.stitch_count,
               want.stitch_count);
        expect(got.element_count == want.element_count, "word 1 differs from a query's", got.element_count,
               want.element_count);
        expect(got == want, "a failed edit left other records, stitches or tags than a query", o.result);
    } else {
        View returned = view_of(h);
        const View again = queried(h);
        // Word 1 may differ: a table that stops at a code 8 or 30 before the
        // end record gets one more end record from every exit, which a query
        // does not count.
        expect(returned.stitch_count == again.stitch_count && returned.stitches == again.stitches &&
                   returned.tags == again.tags,
               "the records do not regenerate to the stitches returned", returned.stitch_count,
               again.stitch_count);
    }
    for (int b = 0; b < 5; ++b) o.bytes[b].assign(h.part[b], h.part[b] + fuzz::Host::size[b]);
    return o;
}

// Run between the two runs of an input: a valued zigzag line with tacks,
// edited inside its start tack, leaves code positions and flags behind.
const uint8_t stir_bytes[] = {
    0x02, 0x00, 0x00, 0x00, 0x00,                    // cursor 2
    0x01, 0x24, 0x02, 0x03, 0x00, 0x00, 0x00, 0x00,  // '$' one stroke of 3
    0xCA, 0x00, 0x00, 0x0A, 0x3C, 0x00, 0x00, 0x00,  // zigzag line (60, 0)
    0x01, 0x20, 0x00, 0x00, 0x00, 0x00, 0x04, 0x0A,  // ' ' kind 0
    0x01, 0x2A, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00,  // '*' 5
    0x01, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // end
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Input in = fuzz::parse(data, size);
    const fuzz::Outcome once = run_checked(in);
    run_checked(fuzz::parse(stir_bytes, sizeof stir_bytes));
    fuzz::expect_same(once, run_checked(in));
    return 0;
}
