// version.h -- version tags of pattern data, the upgrade of records written
// by older software, and the load of converted element records.
//
// A tag is 4 bytes: a letter and three decimal digits.  Only those four
// bytes are ever read.  `pdverchn` is an export; its prototype is in
// vrn32_g2.h.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

// Up to six bytes of s, ending at the first zero byte: value * 10 +
// (byte - '0') per byte in 16 bits, with no digit test; "" gives 0.
int16_t ver_decimal_parse(const uint8_t* s);

// 0 when the tag is current for the step, -1 when it is older.  The two
// with records also need a sewn point of the kind concerned among
// records 0 .. count - 1 to say older.
int16_t ver_before_e18(const uint8_t tag[4]);
int16_t ver_before_e30(const uint8_t tag[4]);
int16_t ver_before_e48(const uint8_t tag[4], const uint8_t* records, int16_t count);
int16_t ver_needs_regeneration(const uint8_t tag[4], const uint8_t* records, int16_t count);

// The upgrade steps, from source to destination arrays of records.
// Insertion: -33 when a seam end would make the 5000th record (the
// destination then holds what was copied so far); source and destination
// must differ.  The other two may work in place.
int16_t ver_insert_code2_before_feeds(const uint8_t* source, int16_t* count, uint8_t* destination);
int16_t ver_drop_code2_after_code20(const uint8_t* source, int16_t* count, uint8_t* destination);
int16_t ver_clear_subkind4_flags(const uint8_t* source, int16_t count, uint8_t* destination);

// Upgrades the element_count records of the element work area into
// destination by tag.  When any step applied it relinks them in slot order,
// regenerates, sets words 1 and 3, image_stitch_count and *stitch_count and
// marks the header state converted; a failure is returned as it is.
int16_t ver_upgrade(const uint8_t tag[4], int16_t* stitch_count, int16_t* element_count, uint8_t* destination);

// Loads the converted records of the element buffer (backed up in the work
// area): header state := header, the upgrade by header bytes 60..63, link
// in slot order, and a regeneration unless the upgrade made one while not
// converting.
int16_t conv_load_elements(const uint8_t header[64]);

// Regenerates from records 0 .. n - 1 as linked; on failure records it in
// check_flags, empties the list and returns the status.
int16_t conv_regenerate_stitches(int16_t n);

// Header state := the 64 bytes at src.
void hdr_load(const uint8_t* src);
