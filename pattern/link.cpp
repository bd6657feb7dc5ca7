// link.cpp -- the link table that orders the element records, and every
// routine that changes the order.
//
// next[s] names the slot after s (LINK_END for the last record); slot 0 is
// the head and never a record slot.  Edits never overwrite a linked record:
// a changed record goes to a fresh slot and the old slot is marked
// LINK_UNLINKED, so restoring a saved table undoes an operation.  The table
// comes from untrusted host data, so every slot is checked against the
// capacity before it indexes next[] or the element buffer, and every walk
// along the list stops after element_capacity steps.
#include "pattern/link.h"

#include <bit>
#include <cstring>

#include "frame/host.h"
#include "pattern/nav.h"
#include "pattern/records.h"

static uint16_t next_of[5000];
const uint16_t (&link_table)[5000] = next_of;

static const int kTableSlots = 5000;

// ---- reverse index ------------------------------------------------------------

// Indexed values: record slots 1..4999 under their own number, LINK_END
// under 0.  Free and unlinked marks are many and never asked for in a
// walk; they and values beyond the table are answered by the scan.
static const uint16_t kNone = 0xFFFF;
static uint16_t ref_count[kTableSlots];
static uint16_t lowest_ref[kTableSlots];

static int index_key(uint16_t v) {
    if (v == LINK_END) return 0;
    return v >= 1 && v < kTableSlots ? v : -1;
}

static int scan_for(uint16_t v, int from, int to) {
    for (int s = from; s < to; ++s)
        if (next_of[s] == v) return s;
    return -1;
}

static void index_add(uint16_t v, int s) {
    const int k = index_key(v);
    if (k < 0) return;
    if (ref_count[k]++ == 0 || s < lowest_ref[k]) lowest_ref[k] = (uint16_t)s;
}

// A slot that named v no longer does (its entry already holds the new value).
static void index_remove(uint16_t v, int s) {
    const int k = index_key(v);
    if (k < 0) return;
    if (--ref_count[k] == 0)
        lowest_ref[k] = kNone;
    else if (lowest_ref[k] == s)
        lowest_ref[k] = (uint16_t)scan_for(v, s + 1, kTableSlots);  // several names: only in a broken list
}

// Bit s set: entry s holds LINK_FREE.
static uint64_t free_bits[(kTableSlots + 63) / 64];

static void mark_free(int s, bool is_free) {
    const uint64_t bit = 1ull << (s & 63);
    if (is_free)
        free_bits[s >> 6] |= bit;
    else
        free_bits[s >> 6] &= ~bit;
}

static void index_rebuild() {
    for (int s = 0; s < kTableSlots; ++s) mark_free(s, next_of[s] == LINK_FREE);
    std::memset(ref_count, 0, sizeof ref_count);
    std::memset(lowest_ref, 0xFF, sizeof lowest_ref);
    for (int s = kTableSlots - 1; s >= 0; --s) {
        const int k = index_key(next_of[s]);
        if (k < 0) continue;
        ++ref_count[k];
        lowest_ref[k] = (uint16_t)s;
    }
}

// The one writer of the table.  Callers order their writes so that a value
// is taken from one entry before another gets it, so the index never has to
// look for a second name in a sound list.
static void put(int s, uint16_t v) {
    const uint16_t old = next_of[s];
    if (old == v) return;
    next_of[s] = v;
    if (old == LINK_FREE || v == LINK_FREE) mark_free(s, v == LINK_FREE);
    index_remove(old, s);
    index_add(v, s);
}

void link_table_load(const uint16_t* from) {
    std::memcpy(next_of, from, sizeof next_of);
    index_rebuild();
}

void link_table_put(int16_t slot, uint16_t v) {
    if (slot >= 0 && slot < kTableSlots) put(slot, v);
}

// The usable part of the table: element_capacity, clamped to the array.
static int capacity() {
    if (element_capacity < 0) return 0;
    return element_capacity < kTableSlots ? element_capacity : kTableSlots;
}

static bool in_table(int slot) { return slot >= 0 && slot < capacity(); }

// A link value that may be followed as an index: a record slot, never the
// head, a free or unlinked mark, or anything beyond the capacity.
static bool is_record_link(uint16_t v) { return v >= 1 && v < capacity(); }

// The predecessor of a record slot; the head has none (a scan for "next = 0"
// would find a free slot instead).
static int prev_of(int slot) {
    if (slot <= 0 || slot >= capacity()) return -1;
    return link_find_prev((int16_t)slot, 0);
}

// The first free slot, never the head.
static int take_free_slot() {
    const int cap = capacity();
    for (int w = 0; w * 64 < cap; ++w) {
        uint64_t bits = free_bits[w];
        if (w == 0) bits &= ~1ull;  // never the head
        if (bits == 0) continue;
        const int s = w * 64 + std::countr_zero(bits);
        return s < cap ? s : -1;
    }
    return -1;
}

