// codepos.cpp -- code positions: while an element is being cut, the slots of
// its '$' record (before it) and of its ' ', '%', '&' and '*' records (after
// it), so that the elements cut from it can carry copies of them again.
//
// A scan keeps one running row that only moves forward, so records match in
// the table's row order; once nothing matches the scan stops.  A slot
// variable of 0xFFFF remembers nothing.  Walks follow only links that name
// record slots and stop after element_capacity steps.
#include "frame/host.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"

uint16_t pos_tack_start, pos_params, pos_tack_end, pos_overlap, pos_value;

const codepos_row codepos_lead[] = {
    {FC_TACK_START & 0x1F, &pos_tack_start},
    {0xFF, nullptr},
};
const codepos_row codepos_trail[] = {
    {FC_PARAMS & 0x1F, &pos_params},
    {FC_TACK_END & 0x1F, &pos_tack_end},
    {FC_OVERLAP & 0x1F, &pos_overlap},
    {FC_VALUE & 0x1F, &pos_value},
    {0xFF, nullptr},
};

static const uint16_t kNothing = 0xFFFF;
static const int kTableSlots = 5000;

static int capacity() {
    if (element_capacity < 0) return 0;
    return element_capacity < kTableSlots ? element_capacity : kTableSlots;
}

static bool is_code_record(const uint8_t raw[8]) { return raw[0] == EK_CODE; }
static bool is_parameter(const uint8_t raw[8]) { return raw[0] == EK_CODE && (raw[1] & 0xE0) == 0x20; }

static const codepos_row* first_row(const codepos_row* table, int8_t code) {
    for (; table->code != 0xFF; ++table)
        if (table->code == (uint8_t)code) return table;
    return nullptr;
}

void codepos_reset(const codepos_row* table) {
    for (; table->code != 0xFF; ++table) *table->slot = kNothing;
}

int16_t codepos_set(const codepos_row* table, int8_t code, uint16_t slot) {
    bool found = false;
    for (; table->code != 0xFF; ++table) {
        if (table->code != (uint8_t)code) continue;
        *table->slot = slot;
        found = true;
    }
    return found ? ST_OK : ST_FAIL;
}

int16_t codepos_get(const codepos_row* table, int8_t code, uint16_t* slot) {
    const codepos_row* row = first_row(table, code);
    if (!row || *row->slot == kNothing) return ST_FAIL;
    *slot = *row->slot;
    return ST_OK;
}

int16_t codepos_forget(const codepos_row* table, int8_t code) {
    const codepos_row* row = first_row(table, code);
    if (!row) return ST_FAIL;
    *row->slot = kNothing;
    return ST_OK;
}

// ---- scans ------------------------------------------------------------------

struct scan_state {
    const codepos_row* row;  // running position, never set back
    bool found;
};

// Remembers s when it is a parameter record whose code a row at or after
// the running position has.
static bool scan_match(scan_state* scan, int s, const uint8_t raw[8]) {
    if (!is_parameter(raw)) return false;
    const uint8_t code = raw[1] & 0x1F;
    while (scan->row->code != 0xFF && scan->row->code != code) ++scan->row;
    if (scan->row->code == 0xFF) return false;
    *scan->row->slot = (uint16_t)s;
    scan->found = true;
    return true;
}

// The record after s as the forward scans see it: a slot, LINK_END, -33 for
// a slot beyond the capacity, or ST_CORRUPT for a link that names no record.
static int scan_successor(int s) {
    if (s < 0 || s >= capacity()) return ST_ELEMENTS_FULL;
    const uint16_t v = (uint16_t)link_next((int16_t)s);
    if (v == LINK_END || (v >= 1 && v < capacity())) return v;
    return ST_CORRUPT;
}

static bool read_slot(int s, uint8_t raw[8]) { return s >= 0 && s < capacity() && rec_read((int16_t)s, raw) == ST_OK; }

int16_t codepos_scan_back(int16_t slot, const codepos_row* table, uint16_t* out) {
    scan_state scan{table, false};
    int at = slot;
    for (int budget = capacity(); at > 1 && budget > 0; --budget) {
        const int s = at < capacity() ? link_find_prev((int16_t)at, 0) : -1;
        *out = (uint16_t)s;
        uint8_t raw[8];
        if (s < 0 || !read_slot(s, raw) || !is_code_record(raw)) break;
        scan_match(&scan, s, raw);
        if (!scan.found) break;
        at = s;
    }
    return ST_OK;
}

int16_t codepos_scan_fwd(uint16_t slot, const codepos_row* table, uint16_t* out) {
    scan_state scan{table, false};
    int s = slot;
    for (int budget = capacity(); budget > 0; --budget) {
        *out = (uint16_t)s;
        uint8_t raw[8];
        if (!read_slot(s, raw) || !is_code_record(raw)) break;
        scan_match(&scan, s, raw);
        if (!scan.found) break;
        const int n = scan_successor(s);
        if (n == ST_CORRUPT) return ST_CORRUPT;  // *out stays on the last record read
        s = n;
    }
    return ST_OK;
}

int16_t codepos_find_fwd(uint16_t slot, const codepos_row* table, uint16_t* out, int8_t code) {
    scan_state scan{table, false};
    int s = slot;
    for (int budget = capacity(); budget > 0; --budget) {
        *out = (uint16_t)s;
        uint8_t raw[8];
        if (!read_slot(s, raw) || !is_code_record(raw)) break;
        if (is_parameter(raw) && (raw[1] & 0x1F) == (uint8_t)code) {
            scan_match(&scan, s, raw);
            break;
        }
        const int n = scan_successor(s);
        if (n == ST_CORRUPT) break;
        s = n;
    }
    return ST_OK;
}

// ---- re-attaching -----------------------------------------------------------

static int16_t chain_copy(uint16_t remembered, uint16_t* pos) {
    uint8_t rec[8];
    if (!read_slot(remembered, rec)) return ST_FAIL;
    return link_chain_after(pos, rec);
}

int16_t codepos_reinsert(const codepos_row* table, int8_t code, uint16_t* pos) {
    const codepos_row* row = first_row(table, code);
    if (!row || *row->slot == kNothing) return ST_FAIL;
    return chain_copy(*row->slot, pos);
}

int16_t codepos_reinsert_all(uint16_t* pos, const codepos_row* table) {
    for (; table->code != 0xFF; ++table) {
        if (*table->slot == kNothing) continue;
        const int16_t status = chain_copy(*table->slot, pos);
        if (status == ST_ELEMENTS_FULL) return status;
    }
    return ST_OK;
}
