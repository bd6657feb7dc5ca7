/*
 * vrn32_g2.h -- the public interface of the pattern-data library.
 *
 * A host owns five buffers (stitch table, tags, element records, point list,
 * parameter block) and hands their addresses to every pattern operation.
 * All records are fixed-layout little-endian byte records; the structs below
 * describe their layout and are checked against it, but the library itself
 * never reads a host buffer through them: it uses byte loads and stores, so
 * any alignment the host chooses works.
 *
 * Compiles as C and as C++.
 */
#ifndef VRN32_G2_H
#define VRN32_G2_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- calling conventions ------------------------------------------------
 * VRN_CALL: the standard convention (callee removes the arguments), used by
 * every export but two.  VRN_CDECL: caller removes the arguments (fnVexa2).
 * On anything but 32-bit Windows both are the platform's only convention. */
#if defined(_WIN32) && defined(__i386__)
#define VRN_CALL __stdcall
#define VRN_CDECL __cdecl
#elif defined(_WIN32) && defined(_M_IX86)
#define VRN_CALL __stdcall
#define VRN_CDECL __cdecl
#else
#define VRN_CALL
#define VRN_CDECL
#endif

/* The DLL's export table comes from its definition file alone, so the
 * library's own declarations carry no export attribute there; a Windows
 * host imports them (a variable can only be reached through an import
 * library that way).  The native shared library hides everything else and
 * marks the exports visible. */
#if defined(_WIN32) && defined(VRN32_G2_BUILD)
#define VRN_EXPORT
#elif defined(_WIN32)
#define VRN_EXPORT __declspec(dllimport)
#else
#define VRN_EXPORT __attribute__((visibility("default")))
#endif

/* ---- buffer records ----------------------------------------------------- */

/* One needle drop, feed or machine code (6 bytes). */
typedef struct stitch_record {
    uint8_t code;  /* bits 0-4 stitch code, bits 5-6 speed bits */
    uint8_t value; /* parameter p1, or the pending '*' value */
    int16_t dx;    /* move, or parameter p2 for codes 25 and 28 */
    int16_t dy;
} stitch_record;

/* Bits 0-13: slot of the element record the stitch's segment starts at. */
typedef uint16_t stitch_tag;

/* One element record (8 bytes).  Point records: shape, attr, code_flags,
 * pitch, dx, dy.  Code records: 01, code, p1, 00, p2, 00, 00, 00. */
typedef struct element_record {
    uint8_t shape;
    uint8_t attr;
    uint8_t code_flags;
    uint8_t pitch;
    int16_t dx;
    int16_t dy;
} element_record;

/* One point-list entry: entry 0 the start point, then vectors. */
typedef struct point_entry {
    int16_t dx;
    int16_t dy;
} point_entry;

/* ---- parameter block word indices (39 unsigned 16-bit words) ------------ */
enum param_word {
    PW_STITCH_COUNT = 0,
    PW_ELEMENT_COUNT = 1,
    PW_DROP_END_FEED = 2,
    PW_DATA_MODE = 3,
    PW_CURSOR = 4,
    PW_POINT_COUNT = 5,
    PW_STITCH_N = 6,
    PW_PITCH = 7,
    PW_CODE_FLAGS = 8,
    PW_CODE = 9,
    PW_CODE_P1 = 10,
    PW_CODE_P2 = 11,
    PW_ZIGZAG_WIDTH = 12,
    PW_ZIGZAG_KIND = 13,
    PW_RANGE_START = 14,
    PW_RANGE_END = 15,
    PW_OP_KIND = 16,
    PW_ATTR_ELEMENT = 17,
    PW_MULTI_COUNT = 18,
    PW_DISTANCE = 19,
    PW_SIDE = 20,
    PW_ANGLE = 21,
    PW_SCALE_X = 22,
    PW_SCALE_Y = 23,
    PW_CENTRE_X = 24,
    PW_CENTRE_Y = 25,
    PW_TACK_COUNT_START = 26,
    PW_TACK_COUNT_END = 27,
    PW_TACK_COUNT_OVERLAP = 28,
    PW_TACK_MODE_START = 29,
    PW_TACK_MODE_END = 30,
    PW_TACK_MODE_OVERLAP = 31,
    PW_RECORD_COUNT = 32,
    PW_UNUSED_33 = 33,
    PW_VALUE = 34,
    PW_ADD_MODE = 35,
    PW_COMPENSATE = 36,
    PW_NEW_FLAGS = 37,
    PW_NEW_KIND = 38,
    PW_WORDS = 39
};

