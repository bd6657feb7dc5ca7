/* host.c -- a small C host for vrn32_g2.
 *
 * It owns the five buffers at their documented sizes, lays a little
 * pattern of machine codes into the element records, and calls exports:
 * the byte copy, then the mapping from stitch numbers to element slots,
 * which regenerates the stitch table and returns word 0 (stitches) and
 * word 1 (elements) as every pattern call does.  Then it edits a line: one
 * stitch added in front of a stitch of the line, and the records the
 * library wrote back.
 */
#include <stdio.h>
#include <string.h>

#include "vrn32_g2.h"

static uint8_t stitches[STITCH_BUFFER_BYTES];
static uint8_t tags[TAG_BUFFER_BYTES];
static uint8_t elements[ELEMENT_BUFFER_BYTES];
static uint8_t points[POINT_BUFFER_BYTES];
static uint8_t params[PARAM_BUFFER_BYTES];

static unsigned word(int n) { return (unsigned)(params[2 * n] | (params[2 * n + 1] << 8)); }

/* Function record: 01 code p1 00 p2 00 00 00 in slot `slot`. */
static void code_record(int slot, uint8_t code, uint8_t p1, uint8_t p2) {
    uint8_t* r = elements + 8 * slot;
    memset(r, 0, 8);
    r[0] = EK_CODE;
    r[1] = code;
    r[2] = p1;
    r[4] = p2;
}

int main(void) {
    /* Slot 0 is the empty head; the pattern ends with the end record. */
    code_record(1, 5, 0, 0);
    code_record(2, 25, 3, 7);
    code_record(3, 9, 0, 0);
    code_record(4, SC_END, 0, 0);

    /* The byte copy: back up the element records, overlapping move, restore. */
    static uint8_t backup[5 * 8];
    int16_t status = pgx_memcpy(backup, elements, sizeof backup);
    printf("pgx_memcpy backup: status %d\n", status);
    status = pgx_memcpy(elements + 8, elements, 16); /* overlapping */
    printf("pgx_memcpy overlapping: status %d, slot 2 now starts %02x %02x\n", status, elements[16],
           elements[17]);
    pgx_memcpy(elements, backup, sizeof backup);

    /* Which element made each stitch?  Every call regenerates the stitch
     * table and sets word 0, so the first call tells how many there are. */
    unsigned count = 1;
    for (uint16_t stitch = 0; stitch < count; ++stitch) {
        int16_t slot = pgx_stno2gno(stitches, tags, elements, points, params, stitch);
        count = word(PW_STITCH_COUNT);
        const uint8_t* s = stitches + 6 * stitch;
        printf("stitch %u: code %2u value %u -> element %d\n", stitch, s[0] & SC_CODE_MASK, s[1], slot);
    }
    printf("word 0 (stitches) = %u, word 1 (elements) = %u\n", word(PW_STITCH_COUNT), word(PW_ELEMENT_COUNT));

    uint16_t first = 0, last = 0;
    status = pgx_gno2stno(stitches, tags, elements, points, params, 2, &first, &last);
    printf("element 2 -> stitches %u..%u (status %d)\n", first, last, status);

    /* An edit: a line of (60, 0) at pitch 10, and a stitch of (5, 5) added
     * in front of its fourth stitch (word 14), the vector in point-list
     * entry 1.  The line is cut there and the rest moves by the vector. */
    memset(elements, 0, sizeof elements);
    static const uint8_t line[8] = {0xC8, 0, 0, 10, 60, 0, 0, 0};
    memcpy(elements + 8, line, 8);
    code_record(2, SC_END, 0, 0);
    pgx_stno2gno(stitches, tags, elements, points, params, 0);
    printf("line: %u stitches\n", word(PW_STITCH_COUNT));
    params[2 * PW_RANGE_START] = 3;
    points[4] = 5; /* entry 1: (5, 5) */
    points[6] = 5;
    status = pdm1stadd(stitches, tags, elements, points, params);
    printf("pdm1stadd at stitch 3: status %d, %u stitches, %u element records\n", status, word(PW_STITCH_COUNT),
           word(PW_ELEMENT_COUNT));
    for (unsigned slot = 1; slot < word(PW_ELEMENT_COUNT); ++slot) {
        const uint8_t* r = elements + 8 * slot;
        printf("  record %u: %02x %02x %02x %02x %02x %02x %02x %02x\n", slot, r[0], r[1], r[2], r[3], r[4], r[5], r[6],
               r[7]);
    }
    return 0;
}