// Every entry free: nothing named, every free bit set.
void link_clear() {
    std::memset(next_of, 0, sizeof next_of);
    std::memset(ref_count, 0, sizeof ref_count);
    std::memset(lowest_ref, 0xFF, sizeof lowest_ref);
    std::memset(free_bits, 0xFF, sizeof free_bits);
}

int16_t link_next(int16_t slot) {
    if (slot >= capacity()) return ST_ELEMENTS_FULL;
    if (slot < 0) return ST_FAIL;
    return (int16_t)link_table[slot];
}

// Every negative value passes (END and UNLINKED are -1 and -2); a stray
// negative status stored here is a broken link, which every walk refuses.
int16_t link_set_next(int16_t slot, int16_t v) {
    if (!in_table(slot)) return ST_ELEMENTS_FULL;
    if (v >= capacity()) return ST_FAIL;
    put(slot, (uint16_t)v);
    return ST_OK;
}

// A list has no back links, so every step back is this scan; it looks at
// four entries per 64-bit word, four words at a time.  A lane equal to v is
// a zero lane of word ^ v, which the borrow test finds without fail (it may
// also flag a lane above a true match), so the entries from the first
// flagged word on are then looked at one by one.
int16_t link_find_prev(int16_t v, int16_t from) {
    if (from < 0) return ST_FAIL;
    const int cap = capacity();
    const uint16_t want = (uint16_t)v;
    const int k = index_key(want);
    if (k >= 0) {
        const int lowest = lowest_ref[k];
        if (lowest == kNone) return ST_FAIL;
        if (lowest >= from) return lowest < cap ? (int16_t)lowest : ST_FAIL;
        if (ref_count[k] == 1) return ST_FAIL;  // the only name lies before from
    }
    const uint64_t ones = 0x0001000100010001ull, highs = 0x8000800080008000ull;
    const uint64_t spread = want * ones;
    auto has_match = [&](int at) {
        uint64_t chunk;
        std::memcpy(&chunk, link_table + at, sizeof chunk);
        const uint64_t x = chunk ^ spread;
        return ((x - ones) & ~x & highs) != 0;
    };
    int s = from;
    while (s + 16 <= cap && !(has_match(s) | has_match(s + 4) | has_match(s + 8) | has_match(s + 12))) s += 16;
    while (s + 4 <= cap && !has_match(s)) s += 4;
    for (; s < cap; ++s)
        if (link_table[s] == want) return (int16_t)s;
    return ST_FAIL;
}

int16_t link_append_new(int16_t tail) {
    if (tail < 0) return ST_FAIL;
    if (tail >= capacity()) return ST_ELEMENTS_FULL;
    const int fresh = take_free_slot();
    if (fresh < 0) return ST_ELEMENTS_FULL;
    put(tail, (uint16_t)fresh);
    put(fresh, LINK_END);
    return (int16_t)fresh;
}

int16_t link_unlink(int16_t slot, uint16_t* prev, uint16_t* next) {
    if (slot < 0) return ST_FAIL;
    if (slot >= capacity()) return ST_ELEMENTS_FULL;
    const int p = prev_of(slot);
    if (p < 0) return ST_FAIL;
    const uint16_t successor = next_of[slot];
    put(slot, LINK_UNLINKED);
    put(p, successor);
    *prev = (uint16_t)p;
    *next = successor;
    return ST_OK;
}

int16_t link_insert_after(const uint8_t rec[8], uint16_t after) {
    if (!in_table(after)) return ST_ELEMENTS_FULL;
    const int fresh = take_free_slot();
    if (fresh < 0) return ST_ELEMENTS_FULL;
    rec_write((int16_t)fresh, rec);
    const uint16_t successor = next_of[after];
    put(after, (uint16_t)fresh);
    put(fresh, successor);
    return (int16_t)fresh;
}

int16_t link_delete(uint16_t slot) {
    if (!in_table(slot)) return ST_FAIL;
    const uint16_t successor = next_of[slot];
    if (successor == LINK_FREE || successor == LINK_UNLINKED) return ST_FAIL;
    const int p = prev_of(slot);
    if (p < 0) return ST_FAIL;
    put(slot, LINK_UNLINKED);
    put(p, successor);  // deleting the last record makes p the last
    return ST_OK;
}

// A full table answers -33 before anything else is looked at; a slot with
// no predecessor (the head, or one in no list) is refused before rec is
// written anywhere.
int16_t link_replace(const uint8_t rec[8], uint16_t slot) {
    const int fresh = take_free_slot();
    if (fresh < 0) return ST_ELEMENTS_FULL;
    if (!in_table(slot)) return ST_ELEMENTS_FULL;
    const int p = prev_of(slot);
    if (p < 0) return ST_FAIL;
    rec_write((int16_t)fresh, rec);
    const uint16_t successor = next_of[slot];
    put(slot, LINK_UNLINKED);
    put(p, (uint16_t)fresh);
    put(fresh, successor);
    return (int16_t)fresh;
}