/* ---- capacities and limits ---------------------------------------------- */
#define LIM_STITCHES 20000
#define LIM_ELEMENTS 5000
#define LIM_POINTS 301
#define LIM_STEPS 4096
#define LIM_BYTE_STITCHES 8000
#define MAX_STITCH_DEFAULT 200
#define MAX_FEED_STEP 120
#define AREA_LIMIT_DEFAULT 1010
#define CLOSE_TOLERANCE 5

/* Sizes of the host buffers, in bytes. */
#define STITCH_BUFFER_BYTES (LIM_STITCHES * 6)
#define TAG_BUFFER_BYTES (LIM_STITCHES * 2)
#define ELEMENT_BUFFER_BYTES ((LIM_ELEMENTS + 1) * 8)
#define POINT_BUFFER_BYTES (LIM_POINTS * 4)
#define PARAM_BUFFER_BYTES (PW_WORDS * 2)

/* ---- stitch codes ------------------------------------------------------- */
#define SC_CODE_MASK 0x1F
#define SC_SPEED_MASK 0x60
#define SC_STITCH 1
#define SC_SEAM_END 2
#define SC_FEED 3
#define SC_RETURN_MARK 6
#define SC_FEED_END 27
#define SC_END_ALT 30
#define SC_END 31

/* ---- element records ---------------------------------------------------- */
#define EK_CODE 0x01
#define EK_POINT_BIT 0x80
#define EK_SEWN_BIT 0x40
#define EK_KIND_MASK 0x3C
#define EK_ZIGZAG_BIT 0x02
#define EK_FREE_STITCH 4
#define EK_LINE 8
#define EK_CIRCLE 12
#define EK_ARC 16
#define EK_SPLINE 20
#define EK_POLYLINE 24
#define EK_POLYLINE_EVEN 28

#define EA_SEWN_LINK 0x80
#define EA_MASK 0x78
#define EA_NONE 0
#define EA_MULTI_SAME 8
#define EA_MULTI_BACK 16
#define EA_OFFSET 24
#define EA_MARK_MASK 0x07
#define EA_MARK_LAST 0
#define EA_MARK_NEXT 1
#define EA_MARK_CORNER 2

/* Parameter records: byte 0 = 1, byte 1 = one of these. */
#define FC_PARAMS 0x20
#define FC_TACK_START 0x24
#define FC_TACK_END 0x25
#define FC_OVERLAP 0x26
#define FC_VALUE 0x2A

/* Generator flags handed to the stitch generators. */
#define GF_SEWN_LINK 0x01
#define GF_FEED 0x02
#define GF_OVERLAP 0x04
#define GF_TACK 0x08
#define GF_ZIGZAG 0x10
#define GF_OFFSET 0x20
#define GF_MULTI_SAME 0x40
#define GF_MULTI_BACK 0x80

/* Tag bits. */
#define TAG_ELEMENT_MASK 0x3FFF
#define TAG_START_TACK 0x4000
#define TAG_END_TACK 0x8000

/* Link-table values. */
#define LINK_FREE 0x0000
#define LINK_END 0xFFFF
#define LINK_UNLINKED 0xFFFE

/* ---- internal status codes (negative) ----------------------------------- */
#define ST_OK 0
#define ST_FAIL (-1)
#define ST_NO_GENERATOR (-30)
#define ST_CORRUPT (-31)
#define ST_NOT_FOUND (-32)
#define ST_ELEMENTS_FULL (-33)
#define ST_STITCHES_FULL (-34)
#define ST_OUT_OF_AREA (-35)
#define ST_BAD_DIRECTION (-36)
#define ST_STEPS_FULL (-37)
#define ST_COORD_RANGE (-38)
#define ST_CURVE_STEPS (-39)
#define ST_SHORT_SECTION (-42)
#define ST_POINTS_FULL (-44)
#define ST_FLOAT_RANGE (-46)
#define ST_PITCH_FIT (-47)
#define ST_PITCH_LOW (-52)
#define ST_TOO_LONG (-55)
#define ST_MARK_EXISTS (-56)
#define ST_NOT_AFTER_STITCH (-58)
#define ST_REPEATED (-59)
#define ST_MARK_NOT_AFTER_FEED (-60)
#define ST_END_NOT_ALLOWED (-61)
#define ST_ARC_POINTS (-62)
#define ST_OVERLAP_OPEN (-63)
#define ST_SEAM_END_AFTER_20 (-64)
#define ST_20_BEFORE_SEAM_END (-65)
#define ST_ZIGZAG_CHORD (-67)
#define ST_CONT_MISMATCH (-70)
#define ST_ARC_OFFSET (-71)
#define ST_CONVERT (-72)
#define ST_ISO_NONE (-80)
#define ST_ISO_CODE_IN_CHAIN (-81)
#define ST_ISO_LINE_PAIR (-82)
#define ST_ISO_LINE_PAIR_LAST (-83)
#define ST_ISO_LINE_CUT (-84)
#define ST_ISO_ZIGZAG (-85)
#define ST_ISO_EXPLODED (-86)

