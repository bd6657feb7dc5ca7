// numbers.cpp -- stitch numbers to element numbers and back.
//
// Both are queries: they run the frame's entry, which regenerates the
// stitch table, the tags and words 0 and 1, and never its exit, so the
// host's element records keep their order and contents.  An owner slot and
// an API code of a failed entry share one value range, as hosts expect.
#include "edit/numbers.h"

#include "frame/frame.h"
#include "frame/host.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/tags.h"

static int16_t enter(void* stitches, void* tags, void* elements, void* points, void* params) {
    return api_enter((uint8_t*)stitches, (uint8_t*)tags, (uint8_t*)elements, (uint8_t*)points,
                     (uint8_t*)params);
}

// A free link (0) would lead back to the head, so it is refused like a
// broken one; the step bound ends a cycle.
int16_t sect_element_ordinal(int16_t slot, uint16_t* ordinal) {
    int16_t s = 0;
    for (uint16_t steps = 0; steps <= (uint16_t)element_capacity; ++steps) {
        if (s == slot) {
            *ordinal = steps;
            return 0;
        }
        const int16_t next = link_next(s);
        if (next <= 0 || next > element_capacity) return ST_FAIL;
        s = next;
    }
    return ST_FAIL;
}

extern "C" {

int16_t VRN_CALL pgx_stno2gno(void* stitches, void* tags, void* elements, void* points, void* params,
                              uint16_t stitch) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    int16_t owner = elem_owner_of_stitch(stitch);
    return owner == -1 ? 0 : owner;
}

int16_t VRN_CALL pgx_gno2stno(void* stitches, void* tags, void* elements, void* points, void* params,
                              uint16_t element, uint16_t* first, uint16_t* last) {
    if (first == nullptr || last == nullptr) return API_FAILED;
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    if (element >= LIM_ELEMENTS) return -1;  // no slot there to look up
    return elem_stitch_range(element, first, last);
}
}
