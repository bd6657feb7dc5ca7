// stitch.cpp -- the host's stitch table, record by record, and the scans over it.
//
// A stitch record is 6 bytes: code byte, value byte, dx, dy.  Its meaning
// depends on the code (low 5 bits of byte 0): codes 25 and 28 carry p1 in the
// value byte and p2 in the dx word, code 29 only p1, code 2 nothing, every
// other code a move.  Only codes 1, 3 and 27 move the needle.
//
// The value latch carries the value of a '*' element record onto the next
// code-1 stitch written; reading a record with a non-zero value byte latches
// that byte back into pending_value so the value-record edits can see it.
//
// Invariant: no index reaches the host buffer unless it lies in
// 0..min(stitch_capacity, 20000) - 1, and no scan bounded by the stitch count
// runs past 20000 whatever word 0 says.
#include "pattern/stitch.h"

#include <algorithm>
#include <cstring>

#include "frame/host.h"
#include "generate/pitch.h"
#include "pattern/backup.h"
#include "pattern/tags.h"

uint8_t pending_value;
uint8_t value_latched;

// ---- bounds ---------------------------------------------------------------

static int capacity() { return std::min<int>(stitch_capacity, LIM_STITCHES); }

// Status of an index into a table of `count` records: 0, -1 or -34.
static int16_t index_status(int i, int count) {
    if (i < 0) return ST_FAIL;
    if (i >= count) return ST_STITCHES_FULL;
    return ST_OK;
}

// Records the scans bounded by the stitch count may look at.
static int scan_limit() { return std::min<int>(pw(PW_STITCH_COUNT), capacity()); }

static bool is_needle_drop(uint8_t code) {
    int c = code & SC_CODE_MASK;
    return c == SC_STITCH || c == SC_FEED || c == SC_FEED_END;
}

// ---- one record -----------------------------------------------------------

// Codes whose record is laid out by its parameters, not as a move.
static bool has_param_layout(int c) { return c == SC_SEAM_END || c == 25 || c == 28 || c == 29; }

// A move record.  Every stitch of every element passes here, so the bytes
// go straight into the table: a record assembled on the stack and copied
// would be read back before its byte stores have settled.
static inline void put_move(uint8_t* p, uint8_t code, uint8_t value, uint16_t a, uint16_t b) {
    store_u32(p, (uint32_t)code | (uint32_t)value << 8 | (uint32_t)a << 16);
    store_u16(p + 4, b);
}

// Only a sewing stitch takes the latched value; other codes leave it waiting.
static uint8_t take_latched_value(int c) {
    if (c != SC_STITCH || value_latched != 1) return 0;
    value_latched = 0;
    return pending_value;
}

static void write_record(uint8_t* p, uint8_t code, uint16_t a, uint16_t b) {
    int c = code & SC_CODE_MASK;
    if (!has_param_layout(c)) {
        put_move(p, code, take_latched_value(c), a, b);
        return;
    }
    p[0] = code;
    switch (c) {
        case SC_SEAM_END:
            p[1] = 0;
            store_u16(p + 2, 0);
            store_u16(p + 4, 0);
            return;
        case 25:
        case 28:
            p[1] = (uint8_t)(a & 0xFF);
            store_u16(p + 2, b);
            store_u16(p + 4, 0);
            return;
        case 29:
            p[1] = (uint8_t)(a & 0xFF);
            store_u16(p + 2, 0);
            store_u16(p + 4, 0);
            return;
        default:
            break;
    }
}

static void read_record(const uint8_t* p, bool hook, uint8_t* code, uint16_t* a, uint16_t* b) {
    *code = p[0];
    switch (p[0] & SC_CODE_MASK) {
        case 25:
        case 28:
            *a = (uint16_t)(int8_t)p[1];
            *b = load_u16(p + 2);
            return;
        case 29:
            *a = (uint16_t)(int8_t)p[1];
            *b = 0;
            return;
        default:
            break;
    }
    if (hook) {
        stitch_word_import(load_u16(p + 2), a);
        stitch_word_import(load_u16(p + 4), b);
    } else {
        *a = load_u16(p + 2);
        *b = load_u16(p + 4);
    }
    if (p[1] != 0) pending_value = p[1];
}

static int16_t write_at(uint8_t* table, int i, int count, uint8_t code, uint16_t a, uint16_t b) {
    int16_t st = index_status(i, count);
    if (st != ST_OK) return st;
    int c = code & SC_CODE_MASK;
    if (c == SC_STITCH || c == SC_FEED || c == SC_FEED_END) {
        st = stitch_move_check((int16_t)a, (int16_t)b);
        if (st != ST_OK) return st;
    }
    write_record(table + 6 * i, code, a, b);
    return ST_OK;
}