/* ---- API codes (positive results of the exports) ------------------------ */
#define API_OK 0
#define API_FAILED 51
#define API_ABOVE_RANGE 52
#define API_BELOW_RANGE 53
#define API_STITCHES_FULL 55
#define API_ELEMENTS_FULL 56
#define API_OUT_OF_AREA 57
#define API_PITCH_LOW 58
#define API_TOO_LONG 59
#define API_MARK_EXISTS 60
#define API_CURVE_STEPS 64
#define API_STITCH_MODE 66
#define API_FLOAT_RANGE 67
#define API_BAD_DIRECTION 70
#define API_NOT_AFTER_STITCH 72
#define API_REPEATED 73
#define API_MARK_NOT_AFTER_FEED 74
#define API_END_NOT_ALLOWED 75
#define API_ARC_POINTS 76
#define API_OVERLAP_OPEN 77
#define API_B_PITCH 80
#define API_STEPS_FULL 82
#define API_SEAM_END_AFTER_20 83
#define API_20_BEFORE_SEAM_END 84
#define API_ZIGZAG_CHORD 87
#define API_CONT_MISMATCH 89
#define API_ARC_OFFSET 90
#define API_VALUE_RANGE 98
#define API_POINTS_FULL 108
#define API_RANGE_ORDER 122
#define API_NO_MOVE 123
#define API_NOT_STITCH 124
#define API_NOT_NEEDLE_DROP 125
#define API_NO_DROP_BEFORE 126
#define API_CURSOR_RANGE 127
#define API_NOT_CODE 128
#define API_NO_STITCH 130
#define API_NO_DROP_AFTER 131
#define API_NO_OFFSET 140
#define API_NO_MULTI 141
#define API_FREE_STITCH 144
#define API_TACK_START_FREE 145
#define API_TACK_END_FREE 146
#define API_CONVERT 232
#define API_FILE_OPEN 1000
#define API_FILE_READ 1002
#define API_FILE_WRITE 1003
#define API_FILE_EMPTY 1004
#define API_B_RUN 2000
#define API_B_ZZ_KIND 2001
#define API_B_ZZ_WIDTH 2002
#define API_B_TACK 2004
#define API_B_KIND28 2005

/* ---- exports ------------------------------------------------------------ */

/* Byte copy; overlapping ranges behave as memmove.  Returns 0. */
VRN_EXPORT int16_t VRN_CALL pgx_memcpy(void* dst, const void* src, uint32_t n);

/* The element slot that produced a stitch (0 when none), or the API code of
 * a failed entry. */
VRN_EXPORT int16_t VRN_CALL pgx_stno2gno(void* stitches, void* tags, void* elements, void* points, void* params,
                                         uint16_t stitch);
/* The stitch range an element produced: 0 and *first, *last; -1 when it has
 * none; or the API code of a failed entry. */
VRN_EXPORT int16_t VRN_CALL pgx_gno2stno(void* stitches, void* tags, void* elements, void* points, void* params,
                                         uint16_t element, uint16_t* first, uint16_t* last);

/* ---- 4-byte stitch forms ---------------------------------------------------
 * A 4-byte record: code byte, value byte, x, y; move components stored
 * sign-magnitude (bit 7 the sign, bits 0-6 the magnitude).  A table holds at
 * most 8000 records and its end record. */

/* The first word 0 records of the 6-byte stitch table as the b form, copied
 * back over the table as word 0 x 6 bytes (zero behind the b form); word 32
 * := word 0.  0, 55 (word 0 outside 0..20000, or too many records) or 59 (a
 * move component outside -127..127). */
VRN_EXPORT int16_t VRN_CALL pd_ga2ba(void* stitches, void* params);
/* 48000 bytes of b form from source into destination, converted there to
 * the a form; word 32 := the new record count.  0 or an API code. */
