// expand_pass.h -- the handlers that rewrite an element with multiple
// stitching or an offset as plain elements, one point-record chain per pass,
// and the state they hand to the pass geometry.
//
// Handlers work on the element list of the current call and read the stitch
// table last regenerated from it; they open no transaction.  On failure the
// list is left partly rewritten (old records unlinked, never overwritten),
// so the caller's transaction, or a frame exit that does not run, undoes it.
#pragma once
#include <cstdint>

// The least radius of an arc pass: the element's pitch, or with zigzag the
// zigzag pitch of its own ' ' record.  Set by every handler before a pass.
extern int16_t pass_pitch;
// 1 while the passes written are an offset pass, 0 for multiple stitching:
// open even-pitch polylines were offset with the marked form only then.
extern uint8_t pass_is_offset;

// Multiple stitching.  Handler arguments: the element's first point record,
// its first stitch, and the variant (0, or 0x80 for sewn links).  0, or a
// failure status (-33 no free slot, -1 no pass geometry, -31 broken list).
int16_t expand_multi_same(uint16_t slot, uint16_t first, uint8_t variant);
int16_t expand_multi_back_forth(uint16_t slot, uint16_t first, uint8_t variant);
int16_t expand_multi_same_sewn(uint16_t slot, uint16_t first, uint8_t variant);
int16_t expand_multi_back_forth_sewn(uint16_t slot, uint16_t first, uint8_t variant);
// The element's point records again in fresh slots without the sewn-link
// bit, then a regeneration: *slot and *first name the new element.  0, -1
// (unlink), -31 (chain without end), or the chaining or rebuild status.
int16_t expand_sewn_flag_clear(uint16_t* slot, uint16_t* first);

// Offset.  expand_offset: 0 or a failure status; the pass loses the
// attribute.  expand_offset_code0: the pass keeps attribute 24 and a ' '
// record of distance 0 follows it; the result is the slot that followed
// the element's group (EXPAND_END when the list ended there), or a failure
// status.
int16_t expand_offset(uint16_t slot, uint16_t first);
int16_t expand_offset_code0(uint16_t slot, uint16_t first);
#define EXPAND_END 0x7FFF  // no slot: the list ends after the element

// Stitch-level helpers.  The sum of dx, dy over the start-tack stitches from
// stitch on (tag bit 14, bit 15 not looked at): -1, or a stitch-read status.
int16_t expand_start_tack_sum(uint16_t stitch, int16_t* dx, int16_t* dy);
// From slot back to the first point or function record: a ' ' record there
// gets zigzag kind 0 <-> 1, written in place.  Always -1.
int16_t expand_code0_side_toggle(uint16_t slot);