static int16_t read_at(const uint8_t* table, int i, int count, bool hook, uint8_t* code, uint16_t* a,
                       uint16_t* b) {
    int16_t st = index_status(i, count);
    if (st != ST_OK) return st;
    read_record(table + 6 * i, hook, code, a, b);
    return ST_OK;
}

// Code byte of record i through the ordinary reader (so it latches like one).
static int16_t read_code(int i, uint8_t* code) {
    uint16_t a, b;
    return read_at(host_stitches, i, capacity(), true, code, &a, &b);
}

// ---- accessors ------------------------------------------------------------

int16_t stitch_write(int16_t i, int8_t code, uint16_t a, uint16_t b) {
    int16_t st = write_at(host_stitches, i, capacity(), (uint8_t)code, a, b);
    if (st != ST_OK) return st;
    tag_stamp(i);
    return ST_OK;
}

int16_t stitch_put(uint16_t i, uint8_t code, uint16_t a, uint16_t b) {
    if (i >= capacity()) return ST_STITCHES_FULL;
    return stitch_write((int16_t)i, (int8_t)code, a, b);
}

// The records that fit below the capacity are checked and written as
// stitch_put writes them, the latched value going onto the first sewing
// stitch; the tag does not change within a run, so they are stamped in one
// go.  A full table ends the run where stitch_put would, after the records
// before it.  Codes laid out by their parameters go record by record.
int16_t stitch_put_steps(uint16_t at, uint8_t code, const step_entry* steps, int16_t n, bool reversed) {
    const int c = code & SC_CODE_MASK;
    const int sign = reversed ? -1 : 1;
    if (has_param_layout(c)) {
        for (int k = 0; k < n; ++k) {
            const step_entry& s = steps[reversed ? n - 1 - k : k];
            int16_t r = stitch_put(at, code, (uint16_t)(sign * s.dx), (uint16_t)(sign * s.dy));
            if (r < 0) return r;
            at = (uint16_t)(at + 1);
        }
        return (int16_t)at;
    }
    const int room = capacity() - at;
    const int fit = n < room ? n : (room > 0 ? room : 0);
    const bool checked = is_needle_drop(code);
    uint8_t* table = host_stitches + 6 * at;
    int16_t st = ST_OK;
    int k = 0;
    for (; k < fit; ++k) {
        const step_entry& s = steps[reversed ? n - 1 - k : k];
        const uint16_t a = (uint16_t)(reversed ? -s.dx : s.dx), b = (uint16_t)(reversed ? -s.dy : s.dy);
        if (checked && (st = stitch_move_check((int16_t)a, (int16_t)b)) != ST_OK) break;
        put_move(table + 6 * k, code, k == 0 ? take_latched_value(c) : 0, a, b);
    }
    tag_stamp_run((int16_t)at, (int16_t)k);
    if (st != ST_OK) return st;
    if (k < n) return ST_STITCHES_FULL;
    return (int16_t)(at + n);
}

int16_t stitch_read(int16_t i, uint8_t* code, uint16_t* a, uint16_t* b) {
    return read_at(host_stitches, i, capacity(), true, code, a, b);
}

int16_t stitch_read_plain(int16_t i, uint8_t* code, uint16_t* a, uint16_t* b) {
    return read_at(host_stitches, i, capacity(), false, code, a, b);
}

int16_t stitch_read_full(int16_t i, uint8_t* code, uint8_t* value, uint16_t* a, uint16_t* b) {
    int16_t st = stitch_read(i, code, a, b);
    if (st == ST_OK) *value = host_stitches[6 * i + 1];
    return st;
}

// Another table is bounded by its own record count, not by the host's capacity.
int16_t stitch_read_from(int16_t i, const uint8_t* table, int16_t table_count, uint8_t* code, uint16_t* a,
                         uint16_t* b) {
    if (table == nullptr) return ST_FAIL;
    return read_at(table, i, table_count, true, code, a, b);
}

int16_t stitch_read_from_plain(int16_t i, const uint8_t* table, int16_t table_count, uint8_t* code, uint16_t* a,
                               uint16_t* b) {
    if (table == nullptr) return ST_FAIL;
    return read_at(table, i, table_count, false, code, a, b);
}

int16_t stitch_write_to(uint8_t* table, int16_t table_count, int16_t i, int8_t code, uint16_t a, uint16_t b) {
    if (table == nullptr) return ST_FAIL;
    return write_at(table, i, table_count, (uint8_t)code, a, b);
}

