// backup.cpp -- the copies that make an edit undoable: the stitch table with
// its tags and count, the link table, and the host's element records.
//
// The stitch backup copies only the records in use (word 0), never more than
// the 20000 the buffers hold; the link and element backups copy their fixed
// sizes whatever the counts.  element_work_area is larger than the element
// buffer: the compaction writes a serialised list into it from byte 64 on.
#include "pattern/backup.h"

#include <algorithm>
#include <cstring>

#include "frame/host.h"
#include "pattern/link.h"

uint8_t backup_stitch_records[20000 * 6];
uint8_t backup_tag_records[20000 * 2];
int16_t backup_stitch_count;
uint16_t link_backup[5000];
uint8_t element_work_area[ELEMENT_WORK_AREA_BYTES];

static_assert(sizeof(link_backup) == sizeof(link_table), "the link backup mirrors the link table");

// Records to copy for a stitch count taken from the host.
static size_t records_to_copy(uint16_t count) { return std::min<size_t>(count, LIM_STITCHES); }

int16_t backup_stitches_save() {
    uint16_t count = pw(PW_STITCH_COUNT);
    size_t n = records_to_copy(count);
    std::memcpy(backup_stitch_records, host_stitches, 6 * n);
    std::memcpy(backup_tag_records, host_tags, 2 * n);
    backup_stitch_count = (int16_t)count;
    return backup_stitch_count;
}

int16_t backup_stitches_restore() {
    uint16_t count = (uint16_t)backup_stitch_count;
    size_t n = records_to_copy(count);
    pw_set(PW_STITCH_COUNT, count);
    std::memcpy(host_stitches, backup_stitch_records, 6 * n);
    std::memcpy(host_tags, backup_tag_records, 2 * n);
    return backup_stitch_count;
}

int16_t backup_links_save() {
    std::memcpy(link_backup, link_table, sizeof(link_backup));
    return ST_OK;
}

int16_t backup_links_restore() {
    link_table_load(link_backup);
    return ST_OK;
}

int16_t backup_elements_save() {
    std::memcpy(element_work_area, host_elements, ELEMENT_BUFFER_BYTES);
    return ST_OK;
}

int16_t backup_elements_restore() {
    std::memcpy(host_elements, element_work_area, ELEMENT_BUFFER_BYTES);
    return ST_OK;
}