VRN_EXPORT int16_t VRN_CALL pd_ba2aa(const void* source, void* destination, void* params);
/* Element records from word 0 4-byte records in the stitch buffer (form 16:
 * the b form, any other value: the a form), then the whole frame: on 0 the
 * buffers hold the element records, the stitch table and its tags.  232 when
 * no record's code byte is exactly 31. */
VRN_EXPORT int16_t VRN_CALL pd_aa_ba2g(void* stitches, void* tags, void* elements, void* points, void* params,
                                       int16_t form);
/* pd_aa_ba2g on word 0 (below 8000) 4-byte records taken from the stream,
 * then the G byte stream written into the stream (room for 64 + 5001 x 8 +
 * 20000 x 8 bytes) and its byte length into *length (0 on failure).  The
 * element, tag and stitch buffers are left big-endian. */
VRN_EXPORT int16_t VRN_CALL pgx_aa_ba2gg(void* stitches, void* tags, void* elements, void* points, void* params,
                                         void* stream, int16_t form, uint32_t* length);
/* One element code record (8 bytes) from one 6-byte stitch record.  0. */
VRN_EXPORT int16_t VRN_CDECL pgx_1ga_2_1g(const void* stitch, void* element);

/* ---- data forms: G and B byte streams ----------------------------------- */

/* A G stream (64-byte header, element records through the end record) to a
 * B stream in the same buffer, which must hold the larger of the two:
 * element records converted and regenerated, header := the G header,
 * *length := the B stream's bytes (0 on failure).  0 or an API code. */
VRN_EXPORT int16_t VRN_CALL pd_gg2bb_byte(void* stitches, void* tags, void* elements, void* points, void* params,
                                          uint8_t* header, uint8_t* stream, uint32_t* length);
/* A B stream to a G stream likewise; header := the G header (big-endian);
 * the element, tag and stitch buffers are left in the G stream's byte
 * order.  0 or an API code. */
VRN_EXPORT int16_t VRN_CALL pd_bb2gg_byte(void* stitches, void* tags, void* elements, void* points, void* params,
                                          uint8_t* header, uint8_t* stream, uint32_t* length);

/* The merge of short stitches (pgx_gdate_merge) on the element records of a
 * G stream, merged in place in the stream; the element buffer is its work
 * area.  The merge's result; 56 for a header announcing more than 40008
 * element bytes, 51 without an end record in 5000 records, the stream then
 * unchanged. */
VRN_EXPORT int16_t VRN_CALL pgx_dxf_gdate_merge(void* stitches, void* tags, void* elements, void* points,
                                                void* params, uint8_t* stream, int16_t max_length);

/* ---- data forms: checks before a stream conversion ----------------------- */

/* Flags of pd_gg2bb_chk, one per record slot (its results 30 and 31 too). */
#define GB_TOO_MANY_STITCHES 30
#define GB_TOO_MANY_ELEMENTS 31
#define GB_PITCH 32        /* pitch above 127 */
#define GB_RUN 33          /* last record of a curve or polyline of 64 or more records */
#define GB_VALUE_RECORD 34 /* a '*' record */
#define GB_ZZ_KIND 35      /* zigzag kind 3 */
#define GB_ZZ_WIDTH 36     /* zigzag width above 100 */
#define GB_ZZ_PITCH 37     /* zigzag pitch below 5 */
#define GB_TACK 38         /* tack stitch count above 9 */
#define GB_UNSUPPORTED 39  /* a record the B form cannot carry */
#define GB_KIND28 40       /* an even-pitch polyline */

/* Flags of pd_bb2gg_chk. */
#define BG_UNSUPPORTED 29
#define BG_ZZ_WIDTH_FIXED 303 /* zigzag width below 2, set to 2 in the record */

/* Checks G-form element records (native order) for a conversion to the B
 * form: 0, -1 when a record was flagged, 30 or 31.  With autofix 1 the pitch
 * of sewn points above 127 becomes 127 when no sewing stitch of the stitch
 * table last handed to the library is longer than 127; that table must
 * still be valid. */
VRN_EXPORT int16_t VRN_CALL pd_gg2bb_chk(void* elements, void* params, int16_t* flags, int16_t autofix);
/* Checks B-form element records for a conversion to the G form: 0 or -1. */
VRN_EXPORT int16_t VRN_CALL pd_bb2gg_chk(void* elements, void* params, uint16_t* flags);

/* ---- data forms: version upgrade ---------------------------------------- */