int16_t stitch_write_to_w(uint8_t* table, int16_t table_count, uint16_t i, uint8_t code, uint16_t a, uint16_t b) {
    if (i >= 0x8000) return ST_STITCHES_FULL;
    return stitch_write_to(table, table_count, (int16_t)i, (int8_t)code, a, b);
}

int16_t backup_stitch_read(int16_t i, uint8_t* code, uint16_t* a, uint16_t* b) {
    return read_at(backup_stitch_records, i, LIM_STITCHES, true, code, a, b);
}

// Copies ascending, one record at a time: a block moved up onto itself
// repeats its first records, which callers rely on.  The destination keeps
// its value byte.
int16_t stitch_copy_block(int16_t src, int16_t dst, int16_t n) {
    int cap = capacity();
    if (src < 0 || dst < 0 || n < 0) return ST_FAIL;
    if (dst + n >= cap || src + n > cap) return ST_FAIL;
    for (int k = 0; k < n; ++k) {
        const uint8_t* from = host_stitches + 6 * (src + k);
        uint8_t* to = host_stitches + 6 * (dst + k);
        to[0] = from[0];
        std::memmove(to + 2, from + 2, 4);
    }
    tag_move(src, dst, n);
    return ST_OK;
}

int16_t stitch_set_code(int16_t i, uint8_t code) {
    if (index_status(i, capacity()) != ST_OK) return ST_FAIL;
    host_stitches[6 * i] = code;
    return ST_OK;
}

int16_t stitch_word_import(uint16_t v, uint16_t* out) {
    *out = v;
    return ST_OK;
}

uint16_t* stitch_word_import_ptr(uint16_t* p) { return p; }

uint16_t stitch_word_export(uint16_t v) { return v; }

void stitch_clear_tables() {
    std::memset(host_stitches, 0, STITCH_BUFFER_BYTES);
    std::memset(host_tags, 0, TAG_BUFFER_BYTES);
}

uint8_t* stitch_addr(int16_t i) {
    return index_status(i, capacity()) == ST_OK ? host_stitches + 6 * i : nullptr;
}

uint8_t* backup_stitch_addr(int16_t i) {
    return index_status(i, LIM_STITCHES) == ST_OK ? backup_stitch_records + 6 * i : nullptr;
}

int16_t stitch_get_bytes(int16_t i, uint8_t out[6]) {
    int16_t st = index_status(i, capacity());
    if (st != ST_OK) return st;
    std::memcpy(out, host_stitches + 6 * i, 6);
    return ST_OK;
}

void api_area_limits_500() {
    area_limit_neg_x = area_limit_pos_x = area_limit_neg_y = area_limit_pos_y = 500;
    check_flags |= CHECK_AREA_OFF;
}

// ---- scans ----------------------------------------------------------------

// Every record is read as the reader reads it (its value byte latches),
// without going through a call per record: the frame sums the whole table
// on every entry.  Past the capacity the reader fails: the sums stay 0, the
// latch keeps what the records before it gave.
int16_t stitch_sum_moves(uint16_t first, int16_t last, uint16_t* dx, uint16_t* dy) {
    *dx = *dy = 0;
    const int end = std::min<int>(last, capacity() - 1);
    const uint8_t* const table = host_stitches;
    uint8_t value = pending_value;
    int sx = 0, sy = 0;
    for (int i = first; i <= end; ++i) {
        const uint8_t* p = table + 6 * i;
        const int c = p[0] & SC_CODE_MASK;
        if (c == 25 || c == 28 || c == 29) continue;  // no move, and p1 is no value
        if (p[1] != 0) value = p[1];
        if (is_needle_drop(p[0])) {
            uint16_t a, b;
            stitch_word_import(load_u16(p + 2), &a);
            stitch_word_import(load_u16(p + 4), &b);
            sx += a;
            sy += b;
        }
    }
    pending_value = value;
    if (first <= last && last > end) return ST_STITCHES_FULL;
    *dx = (uint16_t)sx;
    *dy = (uint16_t)sy;
    return ST_OK;
}

int16_t stitch_vector_to_mark(uint16_t i, uint16_t* dx, uint16_t* dy) {
    int sx = 0, sy = 0;
    *dx = *dy = 0;
    for (int j = (int)i - 1; j >= 0; --j) {
        uint8_t code;
        uint16_t a, b;
        int16_t st = read_at(host_stitches, j, capacity(), true, &code, &a, &b);
        if (st != ST_OK) return st;
        if ((code & SC_CODE_MASK) == SC_RETURN_MARK) break;
        if (is_needle_drop(code)) {
            sx += a;
            sy += b;
        }
    }
    *dx = (uint16_t)-sx;
    *dy = (uint16_t)-sy;
    return ST_OK;
}

