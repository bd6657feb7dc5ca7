// The panel's marker and closed-shape rules.
#include "edit/panel.h"

#include <gtest/gtest.h>

namespace {

TEST(Panel, MarkersAndClosedShapes) {
    struct Marker {
        int16_t kind, points, corner, expect;
    } markers[] = {
        {EK_FREE_STITCH, 1, 1, 0}, {EK_LINE, 1, 0, 0},   {EK_CIRCLE, 1, 0, 1}, {EK_CIRCLE, 2, 0, 0},
        {EK_ARC, 1, 1, 1},         {EK_ARC, 3, 0, 0},    {EK_SPLINE, 1, 1, 2}, {EK_SPLINE, 1, 0, 1},
        {EK_SPLINE, 5, 2, 1},      {EK_POLYLINE, 1, 1, 1}, {EK_POLYLINE_EVEN, 4, 0, 1}, {0, 1, 0, 1},
    };
    for (const Marker& m : markers)
        EXPECT_EQ(panel_kind_class(m.kind, m.points, m.corner), m.expect) << m.kind << " " << m.points;

    struct Closed {
        uint16_t n;
        int16_t kind, dx, dy, expect;
    } shapes[] = {
        {0, EK_CIRCLE, 500, 500, 0},          // a circle is closed whatever its sum
        {3, EK_SPLINE, 2, -2, 0},             {3, EK_POLYLINE, -4, 0, 0},
        {3, EK_POLYLINE_EVEN, 3, 2, ST_OVERLAP_OPEN},  // 5 away is open
        {1, EK_POLYLINE, 0, 0, ST_OVERLAP_OPEN},       // one point encloses nothing
        {3, EK_LINE, 0, 0, ST_OVERLAP_OPEN},  {3, EK_ARC, 0, 0, ST_OVERLAP_OPEN},
        {3, EK_SPLINE, -32768, 0, ST_OVERLAP_OPEN},
    };
    for (const Closed& c : shapes)
        EXPECT_EQ(panel_closed_check(c.n, c.kind, c.dx, c.dy), c.expect) << c.kind << " " << c.dx << "," << c.dy;
}

}  // namespace
