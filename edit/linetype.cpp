// linetype.cpp -- the line-type change of a section and the merge of short
// straight stitches into splines.
//
// The merge rewrites records in their slots, which no link-table restore
// undoes, so it keeps the element records and the stitch table and puts them
// back when its rebuild fails: a failed merge leaves the host's pattern as
// the frame's entry left it.  Either way the host's point list and the
// words an edit keeps are as the host passed them.
#include "edit/linetype.h"

#include <cstring>

#include "edit/transaction.h"
#include "frame/frame.h"
#include "frame/host.h"
#include "generate/geo_base.h"
#include "pattern/backup.h"
#include "pattern/records.h"

// ---- merge of short stitches -------------------------------------------------

static bool is_sewn_line(const decoded_element& d) { return d.kind == 1 && d.type == EK_LINE; }

static bool short_enough(const decoded_element& d, int16_t max_length) {
    return geo_hypot(d.dx, d.dy) <= max_length;
}

// A line continues a run when it repeats the run's first record in
// everything but marker and move.
static bool continues_run(const uint8_t head[8], const uint8_t rec[8]) {
    return rec[0] == head[0] && (rec[1] & 0xF8) == (head[1] & 0xF8) && rec[2] == head[2] && rec[3] == head[3];
}

// Record slot as a spline point with the given marker, re-encoded in place.
static void rewrite_as_spline(int16_t slot, decoded_element d, uint8_t marker) {
    d.type = EK_SPLINE;
    d.marker = marker;
    uint8_t rec[8];
    rec_read(slot, rec);
    if (rec_encode(&d, rec) == 0) rec_write(slot, rec);
}

// Slot order is list order right after the entry.  Only sewn lines start a
// run, and a line joins one only when it has the run's head; anything else
// (free stitches, curves, feeds, codes, other lines) ends it untouched.
static void merge_runs(int16_t max_length) {
    const int16_t count = pw_i(PW_ELEMENT_COUNT);
    uint8_t head[8] = {};
    bool joined = false;  // record s was joined to the run by the step before
    for (int16_t s = 0; s < count; ++s) {
        uint8_t rec[8];
        if (rec_read(s, rec) != 0) break;
        decoded_element d{};
        rec_decode(rec, &d);
        if (!(joined || is_sewn_line(d)) || !short_enough(d, max_length)) {
            joined = false;
            continue;
        }
        if (!joined) std::memcpy(head, rec, 8);
        rewrite_as_spline(s, d, EA_MARK_NEXT);

        uint8_t next[8];
        decoded_element n{};
        joined = s + 1 < count && rec_read((int16_t)(s + 1), next) == 0 && rec_decode(next, &n) == 0 &&
                 is_sewn_line(n) && short_enough(n, max_length) && continues_run(head, next);
        if (joined) rewrite_as_spline((int16_t)(s + 1), n, EA_MARK_LAST);
        else rewrite_as_spline(s, d, EA_MARK_LAST);
    }
}

int16_t ltype_merge_short_lines(int16_t max_length) {
    backup_elements_save();
    backup_stitches_save();
    // The rebuild uses the point list and words as scratch; no transaction
    // keeps them here, so the merge does.
    edit_params_save();
    merge_runs(max_length);
    // No closing is re-made; the rebuild starts from word 0 = 0, so the
    // stitch backup is not used as its scratch.
    const int16_t status = edit_finish(0, 1);
    edit_params_restore();
    if (status != 0) {
        backup_elements_restore();
        backup_stitches_restore();
    }
    return status;
}

extern "C" int16_t VRN_CALL pgx_gdate_merge(void* stitches, void* tags, void* elements, void* points, void* params,
                                            int16_t max_length) {
    const int16_t r = api_enter((uint8_t*)stitches, (uint8_t*)tags, (uint8_t*)elements, (uint8_t*)points,
                                (uint8_t*)params);
    if (r != 0) return r;
    return ltype_merge_short_lines(max_length);
}