/* Upgrades the pattern's element records written under an older version tag
 * (4 bytes: a letter and three digits) and regenerates; 0 or an API code. */
VRN_EXPORT int16_t VRN_CALL pdverchn(void* stitches, void* tags, void* elements, void* points, void* params,
                                     const uint8_t* tag);

/* Pattern file: completes the file at `path` in place.  It must exist and
 * hold the 64-byte header and the element records its bytes 4..5 announce;
 * the records are read into the element buffer, the stitch table and tags
 * rebuilt, and the file rewritten as header, element records, one tag and
 * one stitch record per stitch.  0, API_FILE_OPEN, API_FILE_READ,
 * API_FILE_WRITE, API_FILE_EMPTY or the API code of a failed rebuild; on
 * every failure the file is left as it was. */
VRN_EXPORT int16_t VRN_CALL fGet_Adat(void* stitches, void* tags, void* elements, void* points, void* params,
                                      const char* path);

/* Stitch editing at the cursor stitch (word 14).  pdm1stadd: a new stitch
 * with the vector of point-list entry 1 stands in front of the cursor stitch;
 * everything after it moves by that vector.  0 or an API code. */
VRN_EXPORT int16_t VRN_CALL pdm1stadd(void* stitches, void* tags, void* elements, void* points, void* params);
/* Rewrites every element with multiple stitching or an offset as plain
 * elements, one chain per pass, keeping every stitch.  0, an API code of the
 * frame, or a negative internal status, unmapped; after a failure the
 * element records are the host's and the stitch table and tags those the
 * entry regenerated. */
VRN_EXPORT int16_t VRN_CALL pgx_split_multiple(void* stitches, void* tags, void* elements, void* points,
                                               void* params);

/* ---- section attributes and tacks (five buffers each) ------------------- */

/* Offset distance word 19 (0..200, side word 20) of the element whose ' '
 * record is slot word 17. */
VRN_EXPORT int16_t VRN_CALL pdhoffset(void* stitches, void* tags, void* elements, void* points, void* params);
/* Multiple stitching of kind word 16 (8 or 16), sewn link word 30, count
 * word 18 (2..9), distance word 19, of the element whose ' ' record is word 17. */
VRN_EXPORT int16_t VRN_CALL pdh_tajyu(void* stitches, void* tags, void* elements, void* points, void* params);
/* Sets, changes (word 16 = 8, 16, 24) or removes (other values) the
 * attribute of the cursor's element. */
VRN_EXPORT int16_t VRN_CALL pdh_tjyarns(void* stitches, void* tags, void* elements, void* points, void* params);
/* Zigzag of the cursor's element on (word 16 = 2: kind word 13, width word
 * 12, pitch word 7) or off; the rest of the pattern keeps its place. */
VRN_EXPORT int16_t VRN_CALL pdhzigzag(void* stitches, void* tags, void* elements, void* points, void* params);
/* Tacks (word 16 = 2) or the overlap (3) of the cursor's section from words
 * 26..31; other values remove them. */
VRN_EXPORT int16_t VRN_CALL pdhtomeni(void* stitches, void* tags, void* elements, void* points, void* params);
/* The next offset element after word 17: its ' ' record in word 17, its
 * stitches in words 14, 15; 140 and word 17 = 0 when there is none. */
VRN_EXPORT int16_t VRN_CALL pdhoffnogt(void* stitches, void* tags, void* elements, void* points, void* params);
/* The same for multiple stitching; 141 when there is none. */
VRN_EXPORT int16_t VRN_CALL pdhtjynogt(void* stitches, void* tags, void* elements, void* points, void* params);
/* The zigzag settings of the cursor's element into words 16, 13, 12, 7. */
VRN_EXPORT int16_t VRN_CALL pdh_zgichi(void* stitches, void* tags, void* elements, void* points, void* params);
/* The tack settings of the cursor's section into words 14..16, 26..31. */
VRN_EXPORT int16_t VRN_CALL pdh_tmichi(void* stitches, void* tags, void* elements, void* points, void* params);

/* ---- rotation, scaling, centres, mirroring (five buffers each) --------- */

/* Rotates the pattern by word 21 tenths of a degree (1..1800) in direction
 * word 20 about (word 24, word 25), keeping the origin where it is. */
VRN_EXPORT int16_t VRN_CALL pdhrotate(void* stitches, void* tags, void* elements, void* points, void* params);
/* The same, turning the origin with the pattern: point-list entry 1 := the
 * new place of the origin, entry 2 := the change of the end position.  After
 * a completed turn whose new end lies outside the 16-bit range the result is
 * -38 with entry 2 unwritten. */
