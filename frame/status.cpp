// status.cpp -- turns internal status codes into the API codes hosts see.
//
// Internal routines speak in negative ST_ codes; exports answer with 0 or a
// positive API_ code.  The mapping is one constant table: a negative code it
// does not list is a general failure (51), zero and positive codes pass
// unchanged.  Every non-zero answer is remembered in last_error.
#include "frame/status.h"

#include "frame/host.h"
#include "vrn32_g2.h"

namespace {

struct status_row {
    int16_t internal;
    int16_t api;
};

constexpr status_row status_table[] = {
    {ST_FAIL, API_FAILED},
    {ST_NO_GENERATOR, API_FAILED},
    {ST_CORRUPT, API_FAILED},
    {ST_NOT_FOUND, API_FAILED},
    {ST_ELEMENTS_FULL, API_ELEMENTS_FULL},
    {ST_STITCHES_FULL, API_STITCHES_FULL},
    {ST_OUT_OF_AREA, API_OUT_OF_AREA},
    {ST_BAD_DIRECTION, API_BAD_DIRECTION},
    {ST_STEPS_FULL, API_STEPS_FULL},
    {ST_COORD_RANGE, API_FAILED},
    {ST_CURVE_STEPS, API_CURVE_STEPS},
    {ST_POINTS_FULL, API_POINTS_FULL},
    {ST_FLOAT_RANGE, API_FLOAT_RANGE},
    {ST_PITCH_FIT, API_FAILED},
    {ST_PITCH_LOW, API_PITCH_LOW},
    {ST_TOO_LONG, API_TOO_LONG},
    {ST_MARK_EXISTS, API_MARK_EXISTS},
    {ST_NOT_AFTER_STITCH, API_NOT_AFTER_STITCH},
    {ST_REPEATED, API_REPEATED},
    {ST_MARK_NOT_AFTER_FEED, API_MARK_NOT_AFTER_FEED},
    {ST_END_NOT_ALLOWED, API_END_NOT_ALLOWED},
    {ST_ARC_POINTS, API_ARC_POINTS},
    {ST_OVERLAP_OPEN, API_OVERLAP_OPEN},
    {ST_SEAM_END_AFTER_20, API_SEAM_END_AFTER_20},
    {ST_20_BEFORE_SEAM_END, API_20_BEFORE_SEAM_END},
    {ST_ZIGZAG_CHORD, API_ZIGZAG_CHORD},
    {ST_CONT_MISMATCH, API_CONT_MISMATCH},
    {ST_ARC_OFFSET, API_ARC_OFFSET},
    {ST_CONVERT, API_CONVERT},
};

}  // namespace

int16_t err_map(int16_t status) {
    int16_t result = status;
    if (status < 0) {
        result = API_FAILED;
        for (const status_row& row : status_table) {
            if (row.internal == status) {
                result = row.api;
                break;
            }
        }
    }
    if (result != 0) last_error = result;
    return result;
}
