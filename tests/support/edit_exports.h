// edit_exports.h -- every editing export behind one calling shape: its
// family, the words and scalar arguments it reads, what its results mean and
// how a failure leaves the host's pattern.  The rollback property test, the
// fuzz targets and the Windows host drive the exports through this table, so
// a new export joins all three with one row.
//
// Invariant: `draw_arguments` draws from the shared seeded generator only
// (pattern_gen::Rng), so a seed gives the same calls on every platform.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "support/pattern_gen.h"
#include "vrn32_g2.h"

namespace edit_exports {

// Stitch edits and codes; element creation and block moves; attributes,
// sections and connections; rotation, scaling and mirroring; checks and
// numbers.
enum Family { STITCH_EDITS, CREATION, SECTIONS, TRANSFORMS, CHECKS };

// What any result of the export leaves of the host's pattern.
enum Failure {
    ROLLS_BACK,     // a failure leaves what a query of the same input leaves
    QUERY,          // writes no record back: every result leaves what a query leaves
    NO_FRAME,       // runs no frame: stitch table, tags, records and words stay as given
    NO_FRAME_POINTS,  // as NO_FRAME, but the point list may change (the closure check corrects its last entry)
    KEEPS_TABLE,    // on a failure the records and words 0, 1 are rolled back, but the stitch table and the tags
                    // may keep what the failed work regenerated into them (the split of multiple stitching works
                    // without a transaction and leaves without the exit)
};

// How the export is called beyond the five buffers.
enum Shape {
    FIVE,         // (stitches, tags, elements, points, params)
    FROM_TO,      // + uint16 a, uint16 b
    LENGTH,       // + int16 a
    MODE,         // + uint16 a
    ELEMENT_OF,   // + int16 a, three uint16 outputs
    CUT,          // two uint16 outputs
    CODE_CHECK,   // (stitches, params, uint16 a, int16 b, marks)
    CLOSURE,      // (int16 a, points, two uint16 outputs)
    ARC_CHECK,    // (int16 a, b, c, d, e)
    RECORDS,      // + the host's array of element records (record 0 unused), word 5 records long
};

// How a word or scalar argument is drawn: mostly values that make sense for
// the pattern at hand, now and then one at or beyond its range, now and then
// any 16 bits.
enum Draw : uint8_t {
    STITCH,     // a stitch number in, at and beyond word 0
    SLOT,       // an element slot in, at and beyond word 1
    PARAMS_SLOT,  // mostly the slot of a ' ' record, else as SLOT
    COUNT,      // 0 .. 12
    PITCH,      // 0 .. 220
    SPEED,      // speed bits, now and then other bits
    CODE,       // machine codes and parameter-record codes
    VALUE,      // -130 .. 130
    ANGLE,      // 0 .. 1900 tenths of a degree
    SIDE,       // 0 .. 3
    SCALE,      // 50 .. 11000 per mille
    CENTRE,     // -700 .. 700
    DISTANCE,   // -10 .. 210
    TACK_COUNT, // 0 .. 110
    STROKES,    // stroke codes 0 .. 10
    WIDTH,      // zigzag width 0 .. 200
    KIND,       // line types and element kinds
    CHOICE,     // one of the row's choices
    BYTE,       // 0 .. 255
    BOOL,       // 0 .. 2
    POINT_N,    // a point count: 0 .. 12, now and then at or beyond 301
    COORD,      // -400 .. 400
};

struct Word {
    uint8_t word;  // parameter word, or ARG_A .. ARG_E for the scalar arguments
    Draw draw;
};
inline constexpr uint8_t ARG_A = 100, ARG_B = 101, ARG_C = 102, ARG_D = 103, ARG_E = 104;

using GenericFn = void (*)();

struct Export {
    const char* name;
    Family family;
    Shape shape;
    Failure failure;
    int16_t raw[3];          // negative results the export may hand back unmapped (0: none)
    bool any_negative;       // a negative internal status reaches the host unmapped
    int16_t warning;         // a non-zero result after a completed change (0: none)
    uint16_t choices[6];     // for CHOICE, 0-terminated after the first
    Word words[10];          // read by the export; the list ends at word 0
    GenericFn fn;            // the native function; null in a Windows build (the host resolves it)
};

#ifdef _WIN32
#define EDIT_EXPORT_FN(name) nullptr
#else
#define EDIT_EXPORT_FN(name) reinterpret_cast<GenericFn>(&::name)
#endif

// The words of the one-stitch and code edits: cursor, count, pitch, speed,
// code and its parameters, value.
#define EDIT_STITCH_WORDS                                                                                        \
    {{PW_RANGE_START, STITCH}, {PW_STITCH_N, COUNT}, {PW_PITCH, PITCH}, {PW_CODE_FLAGS, SPEED}, {PW_CODE, CODE}, \
     {PW_CODE_P1, BYTE},       {PW_CODE_P2, BYTE},   {PW_VALUE, VALUE}}
#define EDIT_STITCH_ROW(name) \
    {#name, STITCH_EDITS, FIVE, ROLLS_BACK, {0}, false, 0, {0}, EDIT_STITCH_WORDS, EDIT_EXPORT_FN(name)}
// The words of the creations and block moves: the range, the point count,
// pitch, speed, zigzag width and kind.
#define EDIT_CREATE_WORDS                                                                                  \
    {{PW_RANGE_START, STITCH}, {PW_RANGE_END, STITCH}, {PW_POINT_COUNT, POINT_N}, {PW_PITCH, PITCH},     \
     {PW_CODE_FLAGS, SPEED},   {PW_ZIGZAG_WIDTH, WIDTH}, {PW_ZIGZAG_KIND, SIDE}}
#define EDIT_CREATE_ROW(name) \
    {#name, CREATION, FIVE, ROLLS_BACK, {0}, false, 0, {0}, EDIT_CREATE_WORDS, EDIT_EXPORT_FN(name)}
#define EDIT_TURN_WORDS {{PW_ANGLE, ANGLE}, {PW_SIDE, SIDE}, {PW_CENTRE_X, CENTRE}, {PW_CENTRE_Y, CENTRE}}
#define EDIT_SCALE_WORDS {{PW_SCALE_X, SCALE}, {PW_SCALE_Y, SCALE}, {PW_CENTRE_X, CENTRE}, {PW_CENTRE_Y, CENTRE}}

inline const Export exports[] = {
    // ---- stitch edits and codes
    EDIT_STITCH_ROW(pdm1stadd),
    EDIT_STITCH_ROW(pdmsamadd),
    EDIT_STITCH_ROW(pdm1stdel),
    EDIT_STITCH_ROW(pdmsitdel),
    EDIT_STITCH_ROW(pdm1stmov),
    EDIT_STITCH_ROW(pdm1stkot),
    // The sewing start change would keep its changes and answer 51 when the
    // machine refused the move; the machine-service placeholder never does.
    EDIT_STITCH_ROW(pdmnuistt),
    EDIT_STITCH_ROW(pdmalllen),
    EDIT_STITCH_ROW(pdmnstlen),
    EDIT_STITCH_ROW(pdmallspd),
    EDIT_STITCH_ROW(pdmnstspd),
    EDIT_STITCH_ROW(pdmcdeadd),
    {"pdmcdedel", STITCH_EDITS, FIVE, ROLLS_BACK, {ST_NOT_FOUND}, false, 0, {0}, EDIT_STITCH_WORDS,
     EDIT_EXPORT_FN(pdmcdedel)},
    EDIT_STITCH_ROW(pdmdzdata),

    // ---- element creation and block moves
    EDIT_CREATE_ROW(pbmblmp_p),
    EDIT_CREATE_ROW(pbmblmzig),
    EDIT_CREATE_ROW(pbmblmarc),
    EDIT_CREATE_ROW(pbmblmspl),
    EDIT_CREATE_ROW(pbmblmbat),
    EDIT_CREATE_ROW(pbmblmfed),
    {"pdh_ksnchk", CREATION, CLOSURE, NO_FRAME_POINTS, {-1}, false, 0, {0}, {{ARG_A, POINT_N}},
     EDIT_EXPORT_FN(pdh_ksnchk)},
    {"pdarcrck", CREATION, ARC_CHECK, NO_FRAME, {0}, false, 0, {0},
     {{ARG_A, COORD}, {ARG_B, COORD}, {ARG_C, COORD}, {ARG_D, COORD}, {ARG_E, PITCH}}, EDIT_EXPORT_FN(pdarcrck)},
    EDIT_CREATE_ROW(pbmblimov),
    EDIT_CREATE_ROW(pbmblikot),

    // ---- attributes, sections and connections
    {"pgx_split_multiple", SECTIONS, FIVE, KEEPS_TABLE, {0}, true, 0, {0}, {},
     EDIT_EXPORT_FN(pgx_split_multiple)},
    {"pdhoffset", SECTIONS, FIVE, ROLLS_BACK, {0}, false, 0, {0},
     {{PW_ATTR_ELEMENT, PARAMS_SLOT}, {PW_DISTANCE, DISTANCE}, {PW_SIDE, SIDE}}, EDIT_EXPORT_FN(pdhoffset)},
    {"pdh_tajyu", SECTIONS, FIVE, ROLLS_BACK, {0}, false, 0, {8, 16, 7, 24},
     {{PW_ATTR_ELEMENT, PARAMS_SLOT}, {PW_OP_KIND, CHOICE}, {PW_TACK_MODE_END, BYTE}, {PW_MULTI_COUNT, COUNT},
      {PW_DISTANCE, DISTANCE}},
     EDIT_EXPORT_FN(pdh_tajyu)},
    {"pdh_tjyarns", SECTIONS, FIVE, ROLLS_BACK, {0}, false, 0, {8, 16, 24, 0},
     {{PW_CURSOR, STITCH}, {PW_OP_KIND, CHOICE}, {PW_MULTI_COUNT, COUNT}, {PW_DISTANCE, DISTANCE}, {PW_SIDE, SIDE},
      {PW_TACK_MODE_END, BYTE}},
     EDIT_EXPORT_FN(pdh_tjyarns)},
    {"pdhzigzag", SECTIONS, FIVE, ROLLS_BACK, {0}, false, 0, {2, 0, 1},
     {{PW_CURSOR, STITCH}, {PW_OP_KIND, CHOICE}, {PW_ZIGZAG_KIND, SIDE}, {PW_ZIGZAG_WIDTH, WIDTH}, {PW_PITCH, PITCH}},
     EDIT_EXPORT_FN(pdhzigzag)},
    {"pdhtomeni", SECTIONS, FIVE, ROLLS_BACK, {0}, false, 0, {2, 3, 0},
     {{PW_CURSOR, STITCH}, {PW_OP_KIND, CHOICE}, {PW_TACK_COUNT_START, TACK_COUNT}, {PW_TACK_COUNT_END, TACK_COUNT},
      {PW_TACK_COUNT_OVERLAP, TACK_COUNT}, {PW_TACK_MODE_START, STROKES}, {PW_TACK_MODE_END, STROKES},
      {PW_TACK_MODE_OVERLAP, STROKES}, {PW_RANGE_START, STITCH}, {PW_RANGE_END, STITCH}},
     EDIT_EXPORT_FN(pdhtomeni)},
    {"pdhoffnogt", SECTIONS, FIVE, QUERY, {0}, false, 0, {0}, {{PW_ATTR_ELEMENT, SLOT}}, EDIT_EXPORT_FN(pdhoffnogt)},
    {"pdhtjynogt", SECTIONS, FIVE, QUERY, {0}, false, 0, {0}, {{PW_ATTR_ELEMENT, SLOT}}, EDIT_EXPORT_FN(pdhtjynogt)},
    {"pdh_zgichi", SECTIONS, FIVE, QUERY, {0}, false, 0, {0}, {{PW_CURSOR, STITCH}}, EDIT_EXPORT_FN(pdh_zgichi)},
    {"pdh_tmichi", SECTIONS, FIVE, QUERY, {0}, false, 0, {0}, {{PW_CURSOR, STITCH}}, EDIT_EXPORT_FN(pdh_tmichi)},
    {"pgx_linetypechng", SECTIONS, FIVE, ROLLS_BACK, {0}, false, ST_POINTS_FULL, {0},
     {{PW_RANGE_START, STITCH}, {PW_RANGE_END, STITCH}, {PW_NEW_KIND, KIND}, {PW_PITCH, PITCH},
      {PW_CODE_FLAGS, SPEED}, {PW_DROP_END_FEED, BOOL}},
     EDIT_EXPORT_FN(pgx_linetypechng)},
    {"pgx_gdate_merge", SECTIONS, LENGTH, ROLLS_BACK, {0}, true, 0, {0}, {{ARG_A, PITCH}},
     EDIT_EXPORT_FN(pgx_gdate_merge)},
    // Section operations and connections; the connections answer 0 at once,
    // nothing changed, for a (0, 0) vector.
    {"pgx_1stadd", SECTIONS, FIVE, ROLLS_BACK, {0}, false, 0, {1, 3, 0, 2},
     {{PW_RANGE_START, STITCH}, {PW_NEW_KIND, CHOICE}, {PW_ADD_MODE, BOOL}, {PW_COMPENSATE, BOOL},
      {PW_NEW_FLAGS, SPEED}},
     EDIT_EXPORT_FN(pgx_1stadd)},
    {"pgx_stdel", SECTIONS, FIVE, ROLLS_BACK, {0}, false, 0, {0},
     {{PW_RANGE_START, STITCH}, {PW_STITCH_N, COUNT}, {PW_COMPENSATE, BOOL}}, EDIT_EXPORT_FN(pgx_stdel)},
    {"pgx_direcchng", SECTIONS, FIVE, ROLLS_BACK, {0}, false, 0, {0}, {{PW_RANGE_START, STITCH}, {PW_RANGE_END, STITCH}},
     EDIT_EXPORT_FN(pgx_direcchng)},
    {"pgx_kukan_mod", SECTIONS, RECORDS, ROLLS_BACK, {0}, false, 0, {0},
     {{PW_RANGE_START, STITCH}, {PW_RANGE_END, STITCH}, {PW_POINT_COUNT, POINT_N}}, EDIT_EXPORT_FN(pgx_kukan_mod)},
    {"pgx_maetunagi", SECTIONS, FIVE, ROLLS_BACK, {0}, false, 0, {0},
     {{PW_RANGE_START, STITCH}, {PW_CODE, BOOL}, {PW_CODE_P1, BOOL}}, EDIT_EXPORT_FN(pgx_maetunagi)},
    {"pgx_usrtunagi", SECTIONS, FIVE, ROLLS_BACK, {0}, false, 0, {0},
     {{PW_RANGE_END, STITCH}, {PW_CODE, BOOL}, {PW_CODE_P1, BOOL}}, EDIT_EXPORT_FN(pgx_usrtunagi)},

    // ---- rotation, scaling and mirroring
    {"pdhrotate", TRANSFORMS, FIVE, ROLLS_BACK, {0}, false, 0, {0}, EDIT_TURN_WORDS, EDIT_EXPORT_FN(pdhrotate)},
    // A completed rotation whose new origin or end lies outside 16 bits
    // answers the raw -38 of that last turn, the pattern rotated.
    {"pgx_rotate", TRANSFORMS, FIVE, ROLLS_BACK, {0}, false, ST_COORD_RANGE, {0}, EDIT_TURN_WORDS,
     EDIT_EXPORT_FN(pgx_rotate)},
    {"pgx_expcnt", TRANSFORMS, FIVE, ROLLS_BACK, {0}, false, 0, {0}, EDIT_SCALE_WORDS, EDIT_EXPORT_FN(pgx_expcnt)},
    {"pgx_exppitch", TRANSFORMS, FIVE, ROLLS_BACK, {0}, false, 0, {0}, EDIT_SCALE_WORDS,
     EDIT_EXPORT_FN(pgx_exppitch)},
    {"pdh_nuicen", TRANSFORMS, FIVE, QUERY, {0}, false, 0, {0}, {}, EDIT_EXPORT_FN(pdh_nuicen)},
    {"pgx_sectioncen", TRANSFORMS, FROM_TO, QUERY, {0}, false, 0, {0}, {{ARG_A, STITCH}, {ARG_B, STITCH}},
     EDIT_EXPORT_FN(pgx_sectioncen)},
    {"pdhtainno", TRANSFORMS, FIVE, ROLLS_BACK, {0}, false, 0, {10, 11, 12, 13, 14, 15}, {{PW_OP_KIND, CHOICE}},
     EDIT_EXPORT_FN(pdhtainno)},
    {"pdhtaiari", TRANSFORMS, FIVE, ROLLS_BACK, {0}, false, 0, {10, 11, 12, 13}, {{PW_OP_KIND, CHOICE}},
     EDIT_EXPORT_FN(pdhtaiari)},

    // ---- checks and numbers
    {"pgx_codechk", CHECKS, CODE_CHECK, NO_FRAME, {0}, false, 0, {0}, {{ARG_A, STITCH}, {ARG_B, STITCH}},
     EDIT_EXPORT_FN(pgx_codechk)},
    {"pgx_returnend_chk", CHECKS, FIVE, QUERY, {-1}, false, 0, {0}, {{PW_DROP_END_FEED, BOOL}},
     EDIT_EXPORT_FN(pgx_returnend_chk)},
    {"pgx_returnend_make", CHECKS, MODE, ROLLS_BACK, {0}, false, 0, {0}, {{ARG_A, BOOL}, {PW_DROP_END_FEED, BOOL}},
     EDIT_EXPORT_FN(pgx_returnend_make)},
    {"pgx_stno2gno2", CHECKS, ELEMENT_OF, QUERY, {-1}, true, 0, {0}, {{ARG_A, STITCH}},
     EDIT_EXPORT_FN(pgx_stno2gno2)},
    {"pgx_sttend_bun", CHECKS, CUT, ROLLS_BACK, {0}, false, 0, {0}, {{PW_RANGE_START, STITCH}, {PW_RANGE_END, STITCH}},
     EDIT_EXPORT_FN(pgx_sttend_bun)},
};

inline constexpr int EXPORT_COUNT = (int)(sizeof exports / sizeof exports[0]);

// The index of the row of `name`, or -1.
inline int find(const char* name) {
    for (int i = 0; i < EXPORT_COUNT; ++i)
        if (std::strcmp(exports[i].name, name) == 0) return i;
    return -1;
}

// The scalar arguments of one call and where its outputs go.  Each output
// is the caller's own block, so a write beside one shows.
struct Call {
    uint16_t a = 0, b = 0, c = 0, d = 0, e = 0;
    uint16_t* out[3] = {nullptr, nullptr, nullptr};
    uint16_t* marks = nullptr;  // LIM_STITCHES words, for the code check
    const uint8_t* records = nullptr;  // the host's records of a RECORDS call
};

// Calls `fn` (the row's function or one the host resolved) on the buffers.
inline int16_t call(const Export& e, GenericFn fn, uint8_t* const b[5], const Call& c) {
    using Five = int16_t(VRN_CALL*)(void*, void*, void*, void*, void*);
    switch (e.shape) {
        case FIVE: return reinterpret_cast<Five>(fn)(b[0], b[1], b[2], b[3], b[4]);
        case FROM_TO:
            return reinterpret_cast<int16_t(VRN_CALL*)(void*, void*, void*, void*, void*, uint16_t, uint16_t)>(fn)(
                b[0], b[1], b[2], b[3], b[4], c.a, c.b);
        case LENGTH:
            return reinterpret_cast<int16_t(VRN_CALL*)(void*, void*, void*, void*, void*, int16_t)>(fn)(
                b[0], b[1], b[2], b[3], b[4], (int16_t)c.a);
        case MODE:
            return reinterpret_cast<int16_t(VRN_CALL*)(void*, void*, void*, void*, void*, uint16_t)>(fn)(
                b[0], b[1], b[2], b[3], b[4], c.a);
        case ELEMENT_OF:
            return reinterpret_cast<int16_t(VRN_CALL*)(void*, void*, void*, void*, void*, int16_t, uint16_t*,
                                                       uint16_t*, uint16_t*)>(fn)(b[0], b[1], b[2], b[3], b[4],
                                                                                  (int16_t)c.a, c.out[0], c.out[1],
                                                                                  c.out[2]);
        case CUT:
            return reinterpret_cast<int16_t(VRN_CALL*)(void*, void*, void*, void*, void*, uint16_t*, uint16_t*)>(fn)(
                b[0], b[1], b[2], b[3], b[4], c.out[0], c.out[1]);
        case CODE_CHECK:
            return reinterpret_cast<int16_t(VRN_CALL*)(uint8_t*, uint16_t*, uint16_t, int16_t, uint16_t*)>(fn)(
                b[0], reinterpret_cast<uint16_t*>(b[4]), c.a, (int16_t)c.b, c.marks);
        case CLOSURE:
            return reinterpret_cast<int16_t(VRN_CALL*)(int16_t, void*, uint16_t*, uint16_t*)>(fn)(
                (int16_t)c.a, b[3], c.out[0], c.out[1]);
        case RECORDS:
            return reinterpret_cast<int16_t(VRN_CALL*)(void*, void*, void*, void*, void*, const void*)>(fn)(
                b[0], b[1], b[2], b[3], b[4], c.records);
        case ARC_CHECK:
            return reinterpret_cast<int16_t(VRN_CALL*)(int16_t, int16_t, int16_t, int16_t, int16_t)>(fn)(
                (int16_t)c.a, (int16_t)c.b, (int16_t)c.c, (int16_t)c.d, (int16_t)c.e);
    }
    return 0;
}

// True when `r` is a result the export may hand back: 0, a positive code
// (the code check counts), one of its raw values, or any negative status
// where it passes them through.
inline bool result_allowed(const Export& e, int16_t r) {
    if (r >= 0 || e.any_negative || r == e.warning) return true;
    for (int16_t raw : e.raw)
        if (raw != 0 && r == raw) return true;
    return false;
}

// True when the result reports that nothing was changed (a failure, or a
// query's negative answer); the warning counts as a completed change.
inline bool failed(const Export& e, int16_t r) {
    if (e.shape == CODE_CHECK) return false;  // a count of marks
    return r != 0 && r != e.warning;
}

// A slot of a ' ' record among slots 1 .. elements - 1, or -1.
inline int params_record_slot(const uint8_t* records, uint16_t elements, pattern_gen::Rng& rng) {
    int found[64], n = 0;
    for (int slot = 1; slot < elements && slot <= LIM_ELEMENTS && n < 64; ++slot)
        if (records[8 * slot] == EK_CODE && records[8 * slot + 1] == 0x20) found[n++] = slot;
    return n == 0 ? -1 : found[rng.in(0, n - 1)];
}

// One value drawn for a word or argument; `records` is the element buffer.
inline uint16_t draw(const Export& e, Draw d, pattern_gen::Rng& rng, uint16_t stitches, uint16_t elements,
                     const uint8_t* records) {
    if (rng.chance(4)) return (uint16_t)rng.next();
    if (d == PARAMS_SLOT) {
        const int slot = rng.chance(80) ? params_record_slot(records, elements, rng) : -1;
        if (slot > 0) return (uint16_t)slot;
        d = SLOT;
    }
    switch (d) {
        case PARAMS_SLOT:
        case STITCH: {
            const int pick = rng.in(1, 20);
            if (pick <= 13) return (uint16_t)rng.in(0, stitches > 0 ? stitches - 1 : 0);
            if (pick <= 17) return (uint16_t)(stitches + rng.in(-2, 2));
            if (pick == 18) return 0;
            return pick == 19 ? (uint16_t)0xFFFF : (uint16_t)20000;
        }
        case SLOT: return (uint16_t)rng.in(0, elements + 2);
        case COUNT: return (uint16_t)rng.in(0, 12);
        case PITCH: return (uint16_t)(rng.chance(85) ? rng.in(1, 70) : rng.in(0, 220));
        case SPEED: return (uint16_t)(rng.chance(85) ? 0x20 * rng.in(0, 3) : rng.in(0, 255));
        case CODE: {
            static const uint16_t codes[] = {2, 4, 5, 6, 7, 8, 9, 20, 25, 28, 29, 30, 31, 0, 1, 3, 0x24, 0x2A, 0x40};
            return codes[rng.in(0, (int)(sizeof codes / sizeof codes[0]) - 1)];
        }
        case VALUE: return (uint16_t)rng.in(-130, 130);
        case ANGLE: return (uint16_t)(rng.chance(90) ? rng.in(0, 1800) : rng.in(1800, 1900));
        case SIDE: return (uint16_t)rng.in(0, 3);
        case SCALE: return (uint16_t)(rng.chance(90) ? rng.in(100, 3000) : rng.in(50, 11000));
        case CENTRE: return (uint16_t)rng.in(-700, 700);
        case DISTANCE: return (uint16_t)rng.in(-10, 210);
        case TACK_COUNT: return (uint16_t)(rng.chance(85) ? rng.in(0, 9) : rng.in(0, 110));
        case STROKES: return (uint16_t)rng.in(0, 10);
        case WIDTH: return (uint16_t)(rng.chance(85) ? rng.in(2, 40) : rng.in(0, 200));
        case KIND: {
            static const uint16_t kinds[] = {0, 8, 20, 24, 28, 12, 4, 1, 3};
            return kinds[rng.in(0, 8)];
        }
        case CHOICE: {
            int n = 1;
            while (n < 6 && e.choices[n] != 0) ++n;
            return e.choices[rng.in(0, n - 1)];
        }
        case BYTE: return (uint16_t)rng.in(0, 255);
        case BOOL: return (uint16_t)rng.in(0, 2);
        case POINT_N: return (uint16_t)(rng.chance(90) ? rng.in(0, 12) : rng.in(299, 303));
        case COORD: return (uint16_t)rng.in(-400, 400);
    }
    return 0;
}

// Short lines and feeds as a host's record array of `count` records, record
// 0 unused, for the RECORDS calls.
inline void draw_records(pattern_gen::Rng& rng, uint8_t* records, int count) {
    for (int k = 1; k < count; ++k) {
        const int dy = rng.in(-60, 60), dx = rng.in(-60, 60);
        const pattern_gen::Rec r = rng.chance(80) ? pattern_gen::point(0xC8, 0, 0, 10, dx, dy) : pattern_gen::feed(dx, dy);
        std::memcpy(records + 8 * k, r.data(), 8);
    }
}

// Draws the export's words into the parameter block, point-list entries 1
// .. 4 (the vectors of the stitch edits, creations and block moves) and its
// scalar arguments, for the
// pattern in `records` of `stitches` stitches and `elements` records.  A
// range (words 14 and 15, or two stitch arguments) mostly comes in order.
inline void draw_arguments(const Export& e, pattern_gen::Rng& rng, uint16_t stitches, uint16_t elements,
                           const uint8_t* records, uint8_t* params, uint8_t* points, Call& c) {
    uint16_t* range[2] = {nullptr, nullptr};
    uint16_t range_words[2] = {0, 0};
    for (const Word& w : e.words) {
        if (w.word == PW_STITCH_COUNT) break;  // the end of the list: word 0 is never an argument
        const uint16_t v = draw(e, w.draw, rng, stitches, elements, records);
        if (w.word == ARG_A) {
            c.a = v;
            if (w.draw == STITCH) range[0] = &c.a;
        } else if (w.word == ARG_B) {
            c.b = v;
            if (w.draw == STITCH) range[1] = &c.b;
        } else if (w.word >= ARG_C) {
            (w.word == ARG_C ? c.c : w.word == ARG_D ? c.d : c.e) = v;
        } else {
            params[2 * w.word] = (uint8_t)v;
            params[2 * w.word + 1] = (uint8_t)(v >> 8);
            if (w.word == PW_RANGE_START) range[0] = &range_words[0], range_words[0] = v;
            if (w.word == PW_RANGE_END) range[1] = &range_words[1], range_words[1] = v;
        }
    }
    if (range[0] && range[1] && rng.chance(70) && (int16_t)*range[0] > (int16_t)*range[1]) {
        const uint16_t first = *range[1], last = *range[0];
        *range[0] = first, *range[1] = last;
        if (range[0] == &range_words[0]) {
            params[2 * PW_RANGE_START] = (uint8_t)first, params[2 * PW_RANGE_START + 1] = (uint8_t)(first >> 8);
            params[2 * PW_RANGE_END] = (uint8_t)last, params[2 * PW_RANGE_END + 1] = (uint8_t)(last >> 8);
        }
    }
    for (int entry = 1; entry <= 4; ++entry) {
        const int dy = rng.chance(90) ? rng.in(-150, 150) : (int16_t)rng.next();
        const int dx = rng.chance(90) ? rng.in(-150, 150) : (int16_t)rng.next();
        const uint8_t bytes[4] = {(uint8_t)dx, (uint8_t)((uint16_t)dx >> 8), (uint8_t)dy, (uint8_t)((uint16_t)dy >> 8)};
        std::memcpy(points + 4 * entry, bytes, 4);
    }
    // The closure check mostly meets a list that nearly closes after a
    // entries: the last one takes the others back, give or take a little.
    const int n = (int16_t)c.a;
    if (e.shape == CLOSURE && n >= 2 && n <= 12 && rng.chance(60)) {
        int sx = 0, sy = 0;
        for (int entry = 0; entry < n; ++entry) {
            const int gap_y = rng.in(-3, 3), gap_x = rng.in(-3, 3);
            const int dy = entry == n - 1 ? -sy + gap_y : rng.in(-150, 150);
            const int dx = entry == n - 1 ? -sx + gap_x : rng.in(-150, 150);
            sx += dx, sy += dy;
            const uint8_t bytes[4] = {(uint8_t)dx, (uint8_t)((uint16_t)dx >> 8), (uint8_t)dy,
                                      (uint8_t)((uint16_t)dy >> 8)};
            std::memcpy(points + 4 * entry, bytes, 4);
        }
    }
}

}  // namespace edit_exports