VRN_EXPORT int16_t VRN_CALL pgx_rotate(void* stitches, void* tags, void* elements, void* points, void* params);
/* Scales the pattern by words 22, 23 per mille (100..10000) about (word 24,
 * word 25), rescaling each element's pitch; entries 1 and 2 as pgx_rotate. */
VRN_EXPORT int16_t VRN_CALL pgx_expcnt(void* stitches, void* tags, void* elements, void* points, void* params);
/* The same keeping the pitch, so the stitch count changes. */
VRN_EXPORT int16_t VRN_CALL pgx_exppitch(void* stitches, void* tags, void* elements, void* points, void* params);
/* Words 24, 25 := the centre of the sewing stitches' bounding box; 130
 * when there is no sewing stitch. */
VRN_EXPORT int16_t VRN_CALL pdh_nuicen(void* stitches, void* tags, void* elements, void* points, void* params);
/* Words 24, 25 := the centre of the positions of stitches from..to - 1,
 * relative to the position before stitch from. */
VRN_EXPORT int16_t VRN_CALL pgx_sectioncen(void* stitches, void* tags, void* elements, void* points, void* params,
                                           uint16_t from, uint16_t to);
/* Mirrors the pattern about its origin by mode word 16: 10 x, 11 y, 12
 * both, replacing it; 13, 14, 15 the same appended as a mirrored copy. */
VRN_EXPORT int16_t VRN_CALL pdhtainno(void* stitches, void* tags, void* elements, void* points, void* params);
/* Appends a mirrored copy: word 16 = 10, 11 or 12 as modes 13, 14, 15. */
VRN_EXPORT int16_t VRN_CALL pdhtaiari(void* stitches, void* tags, void* elements, void* points, void* params);

/* One-stitch edits at the cursor stitch (word 14): sew it twice, delete
 * word 6 stitches or the whole rest, move the needle point before it with or
 * without the rest, move the sewing start by point-list entry 1.  0 or an
 * API code; a failed edit leaves the host's records as they came in. */
VRN_EXPORT int16_t VRN_CALL pdmsamadd(void* stitches, void* tags, void* elements, void* points, void* params);
VRN_EXPORT int16_t VRN_CALL pdm1stdel(void* stitches, void* tags, void* elements, void* points, void* params);
VRN_EXPORT int16_t VRN_CALL pdmsitdel(void* stitches, void* tags, void* elements, void* points, void* params);
VRN_EXPORT int16_t VRN_CALL pdm1stmov(void* stitches, void* tags, void* elements, void* points, void* params);
VRN_EXPORT int16_t VRN_CALL pdm1stkot(void* stitches, void* tags, void* elements, void* points, void* params);
VRN_EXPORT int16_t VRN_CALL pdmnuistt(void* stitches, void* tags, void* elements, void* points, void* params);

/* Stitch length (word 7) and speed bits (word 8) from stitch word 14 to the
 * end or over word 6 stitches; a machine code (words 9-11) inserted before
 * stitch word 14 or the code there deleted; the value record of stitch word
 * 14 set to word 34 (0 removes it), the difference paid into the next value
 * record.  0 or an API code; pdmcdedel gives -32 when the code stitch has no
 * element, pdmdzdata 0 at once when there is nothing to change. */
VRN_EXPORT int16_t VRN_CALL pdmalllen(void* stitches, void* tags, void* elements, void* points, void* params);
VRN_EXPORT int16_t VRN_CALL pdmnstlen(void* stitches, void* tags, void* elements, void* points, void* params);
VRN_EXPORT int16_t VRN_CALL pdmallspd(void* stitches, void* tags, void* elements, void* points, void* params);
VRN_EXPORT int16_t VRN_CALL pdmnstspd(void* stitches, void* tags, void* elements, void* points, void* params);
VRN_EXPORT int16_t VRN_CALL pdmcdeadd(void* stitches, void* tags, void* elements, void* points, void* params);
VRN_EXPORT int16_t VRN_CALL pdmcdedel(void* stitches, void* tags, void* elements, void* points, void* params);
VRN_EXPORT int16_t VRN_CALL pdmdzdata(void* stitches, void* tags, void* elements, void* points, void* params);

