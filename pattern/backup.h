// backup.h -- the three backups that make an edit undoable.
#pragma once
#include <cstdint>

#define ELEMENT_WORK_AREA_BYTES (64 + 5001 * 8)

extern uint8_t backup_stitch_records[20000 * 6];
extern uint8_t backup_tag_records[20000 * 2];
extern int16_t backup_stitch_count;
extern uint16_t link_backup[5000];
extern uint8_t element_work_area[ELEMENT_WORK_AREA_BYTES];

int16_t backup_stitches_save();
int16_t backup_stitches_restore();
int16_t backup_links_save();
int16_t backup_links_restore();
int16_t backup_elements_save();
int16_t backup_elements_restore();
