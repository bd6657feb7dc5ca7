// port.cpp -- placeholders standing where the sewing machine served its
// display, busy state and needle position.
//
// They keep the editing operations' calling points intact; each does only
// what its result needs and touches no pattern data.  Those without a
// caller are kept, small, beside the live ones.
#include "frame/port.h"

#include <cstring>

int16_t port_status_show(int16_t, uint16_t) { return 0; }

// The token is left as it is: nothing is ever busy.
int16_t port_busy_begin(uint16_t*) { return 0; }

int16_t port_busy_end(uint32_t, uint16_t status) { return (int16_t)status; }

// Backups and serialisation may copy between overlapping ranges.
void* port_memcpy(void* dst, const void* src, uint32_t n) {
    if (n != 0) std::memmove(dst, src, n);
    return dst;
}

int16_t port_machine_position(uint16_t* x, uint16_t* y) {
    if (x) *x = 0;
    if (y) *y = 0;
    return 0;
}

int16_t port_after_edit_move(int16_t, int16_t, int16_t, int16_t, int16_t) { return 0; }
int16_t port_after_create_move() { return 0; }

// ---- without a live caller ----------------------------------------------

int16_t port_abs(int16_t v) { return (int16_t)(v < 0 ? -(int)v : (int)v); }

uint16_t port_stored_image_get() { return 0xFFFF; }  // no stored image

// value as text in radix 2..36, NUL-terminated, never beyond out_size bytes.
// A minus sign is written for negative values in radix 10 only; other radices
// show the value's 32-bit pattern.  Result: the text length, or -1 (with an
// empty text where there is room for one) when the radix is invalid or the
// text does not fit.
int16_t port_int_to_text(int32_t value, char* out, int16_t out_size, int16_t radix) {
    if (out == nullptr || out_size < 1) return -1;
    out[0] = '\0';
    if (radix < 2 || radix > 36) return -1;
    bool negative = radix == 10 && value < 0;
    uint32_t magnitude = negative ? 0u - (uint32_t)value : (uint32_t)value;
    char digits[33];
    int n = 0;
    do {
        uint32_t d = magnitude % (uint32_t)radix;
        digits[n++] = (char)(d < 10 ? '0' + d : 'a' + (d - 10));
        magnitude /= (uint32_t)radix;
    } while (magnitude != 0);
    int length = n + (negative ? 1 : 0);
    if (length + 1 > out_size) return -1;
    int k = 0;
    if (negative) out[k++] = '-';
    while (n > 0) out[k++] = digits[--n];
    out[k] = '\0';
    return (int16_t)length;
}

int16_t port_flag_on_action() { return 0; }
int16_t port_flag_off_action() { return 0; }
int16_t port_flag_action_prepare() { return 0; }
int16_t port_after_undo() { return 0; }
int16_t port_after_undo_mode3() { return 0; }
int16_t port_action_allowed() { return 0; }
int16_t port_after_create_move_alt() { return 0; }
int16_t port_step_code() { return 0; }
int16_t port_step_feed() { return 0; }
int16_t port_step_move() { return 0; }
int16_t port_unused() { return 0; }
int16_t port_step_query() { return 0; }
int16_t port_action_done() { return 0; }
int16_t port_step_refused() { return 0; }