/* Line-type change: the section of stitches word 14 .. word 15 becomes
 * feeds (word 38 = 0), lines (8), splines (20), polylines (24) or even-pitch
 * polylines (28) of pitch word 7 and speed bits word 8 & 0x60, keeping its
 * path; any other word 38 only cuts the section out.  0; -44 (0xFFD4) after
 * a completed change whose runs were cut at 300 records; 52, 53, 122, 127;
 * or an API code, the pattern then unchanged. */
VRN_EXPORT int16_t VRN_CALL pgx_linetypechng(void* stitches, void* tags, void* elements, void* points,
                                             void* params);
/* Merge of short stitches: every run of sewn lines no longer than max_length
 * that share their head becomes one spline element, rewritten in place in
 * slot order; no exit runs.  0, an entry's API code, or the rebuild's
 * negative status (e.g. -44 for a run above 300 records), the pattern then
 * as the entry left it. */
VRN_EXPORT int16_t VRN_CALL pgx_gdate_merge(void* stitches, void* tags, void* elements, void* points, void* params,
                                            int16_t max_length);

/* Code check: marks[0 .. 19999] := 0, then every stitch of first .. last
 * (at most 19999) that breaks a machine-code rule gets its mark (-2 .. -9,
 * -99); returns how many are marked.  Word 0 must hold the stitch count; it
 * is the same on return.  Runs no call frame; 51 for a missing buffer. */
VRN_EXPORT int16_t VRN_CALL pgx_codechk(uint8_t* stitches, uint16_t* params, uint16_t first, int16_t last,
                                        uint16_t* marks);

/* Return to the origin: 0 when the stitches from the last return mark (or
 * the start) sum to (0, 0) and the last movement is no sewing stitch, else
 * -1; or the API code of a failed entry.  The records are not written back. */
VRN_EXPORT int16_t VRN_CALL pgx_returnend_chk(void* stitches, void* tags, void* elements, void* points,
                                              void* params);
/* Mode 0 makes the closing again (code 2 after sewing, a feed back to the
 * last return mark or the start); any other mode only cleans up and
 * rebuilds.  0 or an API code; on failure nothing of the pattern changes. */
VRN_EXPORT int16_t VRN_CALL pgx_returnend_make(void* stitches, void* tags, void* elements, void* points,
                                               void* params, uint16_t mode);

/* The element of a stitch and what an edit there would cut: 0 with
 * *element (its first record), *last_record (its group's last record) and
 * *needs_cut (0: the edit would cut the element; 0xFFFF: it would not);
 * -1 when the stitch has no element or its group has no end; a raw
 * isolation status; the API code of a failed entry; 51 for a missing
 * output.  A query: nothing of the host's pattern changes. */
VRN_EXPORT int16_t VRN_CALL pgx_stno2gno2(void* stitches, void* tags, void* elements, void* points, void* params,
                                          int16_t stitch, uint16_t* element, uint16_t* last_record,
                                          uint16_t* needs_cut);
/* Cuts the pattern at the needle drops word 14 and word 15 (equal words: one
 * cut) and returns the element numbers the range's first and last record
 * have in the written-back records (for one cut, both the record before
 * it).  0, 127, 122 or an API code; 51 for a missing output. */
VRN_EXPORT int16_t VRN_CALL pgx_sttend_bun(void* stitches, void* tags, void* elements, void* points, void* params,
                                           uint16_t* first, uint16_t* last);

/* Element creation: stitches word 14 .. word 15 - 1 become one new element
 * from the point list (a line, a zigzag line, an arc through entry 1, a
 * spline, a polyline, feeds), ending where the run ended; the run's values
 * are paid into the next value record.  0 or an API code. */
VRN_EXPORT int16_t VRN_CALL pbmblmp_p(void* stitches, void* tags, void* elements, void* points, void* params);
VRN_EXPORT int16_t VRN_CALL pbmblmzig(void* stitches, void* tags, void* elements, void* points, void* params);
VRN_EXPORT int16_t VRN_CALL pbmblmarc(void* stitches, void* tags, void* elements, void* points, void* params);
VRN_EXPORT int16_t VRN_CALL pbmblmspl(void* stitches, void* tags, void* elements, void* points, void* params);
VRN_EXPORT int16_t VRN_CALL pbmblmbat(void* stitches, void* tags, void* elements, void* points, void* params);
VRN_EXPORT int16_t VRN_CALL pbmblmfed(void* stitches, void* tags, void* elements, void* points, void* params);
/* Without the call frame.  pdh_ksnchk: *sum_dx, *sum_dy := the sums of
 * entries 0 .. n - 1 of a 301-entry point list; when they nearly close, entry
 * n - 1 takes the gap and the result is 0, else -1 (also for n outside
 * 1..301 or a null pointer, the list then untouched).  pdarcrck: 0 when an
 * arc runs through (0, 0), (x1, y1), (x2, y2) with a radius of at least r,
 * else 76. */
