// codechk.h -- the machine-code rules of a stitch table, the code check that
// marks every stitch breaking one, and the return to the origin.
//
// The single rules look at the records before the stitch index held in
// word 0: for a whole-table test word 0 is the stitch count; the code check
// sets it to the index of the stitch under test.  None of them writes the
// stitch table; a read error is a status of the stitch-table reader.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

// Marks of the code check, one per stitch breaking a rule.
#define CK_SEAM_END_AFTER_20 (-2)     // code 2 right after code 20
#define CK_MARK_EXISTS (-3)           // code 6 when a code 6 stands before it
#define CK_MARK_NOT_AFTER_FEED (-4)   // code 6 not right after a feed
#define CK_P25_CONFLICT (-5)          // a selector and the code it stands for both occur
#define CK_P25_ON_TWICE (-6)          // selector switched on while on
#define CK_P25_OFF_TWICE (-7)         // selector switched off while off
#define CK_P25_OFF_WITHOUT_ON (-8)    // selector switched off, never on
#define CK_REPEATED (-9)              // code 4, 5, 7 or 20 right after the same code
#define CK_END_NOT_ALLOWED (-99)      // end code after a stitch, or too early

#define CK_SELECTORS 17  // selectors 0 .. 16 of a code 25

// -59 when record word 0 - 1 exists and has this code, else 0.
int16_t codechk_not_repeated(int8_t code);
// -56 when a code 6 stands before word 0; else -60 when record word 0 - 1
// exists and is no feed (code 3 or 27); else 0.
int16_t codechk_code6_add();
// 0 when no code 6 stands in records 0 .. word 0 - 1; -1 when one does or
// word 0 is negative; a read error (-34 past the capacity) is returned.
int16_t codechk_code6_present();
// -61 for fewer than 2 records before word 0, or when the last of codes
// 1, 7, 2, 3, 27 before it is 1 or 7; 0 when it is 2, 3 or 27; the read
// error when the walk back runs past the table's start.
int16_t codechk_end_code_add();
// -1 when a code-25 record of table[from .. to] selects the code given
// (code 29 with its first value); 0 otherwise, also for codes no selector
// stands for.
int16_t codechk_referenced(int16_t from, int16_t to, const uint8_t* table, int8_t code, int16_t value);
// -1 when a record of table[from .. to] has the code, with its first value,
// that the selector stands for; 0 otherwise, also for selectors outside
// 0 .. 16.
int16_t codechk_reference_target(int16_t from, int16_t to, const uint8_t* table, int16_t selector);
// The rule for a code about to be added at word 0: 0 or the rule's status.
int16_t codechk_dispatch(int8_t code);

// Clears the 20000 marks, marks stitches first .. min(last, 19999) and
// returns how many of them are marked.  Word 0 holds the stitch count W on
// entry and again on return; the reference tests look at records 0 .. W - 1.
int16_t core_code_check(uint16_t first, int16_t last, const uint8_t* table, uint8_t* marks);
