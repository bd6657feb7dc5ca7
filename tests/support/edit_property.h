// edit_property.h -- the properties every call of an editing export keeps,
// whatever the pattern and the arguments, checked on raw host buffers so that
// the property test and the fuzz targets share them:
//   - the result is one the export may give (edit_exports.h);
//   - a failure leaves the element slots 0 .. word 1 - 1, the stitch table,
//     the tags and words 0 and 1 as a query (pgx_stno2gno, stitch 20000) of
//     the same input leaves them, as far as the export's row promises;
//   - after a success the records regenerate to the stitches, tags and
//     stitch count the call handed back.
// The buffers' edges are the callers' business (guard bytes, exact heap
// blocks under the sanitizers).
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/edit_exports.h"
#include "vrn32_g2.h"

namespace edit_property {

inline const size_t buffer_bytes[5] = {STITCH_BUFFER_BYTES, TAG_BUFFER_BYTES, ELEMENT_BUFFER_BYTES,
                                       POINT_BUFFER_BYTES, PARAM_BUFFER_BYTES};
enum { STITCHES, TAGS, ELEMENTS, POINTS, PARAMS };

inline uint16_t word_of(const uint8_t* params, int n) { return (uint16_t)(params[2 * n] | (params[2 * n + 1] << 8)); }

// What the rollback property speaks about.
struct View {
    uint16_t stitch_count = 0, element_count = 0;
    std::vector<uint8_t> elements, stitches, tags;
};

inline View view_of(const uint8_t* const b[5]) {
    View v;
    v.stitch_count = word_of(b[PARAMS], PW_STITCH_COUNT);
    v.element_count = word_of(b[PARAMS], PW_ELEMENT_COUNT);
    const size_t slots = v.element_count < LIM_ELEMENTS + 1 ? v.element_count : LIM_ELEMENTS + 1;
    const size_t stitches = v.stitch_count < LIM_STITCHES ? v.stitch_count : LIM_STITCHES;
    v.elements.assign(b[ELEMENTS], b[ELEMENTS] + 8 * slots);
    v.stitches.assign(b[STITCHES], b[STITCHES] + 6 * stitches);
    v.tags.assign(b[TAGS], b[TAGS] + 2 * stitches);
    return v;
}

// A host's five buffers at their documented sizes, for the copies the
// checks take.
struct Copy {
    std::vector<uint8_t> part[5];
    Copy() {
        for (int b = 0; b < 5; ++b) part[b].resize(buffer_bytes[b]);
    }
    void take(const uint8_t* const from[5]) {
        for (int b = 0; b < 5; ++b) std::memcpy(part[b].data(), from[b], buffer_bytes[b]);
    }
    uint8_t* const* pointers() {
        for (int b = 0; b < 5; ++b) ptr[b] = part[b].data();
        return ptr;
    }
    void query() {
        uint8_t* const* p = pointers();
        pgx_stno2gno(p[0], p[1], p[2], p[3], p[4], 20000);
    }

private:
    uint8_t* ptr[5];
};

inline std::string differs(const char* what, const std::vector<uint8_t>& got, const std::vector<uint8_t>& want,
                           int record) {
    if (got == want) return "";
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    return std::string(" ") + what + " " + std::to_string(at / record) + " differs";
}

inline bool operator==(const View& a, const View& b) {
    return a.stitch_count == b.stitch_count && a.element_count == b.element_count && a.elements == b.elements &&
           a.stitches == b.stitches && a.tags == b.tags;
}

// What a query of these buffers leaves; `scratch` is overwritten.
inline View query_of(const uint8_t* const b[5], Copy& scratch) {
    scratch.take(b);
    scratch.query();
    return view_of(scratch.pointers());
}

// Runs one call of `e` (through `fn`) on `work` and checks it; `scratch` is
// reused between calls.  `known` is what a query of `work` leaves when the
// caller knows it already (null: it is worked out here).  Returns what
// broke, empty when nothing did, and the call's result in *result.
inline std::string checked_call(const edit_exports::Export& e, edit_exports::GenericFn fn, uint8_t* const work[5],
                                const edit_exports::Call& c, Copy& scratch, int16_t* result,
                                const View* known = nullptr) {
    const bool frame = e.failure != edit_exports::NO_FRAME && e.failure != edit_exports::NO_FRAME_POINTS;
    View want;
    if (!frame)
        scratch.take(work);
    else if (known)
        want = *known;
    else
        want = query_of(work, scratch);
    const int16_t r = edit_exports::call(e, fn, work, c);
    *result = r;
    std::string why;
    if (!edit_exports::result_allowed(e, r)) why += " a result the export cannot give";

    if (!frame) {
        // Everything the host handed in stays as it was (but the point list
        // after a success, where the row says so).
        for (int b = 0; b < 5; ++b) {
            if (b == POINTS && e.failure == edit_exports::NO_FRAME_POINTS && r == 0) continue;
            if (std::memcmp(scratch.part[b].data(), work[b], buffer_bytes[b]) != 0)
                why += std::string(" buffer ") + std::to_string(b) + " changed";
        }
        return why;
    }

    const View got = view_of(work);
    const bool failed = edit_exports::failed(e, r);
    if (e.failure == edit_exports::QUERY || (failed && e.failure == edit_exports::ROLLS_BACK)) {
        if (got.stitch_count != want.stitch_count) why += " word 0 is not a query's";
        if (got.element_count != want.element_count) why += " word 1 is not a query's";
        why += differs("element slot", got.elements, want.elements, 8);
        why += differs("stitch", got.stitches, want.stitches, 6);
        why += differs("tag", got.tags, want.tags, 2);
        return why;
    }
    if (failed) {  // KEEPS_TABLE: only the records and the counts come back
        if (got.stitch_count != want.stitch_count) why += " word 0 is not a query's";
        if (got.element_count != want.element_count) why += " word 1 is not a query's";
        why += differs("element slot", got.elements, want.elements, 8);
        return why;
    }

    // A success: the records regenerate to what the call handed back.  Word
    // 1 may differ: a list that stops at a code 8 or 30 before its end
    // record gets one more end record from every exit, which a query does
    // not count.
    const View again = query_of(work, scratch);
    if (again.stitch_count != got.stitch_count) why += " the records regenerate to another stitch count";
    why += differs("regenerated stitch", again.stitches, got.stitches, 6);
    why += differs("regenerated tag", again.tags, got.tags, 2);
    return why;
}

}  // namespace edit_property