VRN_EXPORT int16_t VRN_CALL pdh_ksnchk(int16_t n, void* points, uint16_t* sum_dx, uint16_t* sum_dy);
VRN_EXPORT int16_t VRN_CALL pdarcrck(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t r);

/* Block moves: stitches word 14 .. word 15 - 1 move by point-list entry 1,
 * every needle point after them keeping its place; pbmblimov merges the
 * change into the moves before and after the block, pbmblikot inserts two
 * move records.  0 or an API code. */
VRN_EXPORT int16_t VRN_CALL pbmblimov(void* stitches, void* tags, void* elements, void* points, void* params);
VRN_EXPORT int16_t VRN_CALL pbmblikot(void* stitches, void* tags, void* elements, void* points, void* params);

/* Section operations keeping the rest of the pattern in place.  pgx_1stadd:
 * point-list entry 1 as one new stitch (word 38: 1 sewing, 3 feed) at stitch
 * word 14 (word 35 = 1: in front of the needle drop there, the vector
 * negated); with word 36 = 1 a feed takes the move off again.  pgx_stdel:
 * word 6 stitches from word 14 deleted; with word 36 = 1 the next feed takes
 * their move.  pgx_direcchng: stitches word 14 .. word 15 - 1 sewn the other
 * way.  pgx_kukan_mod: those stitches replaced by records 1 .. word 5 - 1 of
 * the host's array `records` (record 0 unused).  0 or an API code; a failed
 * edit leaves the host's records as they came in. */
VRN_EXPORT int16_t VRN_CALL pgx_1stadd(void* stitches, void* tags, void* elements, void* points, void* params);
VRN_EXPORT int16_t VRN_CALL pgx_stdel(void* stitches, void* tags, void* elements, void* points, void* params);
VRN_EXPORT int16_t VRN_CALL pgx_direcchng(void* stitches, void* tags, void* elements, void* points, void* params);
VRN_EXPORT int16_t VRN_CALL pgx_kukan_mod(void* stitches, void* tags, void* elements, void* points, void* params,
                                          const void* records);

/* Connections: everything from an element boundary on moves by point-list
 * entry 1.  pgx_maetunagi at the end of the element before stitch word 14,
 * pgx_usrtunagi at the start of the element at stitch word 15; word 9: 1 a
 * new sewing record, 0 decided by the neighbour (word 10 = 0 a new record,
 * else merged into its move; 2 also pitch 200), else a new feed.  0 or an API
 * code; 0 at once, nothing changed, for a (0, 0) vector. */
VRN_EXPORT int16_t VRN_CALL pgx_maetunagi(void* stitches, void* tags, void* elements, void* points, void* params);
VRN_EXPORT int16_t VRN_CALL pgx_usrtunagi(void* stitches, void* tags, void* elements, void* points, void* params);

/* Sample pair: returns 42; the variable is 0 at load and never touched. */
VRN_EXPORT int16_t VRN_CDECL fnVexa2(void);
VRN_EXPORT extern int32_t nVexa2;

#ifdef __cplusplus
}
#endif

/* ---- layout checks ------------------------------------------------------ */
#ifdef __cplusplus
static_assert(sizeof(stitch_record) == 6, "stitch_record is 6 bytes");
static_assert(sizeof(element_record) == 8, "element_record is 8 bytes");
static_assert(sizeof(point_entry) == 4, "point_entry is 4 bytes");
static_assert(sizeof(stitch_tag) == 2, "stitch_tag is 2 bytes");
static_assert(offsetof(stitch_record, dx) == 2 && offsetof(stitch_record, dy) == 4, "stitch_record layout");
static_assert(offsetof(element_record, pitch) == 3 && offsetof(element_record, dx) == 4, "element_record layout");
#else
_Static_assert(sizeof(stitch_record) == 6, "stitch_record is 6 bytes");
_Static_assert(sizeof(element_record) == 8, "element_record is 8 bytes");
_Static_assert(sizeof(point_entry) == 4, "point_entry is 4 bytes");
_Static_assert(sizeof(stitch_tag) == 2, "stitch_tag is 2 bytes");
#endif

#endif /* VRN32_G2_H */
