// image.h -- the pattern image the sewing machine keeps in its memory, in
// the layout of the pattern file: header, element records, one tag per
// stitch (only when there are element records), stitch records.  No export
// reaches these routines; on this platform the machine hands over no
// memory, so the loader finds nothing and the verifiers say "different".
#pragma once
#include <cstdint>

#define IMAGE_NAME_FIELD_BYTES 12

// Loads the stored image into the header state and the host's buffers:
// with element records, backs them up and runs the version upgrade by the
// image's tag; without them, drops the code-2 stitches after code-20 ones.
// Then links what was loaded.  0 at once when there is no image; 0, -1 for
// an image that does not fit the buffers, or the upgrade's status.
int16_t image_load();
// 0 when the stored image equals the host's element records, tags and
// stitch records byte for byte and the list runs in slot order up to the
// image's element count; -1 otherwise or without an image.
int16_t image_verify();
// As image_verify, and the image's name field must equal `name_field`.
int16_t image_verify_all(const uint8_t name_field[IMAGE_NAME_FIELD_BYTES]);

// The 12-byte name field: the 8 name characters, blanks from a zero byte
// on; the number as three digits ('***' outside 0..999); a zero byte.
// -1 when every name character before the zero byte is '-', else 0.
int16_t image_name_field(const uint8_t name[8], int16_t number, uint8_t out[IMAGE_NAME_FIELD_BYTES]);
// Removes from the host's stitch table (word 0 records) every code-2 stitch
// that directly follows a code-20 one; word 0 := the new count.  -1 without
// the buffers.
int16_t image_drop_code2_after_code20();

// The parts of an image of `length` bytes into the header state and the
// host's buffers: everything, or the header alone.  -1, with nothing
// copied, when the image is shorter than its header says or its parts do
// not fit the buffers.
int16_t image_copy_all(const uint8_t* image, uint32_t length);
int16_t image_copy_header(const uint8_t* image, uint32_t length);