int16_t link_append_record(const uint8_t rec[8]) {
    elem_tail_refresh();
    const int16_t fresh = link_append_new(list_tail);
    if (fresh < 0) return fresh;
    rec_write(fresh, rec);
    elem_tail_set(fresh);
    return fresh;
}

int16_t link_chain_after(uint16_t* pos, const uint8_t rec[8]) {
    if (!in_table(*pos)) return ST_ELEMENTS_FULL;
    const int fresh = take_free_slot();
    if (fresh < 0) return ST_ELEMENTS_FULL;
    put(*pos, (uint16_t)fresh);
    put(fresh, LINK_END);
    rec_write((int16_t)fresh, rec);
    *pos = (uint16_t)fresh;
    return ST_OK;
}

// Taking the fresh slot before anything is unlinked means a full table
// leaves the list exactly as it was.
int16_t link_reslot_marker(uint16_t* slot, int8_t marker) {
    uint8_t rec[8];
    const int16_t read = rec_read((int16_t)*slot, rec);
    if (read != ST_OK) return read;
    rec[1] = (uint8_t)((rec[1] & ~EA_MARK_MASK) | ((uint8_t)marker & EA_MARK_MASK));
    const int16_t fresh = link_replace(rec, *slot);
    if (fresh < 0) return fresh;
    *slot = (uint16_t)fresh;
    return ST_OK;
}

int16_t rec_set_marker(uint16_t slot, int8_t marker) {
    uint8_t rec[8];
    const int16_t read = rec_read((int16_t)slot, rec);
    if (read != ST_OK) return read;
    rec[1] = (uint8_t)((rec[1] & ~EA_MARK_MASK) | ((uint8_t)marker & EA_MARK_MASK));
    return rec_write((int16_t)slot, rec);
}

// Neither mark is indexed; only the free bits change.
void link_free_unlinked() {
    for (int s = 0; s < kTableSlots; ++s)
        if (next_of[s] == LINK_UNLINKED) {
            next_of[s] = LINK_FREE;
            mark_free(s, true);
        }
}

int16_t link_is_sequential() {
    const int cap = capacity();
    bool in_order = true;
    int s = 0;
    for (int steps = 0; steps < cap; ++steps) {
        const uint16_t n = link_table[s];
        if (n == LINK_END) return in_order ? ST_OK : ST_FAIL;
        if (!is_record_link(n)) return ST_CORRUPT;
        if (n != s + 1) in_order = false;
        s = n;
    }
    return ST_CORRUPT;  // no end within the capacity: a cycle
}

// Counts the records after the head, or ST_CORRUPT on a broken list.
static int count_records() {
    const int cap = capacity();
    if (cap == 0) return ST_CORRUPT;
    int s = 0;
    for (int count = 0; count < cap; ++count) {
        const uint16_t n = link_table[s];
        if (n == LINK_END) return count;
        if (!is_record_link(n)) return ST_CORRUPT;
        s = n;
    }
    return ST_CORRUPT;
}

int16_t link_serialise(uint8_t* out, int32_t out_bytes) {
    const int count = count_records();
    if (count < 0) return (int16_t)count;
    if (out_bytes < 8 * (int32_t)(count + 1)) return ST_ELEMENTS_FULL;
    std::memset(out, 0, 8);
    int s = 0;
    for (int i = 1; i <= count; ++i) {
        s = link_table[s];
        rec_read((int16_t)s, out + 8 * i);
    }
    return (int16_t)count;
}

// ---- reached by no export ---------------------------------------------------

int16_t link_cut_after(uint16_t slot) {
    if (!in_table(slot)) return ST_ELEMENTS_FULL;
    int16_t status = ST_OK;
    uint16_t n = link_table[slot];
    for (int steps = 0; n != LINK_END; ++steps) {
        if (!is_record_link(n) || steps >= capacity()) {
            status = ST_CORRUPT;
            break;
        }
        const uint16_t after = next_of[n];
        put(n, LINK_FREE);
        n = after;
    }
    put(slot, LINK_END);
    list_tail = (int16_t)slot;
    element_cursor = (int16_t)slot;
    return status;
}

void link_reset() {
    link_clear();
    put(0, LINK_END);
    list_tail = 0;
    element_cursor = 0;
}

void link_reset_all() {
    link_reset();
    rec_clear_all();
}

void link_free_slot(uint16_t slot, uint16_t next, uint8_t fill) {
    if (!in_table(slot)) return;
    put(slot, next);
    const uint8_t rec[8] = {fill, fill, fill, fill, fill, fill, fill, fill};
    rec_write((int16_t)slot, rec);
}
