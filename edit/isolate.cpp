// isolate.cpp -- stitch isolation (bodies being built; every entry refuses).
#include "edit/isolate.h"

#include "frame/edit_shared.h"
#include "pattern/nav.h"

uint16_t pos_tack_start_saved, pos_params_saved, pos_tack_end_saved, pos_overlap_saved;

const codepos_save_pair codepos_lead_save_list[] = {
    {&pos_tack_start, &pos_tack_start_saved},
    {nullptr, nullptr},
};
const codepos_save_pair codepos_trail_save_list[] = {
    {&pos_params, &pos_params_saved},
    {&pos_tack_end, &pos_tack_end_saved},
    {&pos_overlap, &pos_overlap_saved},
    {nullptr, nullptr},
};

void iso_globals_save(const codepos_save_pair* list) {
    for (; list->slot != nullptr; ++list) *list->save = *list->slot;
}
void iso_globals_restore(const codepos_save_pair* list) {
    for (; list->slot != nullptr; ++list) *list->slot = *list->save;
}

int16_t iso_kind_free(uint16_t, uint16_t, int16_t, uint16_t*) { return ST_ISO_NONE; }
int16_t iso_kind_line(uint16_t, uint16_t, int16_t, uint16_t*) { return ST_FAIL; }
int16_t restitch_line(uint16_t, uint16_t, int16_t, uint16_t*) { return ST_FAIL; }

const iso_handler_row iso_handler_table[] = {
    {EK_FREE_STITCH, iso_kind_free},
    {EK_LINE, iso_kind_line},
    {0xFF, nullptr},
};

int16_t iso_for_edit(uint16_t) { return ST_FAIL; }
int16_t iso_for_split(uint16_t) { return ST_FAIL; }
int16_t edit_split_pair(uint16_t, uint16_t, uint16_t*, uint16_t*) { return ST_FAIL; }
int16_t iso_prologue(uint16_t, int16_t, uint16_t*, uint16_t*, uint16_t*, uint16_t*, uint16_t*) { return ST_FAIL; }
int16_t iso_explode_check(uint16_t, uint16_t*, int16_t, int16_t) { return ST_FAIL; }
int16_t iso_tack_start_check(uint16_t) { return ST_FAIL; }
int16_t iso_tack_end_check(uint16_t) { return ST_FAIL; }
int16_t iso_explode(uint16_t) { return ST_FAIL; }
int16_t iso_drop_trailing_codes(uint16_t) { return ST_FAIL; }
int16_t iso_explode_zigzag(uint16_t, uint16_t) { return ST_FAIL; }
int16_t iso_stitches_to_free(uint16_t, int16_t, uint16_t*) { return ST_FAIL; }
int16_t restitch_emit_point(uint16_t, uint16_t, int8_t, uint16_t*, uint16_t*, int16_t) { return ST_FAIL; }
int16_t iso_split_two_free(uint16_t, uint16_t*, uint16_t*, uint16_t*, uint16_t*, uint16_t*) { return ST_FAIL; }
int16_t iso_stroke_count(int16_t code) { return code == 2 ? 1 : code == 4 ? 2 : code == 6 ? 3 : code == 8 ? 4 : 0; }
