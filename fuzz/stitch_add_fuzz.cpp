// stitch_add_fuzz.cpp -- fuzz target: any bytes as a host's buffers, and
// one of the stitch edits at the cursor stitch.  The input's argument is the
// cursor (word 14); point-list entry 1 is the vector, (0, 7) when the input
// gives fewer than two entries.  Word 33, which no edit reads, picks the
// export (mod 14): 0 adds a stitch (pdm1stadd), 1..13 are the other stitch
// edits and the length, speed, code and value edits, in the header's order.
//
// Properties, whatever the bytes: those of every editing call
// (edit_harness.h): the result is 0, a positive API code or the export's
// own raw value (pdmcdedel may answer -32 when the code stitch has no
// element, as hosts know it); a failed call leaves what a query of the same
// input leaves; a successful one leaves records that regenerate to what it
// returned; and the same input gives the same bytes again after another
// pattern ran.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/edit_harness.h"
#include "fuzz/harness.h"
#include "vrn32_g2.h"

namespace {

enum { STITCHES, TAGS, ELEMENTS, POINTS, PARAMS };

void lay_out_edit(const fuzz::Input& in, fuzz::Host& h) {
    fuzz::lay_out(in, h);
    h.part[PARAMS][2 * PW_RANGE_START] = (uint8_t)in.arg;
    h.part[PARAMS][2 * PW_RANGE_START + 1] = (uint8_t)(in.arg >> 8);
    if (in.points.size() < 8) {
        const uint8_t entry1[4] = {0, 0, 7, 0};
        std::memcpy(h.part[POINTS] + 4, entry1, 4);
    }
}

fuzz::Outcome run_checked(const fuzz::Input& in) {
    fuzz::Host h;
    lay_out_edit(in, h);
    const edit_exports::Export* rows[edit_exports::EXPORT_COUNT];
    const int n = fuzz::family_rows(edit_exports::STITCH_EDITS, rows, edit_exports::EXPORT_COUNT);
    return fuzz::edit_checked(h, *rows[h.word(PW_UNUSED_33) % n], edit_exports::Call{});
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