int16_t stitch_sum_values(uint16_t first, int16_t last, uint16_t* sum) {
    *sum = 0;
    pending_value = 0;
    int total = 0;
    for (int i = first; i <= last; ++i) {
        uint8_t code;
        int16_t st = read_code(i, &code);
        if (st != ST_OK) {
            *sum = (uint16_t)total;
            return st;
        }
        if ((code & SC_CODE_MASK) == SC_STITCH) {
            total += (int8_t)pending_value;
            pending_value = 0;
        }
    }
    *sum = (uint16_t)total;
    return ST_OK;
}

// 0 nothing before i, 1 a sewing stitch, 2 a code 2, 3 a feed run (after a
// stitch, a code 2 or the start), 7 a code 7 directly or before the feed run.
int16_t stitch_last_move_class(uint16_t i) {
    int j = i;
    uint8_t code;
    for (;; --j) {
        if (j < 1) return 0;
        int16_t st = read_code(j - 1, &code);
        if (st != ST_OK) return st;
        int c = code & SC_CODE_MASK;
        if (c == SC_STITCH) return 1;
        if (c == SC_SEAM_END) return 2;
        if (c == 7) return 7;
        if (c == SC_FEED || c == SC_FEED_END) break;
    }
    for (; j >= 1; --j) {
        int16_t st = read_code(j - 1, &code);
        if (st != ST_OK) return st;
        int c = code & SC_CODE_MASK;
        if (c == SC_STITCH || c == SC_SEAM_END) return 3;
        if (c == 7) return 7;
    }
    return 3;
}

int16_t stitch_check_sewn_before(uint16_t i) {
    return stitch_last_move_class(i) == 1 ? ST_OK : ST_NOT_AFTER_STITCH;
}

int16_t stitch_last_move_is_code7(uint16_t i) { return stitch_last_move_class(i) == 7 ? ST_OK : ST_FAIL; }

int16_t stitch_last_move_is_stitch(uint16_t i) { return stitch_last_move_class(i) == 1 ? ST_OK : ST_FAIL; }

int16_t stitch_find_code_fwd(uint16_t i, int8_t code) {
    int limit = scan_limit();
    for (int j = i; j < limit; ++j) {
        uint8_t c;
        int16_t st = read_code(j, &c);
        if (st != ST_OK) return st;
        if ((c & SC_CODE_MASK) == code) return (int16_t)j;
    }
    return ST_FAIL;
}

int16_t stitch_find_feed_fwd(uint16_t i) {
    int16_t feed = stitch_find_code_fwd(i, SC_FEED);
    int16_t feed_end = stitch_find_code_fwd(i, SC_FEED_END);
    if (feed < 0) return feed_end < 0 ? ST_FAIL : feed_end;
    if (feed_end < 0) return feed;
    return std::min(feed, feed_end);
}

int16_t stitch_find_nonfeed_fwd(uint16_t i) {
    int limit = scan_limit();
    for (int j = i; j < limit; ++j) {
        uint8_t c;
        int16_t st = read_code(j, &c);
        if (st != ST_OK) return st;
        int k = c & SC_CODE_MASK;
        if (k != SC_FEED && k != SC_FEED_END) return (int16_t)j;
    }
    return ST_FAIL;
}

int16_t stitch_find_code_back(uint16_t i, int8_t code) {
    for (int j = i; j >= 0; --j) {
        uint8_t c;
        int16_t st = read_code(j, &c);
        if (st != ST_OK) return st;
        if ((c & SC_CODE_MASK) == code) return (int16_t)j;
    }
    return ST_FAIL;
}

int16_t stitch_find_feed_back(uint16_t i) {
    int16_t feed = stitch_find_code_back(i, SC_FEED);
    int16_t feed_end = stitch_find_code_back(i, SC_FEED_END);
    return std::max(feed, feed_end);
}

int16_t stitch_first_sewing_index() {
    int count = scan_limit();
    uint8_t c;
    for (int j = 0; j < count; ++j) {
        if (read_code(j, &c) != ST_OK) break;
        if ((c & SC_CODE_MASK) == SC_STITCH) return (int16_t)j;
    }
    if (count == 0) return 0;
    if (read_code(count - 1, &c) != ST_OK) return (int16_t)(count - 1);
    int last = c & SC_CODE_MASK;
    if (last == SC_FEED || last == SC_RETURN_MARK || last == SC_FEED_END) return (int16_t)count;
    return (int16_t)(count - 1);
}
