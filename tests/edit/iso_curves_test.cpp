// Isolation of arcs, circles, polylines, even-pitch polylines and splines:
// the records a one-stitch edit leaves, worked out by hand from the stitches
// each element sews; the tags the isolation leaves against those of a
// rebuild; and every failure against what a query leaves.
#include <gtest/gtest.h>

#include <vector>

#include "edit/iso_curves.h"
#include "edit/isolate.h"
#include "edit_call.h"
#include "edit_fixture.h"
#include "frame/host.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "support/host_buffers.h"
#include "support/pattern_gen.h"
#include "support/rollback.h"

namespace {

using Stitch = HostBuffers::Stitch;

// Shapes: point bit, sewn bit, kind, zigzag bit.
const uint8_t kArc = 0xD0, kZzArc = 0xD2, kCircle = 0xCC, kLine = 0xC8, kPoly = 0xD8, kZzPoly = 0xDA, kEven = 0xDC,
              kZzEven = 0xDE, kSpline = 0xD4, kZzSpline = 0xD6;

std::vector<uint8_t> pt(uint8_t shape, uint8_t marker, uint8_t pitch, int16_t dx, int16_t dy) {
    return point_rec(shape, marker, 0, pitch, dx, dy);
}
std::vector<uint8_t> free_pt(int16_t dx, int16_t dy, uint8_t pitch = 0) { return free_rec(dx, dy, pitch); }
const std::vector<uint8_t> kZigzag = {1, 0x20, 0, 0, 0, 0, 6, 20};  // one-sided, width 6, pitch 20
const std::vector<uint8_t> kValue = value_rec(5);
const std::vector<uint8_t> kAdded = free_pt(0, 30);  // the stitch every edit below adds

// Elements whose stitches are listed in the comments of the cases.
const Records kArcIn = {pt(kArc, 1, 10, 50, 50), pt(kArc, 0, 10, 50, -100), end_rec()};
const Records kZzArcIn = {pt(kZzArc, 1, 10, 50, 50), pt(kZzArc, 0, 10, 50, -100), kZigzag, end_rec()};
const Records kPolyIn = {pt(kPoly, 1, 10, 100, 0), pt(kPoly, 1, 10, 0, 100), pt(kPoly, 0, 10, -50, 0), end_rec()};
const Records kZzPolyIn = {pt(kZzPoly, 1, 10, 100, 0), pt(kZzPoly, 1, 10, 0, 100), pt(kZzPoly, 0, 10, -50, 0),
                           kZigzag, kValue, end_rec()};
const Records kEvenIn = {pt(kEven, 1, 15, 50, 0), pt(kEven, 1, 15, 0, 50), pt(kEven, 0, 15, -100, 0), end_rec()};
const Records kZzEvenIn = {pt(kZzEven, 1, 10, 50, 0), pt(kZzEven, 1, 10, 0, 50), pt(kZzEven, 0, 10, -100, 0), kZigzag,
                           kValue, end_rec()};
const Records kEvenVertexIn = {pt(kEven, 1, 10, 50, 0), pt(kEven, 1, 10, 0, 50), pt(kEven, 0, 10, -100, 0), kValue,
                               end_rec()};
const Records kSplineIn = {pt(kSpline, 1, 10, 50, 0), pt(kSpline, 1, 10, 50, 50), pt(kSpline, 0, 10, 50, 0), end_rec()};
const Records kSplineCornerIn = {pt(kSpline, 1, 10, 50, 0), pt(kSpline, 2, 10, 50, 50), pt(kSpline, 0, 10, 50, 0),
                                 end_rec()};
const Records kZzSplineIn = {pt(kZzSpline, 1, 10, 50, 0), pt(kZzSpline, 2, 10, 50, 50), pt(kZzSpline, 0, 10, 50, 0),
                             kZigzag, kValue, end_rec()};
const std::vector<uint8_t> kTackStart = {1, 0x24, 4, 2, 0, 0, 0, 0}, kTackEnd = {1, 0x25, 4, 2, 0, 0, 0, 0};
const Records kStraightSplineIn = {pt(kSpline, 1, 11, 25, 0), pt(kSpline, 0, 11, 25, 0), end_rec()};

class CurveEdit : public ::testing::Test {
protected:
    HostBuffers h;

    void load(const Records& records, uint16_t cursor) {
        h = HostBuffers{};
        h.set_elements(records);
        h.set_word(PW_DATA_MODE, 1);
        h.set_word(PW_RANGE_START, cursor);
    }
    int16_t add(const Records& records, uint16_t cursor) {
        load(records, cursor);
        h.set_word(PW_POINT_COUNT, 2);
        h.points[6] = 30;  // entry 1 = (0, 30)
        return pdm1stadd(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data());
    }
    // Code 5 before the cursor stitch: it moves no needle point.
    int16_t add_code(const Records& records, uint16_t cursor) {
        load(records, cursor);
        h.set_word(PW_CODE, 5);
        return pdmcdeadd(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data());
    }
    Records records() const {
        Records out;
        for (int s = 1; s < h.word(PW_ELEMENT_COUNT); ++s) out.push_back(h.record(s));
        return out;
    }
};

std::vector<Stitch> stitches_of(const Records& records) {
    HostBuffers q;
    q.set_elements(records);
    pgx_stno2gno(q.stitches.data(), q.tags.data(), q.elements.data(), q.points.data(), q.params.data(), 0);
    return q.stitch_table();
}

struct EditCase {
    const char* name;
    const Records& in;
    uint16_t cursor;
    Records out;
};

// Each expected list: the pieces' moves are sums of the stitches they replace.
const EditCase edit_cases[] = {
    // Arc (0,0) (50,50) (100,-50): 23 stitches, needle points (2,9) (5,18)
    // (10,26) (17,33) (24,40) (33,44) (42,48) (51,50) ... (103,29) ... (100,-50).
    {"arc cut at its 7th stitch: arcs through the halves of 6 and of 17 stitches", kArcIn, 6,
     {pt(kArc, 1, 10, 10, 26), pt(kArc, 0, 10, 23, 18), kAdded, pt(kArc, 1, 10, 70, -15), pt(kArc, 0, 10, -3, -79),
      end_rec()}},
    {"arc cut at its 2nd stitch: a part of one stitch is a free stitch", kArcIn, 1,
     {free_pt(2, 9), kAdded, pt(kArc, 1, 10, 86, 33), pt(kArc, 0, 10, 12, -92), end_rec()}},
    // Nearly straight arc (0,0) (100,2) (200,0): stitches (9,0) (10,0) (9,0) (10,1) ...
    {"collinear needle points: one line per stitch", {pt(kArc, 1, 10, 100, 2), pt(kArc, 0, 10, 100, -2), end_rec()}, 3,
     {pt(kLine, 0, 10, 9, 0), pt(kLine, 0, 10, 10, 0), pt(kLine, 0, 10, 9, 0), kAdded, pt(kArc, 1, 10, 86, 1),
      pt(kArc, 0, 10, 86, -1), end_rec()}},
    // Circle of radius 12 at pitch 12: (5,10) (13,0) (6,-10) (-6,-10) (-12,0) (-6,10).
    {"circles through the halves smaller than the pitch: lines", {pt(kCircle, 1, 12, 12, 12), pt(kCircle, 0, 12, 12, -12), end_rec()},
     2,
     {pt(kLine, 0, 12, 5, 10), pt(kLine, 0, 12, 13, 0), kAdded, pt(kLine, 0, 12, 6, -10), pt(kLine, 0, 12, -6, -10),
      pt(kLine, 0, 12, -12, 0), pt(kLine, 0, 12, -6, 10), end_rec()}},
    // Circle (0,0) (50,50) (100,0) at pitch 15: 21 stitches, then the
    // overlap re-sews (2,14) (6,14) (10,11).
    {"circle with an overlap: two arcs, the overlap stitches free", {pt(kCircle, 1, 15, 50, 50), pt(kCircle, 0, 15, 50, -50),
                                                                     {1, 0x26, 2, 3, 0, 0, 0, 0}, end_rec()},
     10,
     {pt(kArc, 1, 15, 46, 49), pt(kArc, 0, 15, 53, -42), kAdded, pt(kArc, 1, 15, -38, -55), pt(kArc, 0, 15, -61, 48),
      free_pt(2, 14), free_pt(6, 14), free_pt(10, 11), end_rec()}},
    // Zigzag arc: needle points (8,6) (5,17) (15,21) (16,32) (26,32) (30,43)
    // (40,41) (48,49) ...
    {"zigzag arc, first stitch of a pair: two zigzag arcs, each with its ' '", kZzArcIn, 6,
     {pt(kZzArc, 1, 10, 5, 17), pt(kZzArc, 0, 10, 25, 26), kZigzag, kAdded, pt(kZzArc, 1, 10, 69, -10),
      pt(kZzArc, 0, 10, 1, -83), kZigzag, end_rec()}},
    {"zigzag arc, second stitch of a pair: the pair as two free stitches", kZzArcIn, 7,
     {pt(kZzArc, 1, 10, 5, 17), pt(kZzArc, 0, 10, 25, 26), kZigzag, free_pt(10, -2, 10), kAdded, free_pt(8, 8, 10),
      pt(kZzArc, 1, 10, 62, -31), pt(kZzArc, 0, 10, -10, -68), kZigzag, end_rec()}},

    // Closed polyline (50,0) (0,50) (-50,-50): 5 stitches a segment, 8 on the
    // last, then the overlap re-sews three (10,0).
    {"closed polyline with an overlap: the piece after the cut ends it, the overlap stitches free",
     {pt(kPoly, 1, 10, 50, 0), pt(kPoly, 1, 10, 0, 50), pt(kPoly, 0, 10, -50, -50), {1, 0x26, 2, 3, 0, 0, 0, 0},
      end_rec()},
     7,
     {pt(kPoly, 1, 10, 50, 0), pt(kPoly, 0, 10, 0, 20), kAdded, pt(kPoly, 1, 10, 0, 30), pt(kPoly, 0, 10, -50, -50),
      free_pt(10, 0), free_pt(10, 0), free_pt(10, 0), end_rec()}},
    // Polyline: 10 stitches a segment, then 5.
    {"polyline cut in an inner segment: the piece after it goes on (marker 1)", kPolyIn, 13,
     {pt(kPoly, 1, 10, 100, 0), pt(kPoly, 0, 10, 0, 30), kAdded, pt(kPoly, 1, 10, 0, 70), pt(kPoly, 0, 10, -50, 0),
      end_rec()}},
    {"polyline cut in its last segment: the piece after it ends it (marker 0)", kPolyIn, 22,
     {pt(kPoly, 1, 10, 100, 0), pt(kPoly, 1, 10, 0, 100), pt(kPoly, 0, 10, -20, 0), kAdded, pt(kPoly, 0, 10, -30, 0),
      end_rec()}},
    {"polyline cut at a vertex: the vertex ends the first piece", kPolyIn, 10,
     {pt(kPoly, 0, 10, 100, 0), kAdded, pt(kPoly, 1, 10, 0, 100), pt(kPoly, 0, 10, -50, 0), end_rec()}},
    // Zigzag polyline: pairs (10,-6) (0,12)... 10 stitches a segment, 6 in the last.
    {"zigzag polyline, first stitch of a pair", kZzPolyIn, 12,
     {pt(kZzPoly, 1, 10, 100, 0), pt(kZzPoly, 0, 10, 0, 20), kZigzag, kValue, kAdded, pt(kZzPoly, 1, 10, 0, 80),
      pt(kZzPoly, 0, 10, -50, 0), kZigzag, end_rec()}},
    {"zigzag polyline, second stitch of a pair: no ' ' left inside the going-on piece", kZzPolyIn, 13,
     {pt(kZzPoly, 1, 10, 100, 0), pt(kZzPoly, 0, 10, 0, 20), kZigzag, kValue, free_pt(6, 10, 10), kAdded,
      free_pt(-6, 10, 10), pt(kZzPoly, 1, 10, 0, 60), pt(kZzPoly, 0, 10, -50, 0), kZigzag, end_rec()}},
    {"zigzag polyline, pair right after a vertex: the vertex ends the first piece and keeps the value", kZzPolyIn, 11,
     {pt(kZzPoly, 0, 10, 100, 0), kZigzag, kValue, free_pt(6, 10, 10), kAdded, free_pt(-6, 10, 10),
      pt(kZzPoly, 1, 10, 0, 80), pt(kZzPoly, 0, 10, -50, 0), kZigzag, end_rec()}},
    {"zigzag polyline of corners, pair after a vertex: a corner ends the first piece, the next goes on as one",
     {pt(kZzPoly, 2, 10, 100, 0), pt(kZzPoly, 2, 10, 0, 100), pt(kZzPoly, 0, 10, -50, 0), kZigzag, end_rec()},
     11,
     {pt(kZzPoly, 0, 10, 100, 0), kZigzag, free_pt(6, 10, 10), kAdded, free_pt(-6, 10, 10), pt(kZzPoly, 2, 10, 0, 80),
      pt(kZzPoly, 0, 10, -50, 0), kZigzag, end_rec()}},
    {"zigzag polyline, pair in the last segment", kZzPolyIn, 23,
     {pt(kZzPoly, 1, 10, 100, 0), pt(kZzPoly, 1, 10, 0, 100), pt(kZzPoly, 0, 10, -16, 0), kZigzag, kValue,
      free_pt(-8, 6, 10), kAdded, free_pt(-9, -6, 10), pt(kZzPoly, 0, 10, -17, 0), kZigzag, end_rec()}},

    // Even-pitch polyline at pitch 15: needle points (14,0) (28,0) (42,0)
    // (50,12) (50,26) (50,40) (38,50) ... each stitch tagged with the
    // segment its end lies in.
    {"even-pitch polyline cut in its first segment", kEvenIn, 2,
     {pt(kEven, 0, 15, 28, 0), kAdded, pt(kEven, 1, 15, 22, 0), pt(kEven, 1, 15, 0, 50), pt(kEven, 0, 15, -100, 0),
      end_rec()}},
    {"even-pitch polyline cut in its second segment: the first record counts as inside", kEvenIn, 5,
     {pt(kEven, 1, 15, 50, 0), pt(kEven, 0, 15, 0, 26), kAdded, pt(kEven, 1, 15, 0, 24), pt(kEven, 0, 15, -100, 0),
      end_rec()}},
    {"even-pitch polyline cut in its last segment", kEvenIn, 7,
     {pt(kEven, 1, 15, 50, 0), pt(kEven, 1, 15, 0, 50), pt(kEven, 0, 15, -12, 0), kAdded, pt(kEven, 0, 15, -88, 0),
      end_rec()}},
    {"even-pitch polyline with a value cut in its last segment: the rest ends the element",
     {pt(kEven, 1, 15, 50, 0), pt(kEven, 1, 15, 0, 50), pt(kEven, 0, 15, -100, 0), star(-9), end_rec()},
     8,
     {pt(kEven, 1, 15, 50, 0), pt(kEven, 1, 15, 0, 50), pt(kEven, 0, 15, -27, 0), star(-9), kAdded,
      pt(kEven, 0, 15, -73, 0), end_rec()}},
    {"even-pitch polyline at its first stitch: nothing is cut", kEvenIn, 0,
     {kAdded, pt(kEven, 1, 15, 50, 0), pt(kEven, 1, 15, 0, 50), pt(kEven, 0, 15, -100, 0), end_rec()}},
    // At pitch 10 the fifth stitch ends on the vertex (50,0).
    {"even-pitch polyline cut exactly at a vertex: the vertex ends the first piece", kEvenVertexIn, 5,
     {pt(kEven, 0, 10, 50, 0), kValue, kAdded, pt(kEven, 1, 10, 0, 50), pt(kEven, 0, 10, -100, 0), end_rec()}},
    // Zigzag at pitch 20: (10,-6) (10,6) (10,-6) (10,6) (10,6) (0,12) (6,10) ...
    {"zigzag even-pitch polyline, second stitch of the first pair: the value between the free stitches", kZzEvenIn, 1,
     {free_pt(10, -6, 10), kValue, kAdded, free_pt(10, 6, 10), pt(kZzEven, 1, 10, 30, 0), pt(kZzEven, 1, 10, 0, 50),
      pt(kZzEven, 0, 10, -100, 0), kZigzag, end_rec()}},
    {"zigzag even-pitch polyline, pair across a vertex: the rest starts in the next segment", kZzEvenIn, 5,
     {pt(kZzEven, 0, 10, 40, 0), kZigzag, kValue, free_pt(10, 6, 10), kAdded, free_pt(0, 12, 10),
      pt(kZzEven, 1, 10, 0, 32), pt(kZzEven, 0, 10, -100, 0), kZigzag, end_rec()}},
    {"zigzag even-pitch polyline, first stitch of a pair", kZzEvenIn, 6,
     {pt(kZzEven, 1, 10, 50, 0), pt(kZzEven, 0, 10, 0, 18), kZigzag, kValue, kAdded, pt(kZzEven, 1, 10, 0, 32),
      pt(kZzEven, 0, 10, -100, 0), kZigzag, end_rec()}},

    // Spline (50,0) (50,50) (50,0) at pitch 10: needle points (9,-2) (19,-4)
    // (29,-5) (39,-4) (48,-1) | (57,3) (64,9) (70,17) (75,25) (80,33) (86,40)
    // (94,47) | (103,51) ... (150,50); the bars are where the tags change.
    {"spline, first segment: thirds of 3 and of 2 stitches, the end residue (2,1) into the last", kSplineIn, 3,
     {pt(kSpline, 1, 10, 9, -2), pt(kSpline, 1, 10, 10, -2), pt(kSpline, 0, 10, 10, -1), kAdded,
      pt(kSpline, 1, 10, 10, 1), pt(kSpline, 1, 10, 11, 4), pt(kSpline, 1, 10, 50, 50), pt(kSpline, 0, 10, 50, 0),
      end_rec()}},
    {"spline, inner segment: both residues folded, start (2,1) and end (6,3)", kSplineIn, 8,
     {pt(kSpline, 1, 10, 50, 0), pt(kSpline, 1, 10, 7, 3), pt(kSpline, 1, 10, 7, 6), pt(kSpline, 0, 10, 6, 8), kAdded,
      pt(kSpline, 1, 10, 5, 8), pt(kSpline, 1, 10, 5, 8), pt(kSpline, 1, 10, 20, 17), pt(kSpline, 0, 10, 50, 0),
      end_rec()}},
    {"spline, first stitch of a segment: its point is merged into the next one first", kSplineIn, 12,
     {pt(kSpline, 1, 10, 50, 0), pt(kSpline, 1, 10, 14, 9), pt(kSpline, 1, 10, 11, 16), pt(kSpline, 0, 10, 19, 22),
      kAdded, pt(kSpline, 1, 10, 18, 6), pt(kSpline, 1, 10, 20, 0), pt(kSpline, 0, 10, 18, -3), end_rec()}},
    {"spline, short start point (3,1): its move goes to the next point", kSplineIn, 14,
     {pt(kSpline, 1, 10, 50, 0), pt(kSpline, 1, 10, 50, 50), pt(kSpline, 0, 10, 12, 3), kAdded,
      pt(kSpline, 1, 10, 10, 1), pt(kSpline, 1, 10, 10, -1), pt(kSpline, 0, 10, 18, -3), end_rec()}},
    {"spline corner mark stays with the point that ends the segment",
     {pt(kSpline, 2, 10, 50, 0), pt(kSpline, 1, 10, 50, 50), pt(kSpline, 0, 10, 50, 0), end_rec()},
     3,
     {pt(kSpline, 1, 10, 10, 0), pt(kSpline, 1, 10, 10, 0), pt(kSpline, 0, 10, 10, 0), kAdded, pt(kSpline, 1, 10, 10, 0),
      pt(kSpline, 2, 10, 10, 0), pt(kSpline, 1, 10, 50, 50), pt(kSpline, 0, 10, 50, 0), end_rec()}},
    // Zigzag spline: needle points (8,-7) (20,-4) (30,-9) (40,-3) | (51,-4)
    // (59,5) (70,6) (75,18) (86,21) (88,33) (98,38) (100,50) | (108,44) ...
    {"zigzag spline, second stitch of a pair: a side of one step after free stitches is free stitches", kZzSplineIn, 9,
     {pt(kZzSpline, 1, 10, 50, 0), pt(kZzSpline, 1, 10, 9, 5), pt(kZzSpline, 0, 10, 16, 13), kZigzag, kValue,
      free_pt(11, 3, 10), kAdded, free_pt(2, 12, 10), free_pt(10, 5), free_pt(2, 12), pt(kZzSpline, 0, 10, 50, 0),
      kZigzag, end_rec()}},
    {"zigzag spline, first stitch of a pair", kZzSplineIn, 10,
     {pt(kZzSpline, 1, 10, 50, 0), pt(kZzSpline, 1, 10, 9, 5), pt(kZzSpline, 1, 10, 16, 13), pt(kZzSpline, 0, 10, 13, 15),
      kZigzag, kValue, kAdded, free_pt(10, 5), free_pt(2, 12), pt(kZzSpline, 0, 10, 50, 0), kZigzag, end_rec()}},
    {"zigzag spline, pair at a segment start: the corner point is merged away first", kZzSplineIn, 13,
     {pt(kZzSpline, 1, 10, 50, 0), pt(kZzSpline, 1, 10, 9, 5), pt(kZzSpline, 1, 10, 16, 13), pt(kZzSpline, 0, 10, 25, 32),
      kZigzag, kValue, free_pt(8, -6, 10), kAdded, free_pt(9, 6, 10), pt(kZzSpline, 1, 10, 17, 0),
      pt(kZzSpline, 0, 10, 16, 0), kZigzag, end_rec()}},
    // Start and end tacks of two strokes over two stitches stay with the pieces.
    {"tacked arc", {kTackStart, pt(kArc, 1, 10, 50, 50), pt(kArc, 0, 10, 50, -100), kTackEnd, end_rec()}, 12,
     {kTackStart, pt(kArc, 1, 10, 17, 33), pt(kArc, 0, 10, 34, 17), kAdded, pt(kArc, 1, 10, 58, -29),
      pt(kArc, 0, 10, -9, -71), kTackEnd, end_rec()}},
    {"tacked spline", {kTackStart, pt(kSpline, 1, 10, 50, 0), pt(kSpline, 1, 10, 50, 50), pt(kSpline, 0, 10, 50, 0),
                       kTackEnd, end_rec()},
     12,
     {kTackStart, pt(kSpline, 1, 10, 50, 0), pt(kSpline, 1, 10, 7, 3), pt(kSpline, 1, 10, 7, 6), pt(kSpline, 0, 10, 6, 8),
      kAdded, pt(kSpline, 1, 10, 5, 8), pt(kSpline, 1, 10, 5, 8), pt(kSpline, 1, 10, 20, 17), pt(kSpline, 0, 10, 50, 0),
      kTackEnd, end_rec()}},
    // Straight spline (25,0) (25,0): stitches of (10,0), the second segment
    // from stitch 2 on; the start residue is 25 - 20 = 5.
    {"spline start point of exactly half the pitch: a long move, kept",
     {pt(kSpline, 1, 10, 25, 0), pt(kSpline, 0, 10, 25, 0), end_rec()},
     4,
     {pt(kSpline, 1, 10, 25, 0), pt(kSpline, 1, 10, 5, 0), pt(kSpline, 0, 10, 10, 0), kAdded, pt(kSpline, 0, 10, 10, 0),
      end_rec()}},
    {"spline start point just below half the pitch: a short move, given to the next point", kStraightSplineIn, 4,
     {pt(kSpline, 1, 11, 25, 0), pt(kSpline, 0, 11, 15, 0), kAdded, pt(kSpline, 0, 11, 10, 0), end_rec()}},
    {"spline short start point that ends the first part: folded into the point before it", kStraightSplineIn, 3,
     {pt(kSpline, 0, 11, 30, 0), kAdded, pt(kSpline, 1, 11, 10, 0), pt(kSpline, 0, 11, 10, 0), end_rec()}},
};

// The same cut before a machine code and before a new stitch.
TEST_F(CurveEdit, CodeAndStitchInsertionCutEachKind) {
    for (const EditCase& c : edit_cases) {
        SCOPED_TRACE(c.name);
        Records with_code = c.out;
        for (auto& r : with_code)
            if (r == kAdded) r = func_rec(5);
        ASSERT_EQ(add_code(c.in, c.cursor), 0);
        EXPECT_EQ(records(), with_code);
        ASSERT_EQ(add(c.in, c.cursor), 0);
        EXPECT_EQ(records(), c.out);
    }
}

// Pieces of straight sides whose lengths are whole pitches sew what the
// element sewed: the edit only inserts its code or its stitch.
TEST_F(CurveEdit, WholePitchPiecesKeepEveryStitch) {
    const Records polyline = {pt(kPoly, 1, 10, 50, 0), pt(kPoly, 1, 10, 0, 40), pt(kPoly, 0, 10, -30, 0), end_rec()};
    const Records zigzag = {pt(kZzPoly, 1, 10, 60, 0), pt(kZzPoly, 0, 10, 0, 40), kZigzag, kValue, end_rec()};
    const Records spline = {pt(kSpline, 1, 10, 30, 0), pt(kSpline, 1, 10, 30, 0), pt(kSpline, 0, 10, 30, 0), end_rec()};
    for (const Records* in : {&polyline, &zigzag, &spline}) {
        const std::vector<Stitch> before = stitches_of(*in);
        for (int cursor = 0; cursor + 1 < (int)before.size(); ++cursor) {
            SCOPED_TRACE(cursor);
            for (const Stitch added : {Stitch{5, 0, 0, 0}, Stitch{1, 0, 0, 30}}) {
                ASSERT_EQ(added.code == 5 ? add_code(*in, (uint16_t)cursor) : add(*in, (uint16_t)cursor), 0);
                std::vector<Stitch> want = before;
                want.insert(want.begin() + cursor, added);
                EXPECT_EQ(h.stitch_table(), want);
            }
        }
    }
}

// Both ends of the deleted range in one element: the second cut works from
// the tags the first one left.
TEST_F(CurveEdit, DeletionInsideOneElement) {
    const struct {
        const char* name;
        const Records& in;
        uint16_t first, count;
        Records out;
    } cases[] = {
        {"arc", kArcIn, 6, 4,
         {pt(kArc, 1, 10, 10, 26), pt(kArc, 0, 10, 23, 18), pt(kArc, 1, 10, 42, -37), pt(kArc, 0, 10, -13, -62),
          end_rec()}},
        {"polyline", kPolyIn, 12, 6,
         {pt(kPoly, 1, 10, 100, 0), pt(kPoly, 0, 10, 0, 20), pt(kPoly, 1, 10, 0, 20), pt(kPoly, 0, 10, -50, 0),
          end_rec()}},
        {"zigzag polyline", kZzPolyIn, 12, 4,
         {pt(kZzPoly, 1, 10, 100, 0), pt(kZzPoly, 0, 10, 0, 20), kZigzag, kValue, pt(kZzPoly, 1, 10, 0, 40),
          pt(kZzPoly, 0, 10, -50, 0), kZigzag, end_rec()}},
        {"even-pitch polyline", kEvenIn, 2, 3,
         {pt(kEven, 0, 15, 28, 0), pt(kEven, 1, 15, 0, 24), pt(kEven, 0, 15, -100, 0), end_rec()}},
        {"spline", kSplineIn, 6, 4,
         {pt(kSpline, 1, 10, 50, 0), pt(kSpline, 0, 10, 7, 3), pt(kSpline, 1, 10, 6, 7), pt(kSpline, 1, 10, 14, 10),
          pt(kSpline, 0, 10, 50, 0), end_rec()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.in, c.first);
        h.set_word(PW_STITCH_N, c.count);
        ASSERT_EQ(pdm1stdel(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()), 0);
        EXPECT_EQ(records(), c.out);
    }
}

// An even-pitch polyline whose stitch 24 ends exactly on vertex 7 and is
// tagged with it: the cut at 25 is at that vertex, and stitch 24 then names
// the point before the vertex, so the deletion's other cuts (28, then 25
// again) find their segments.  The rest of the pattern moves back by the
// three deleted stitches.
TEST_F(CurveEdit, DeletionAfterAStitchEndingOnAVertex) {
    pattern_gen::Recipe recipe;
    const pattern_gen::Pattern p = pattern_gen::seeded_pattern(1159, &recipe);
    const Records in(p.records.begin(), p.records.end());
    const std::vector<Stitch> before = stitches_of(in);
    load(in, 25);
    h.set_word(PW_STITCH_N, 3);
    ASSERT_EQ(pdm1stdel(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()), 0);
    const auto end_of = [](const std::vector<Stitch>& table, int skip_from, int skip_to) {
        int x = 0, y = 0;
        for (int i = 0; i < (int)table.size(); ++i)
            if (i < skip_from || i >= skip_to) {
                const int code = table[i].code & SC_CODE_MASK;
                if (code == SC_STITCH || code == SC_FEED || code == SC_FEED_END) x += table[i].dx, y += table[i].dy;
            }
        return std::pair<int, int>(x, y);
    };
    EXPECT_EQ(end_of(h.stitch_table(), 0, 0), end_of(before, 25, 28));
}

// A speed range from inside one valued line to inside a valued curve: the
// cut at the range's far end leaves the curve's value on its first stitch.
TEST_F(CurveEdit, ValueOfTheFarEndStaysWhereItWas) {
    const Records curves[] = {
        {pt(kArc, 1, 10, 50, 50), pt(kArc, 0, 10, 50, -100), star(-9)},
        {pt(kPoly, 1, 10, 100, 0), pt(kPoly, 1, 10, 0, 100), pt(kPoly, 0, 10, -50, 0), star(-9)},
        {pt(kSpline, 1, 10, 50, 0), pt(kSpline, 1, 10, 50, 50), pt(kSpline, 0, 10, 50, 0), star(-9)},
        {pt(kEven, 1, 15, 50, 0), pt(kEven, 1, 15, 0, 50), pt(kEven, 0, 15, -100, 0), star(-9)},
    };
    for (const Records& curve : curves) {
        for (uint16_t count : {6, 10, 12}) {
            SCOPED_TRACE(count);
            Records in = {sewn_line(50, 0), star(5)};
            in.insert(in.end(), curve.begin(), curve.end());
            in.push_back(end_rec());
            load(in, 2);
            h.set_word(PW_STITCH_N, count);
            h.set_word(PW_CODE_FLAGS, 0x20);
            ASSERT_EQ(pdmnstspd(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()),
                      0);
            for (int i = 0; i < h.word(PW_STITCH_COUNT); ++i)
                EXPECT_EQ((int8_t)h.stitch(i).value, i == 0 ? 5 : i == 5 ? -9 : 0) << i;
        }
    }
}

// A straight spline of 299 points cut in its last segment (four stitches):
// three points before the cut make the first spline 301 points long.
TEST_F(CurveEdit, RebuiltSplineOf301PointsIsRefused) {
    Records in(298, pt(kSpline, 1, 10, 10, 0));
    in.push_back(pt(kSpline, 0, 10, 40, 0));
    in.push_back(end_rec());
    EXPECT_EQ(add_code(in, 300), 0);  // two points before the cut: 300
    load(in, 301);
    h.set_word(PW_CODE, 5);
    const HostBuffers input = h;
    EXPECT_EQ(pdmcdeadd(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()),
              API_POINTS_FULL);
    EXPECT_TRUE(rolled_back(input, h));
}

// The seeded curves of the differential set (single stitching; zigzag of
// the kinds that are cut), a code before every body stitch: each edit
// succeeds and moves no needle point past the element, unless odd strokes
// after the curve retrace needle points that a refitted piece may have moved
// by a unit.  Left out where other rules decide: start tacks and the tack and
// overlap stitches (whether they are exploded), and closed even-pitch
// polylines with an overlap (their open pieces keep it and are refused).
TEST_F(CurveEdit, SeededCurvesTakeACodeAtEveryStitch) {
    for (uint32_t seed = 0; seed < 2000; ++seed) {
        pattern_gen::Recipe recipe;
        const pattern_gen::Pattern p = pattern_gen::seeded_pattern(seed, &recipe);
        if (recipe.kind < EK_CIRCLE || recipe.mode != '1' || recipe.zigzag_kind >= 2) continue;
        if (recipe.start_strokes || (recipe.kind == EK_POLYLINE_EVEN && recipe.overlap_strokes)) continue;
        const bool retraced = recipe.end_strokes % 2 || recipe.overlap_strokes % 2;
        SCOPED_TRACE(seed);
        const Records in(p.records.begin(), p.records.end());
        HostBuffers before;
        before.set_elements(in);
        pgx_stno2gno(before.stitches.data(), before.tags.data(), before.elements.data(), before.points.data(),
                     before.params.data(), 0);
        const auto end_of = [](const HostBuffers& b) {
            int x = 0, y = 0;
            for (const Stitch& st : b.stitch_table()) {
                const int code = st.code & SC_CODE_MASK;
                if (code == SC_STITCH || code == SC_FEED || code == SC_FEED_END) x += st.dx, y += st.dy;
            }
            return std::pair<int, int>(x, y);
        };
        if (before.word(PW_STITCH_COUNT) > 300) continue;  // a code at every stitch of the shorter ones
        for (int cursor = 0; cursor < before.word(PW_STITCH_COUNT); ++cursor) {
            if (before.tag(cursor) & (TAG_START_TACK | TAG_END_TACK)) continue;
            const int16_t r = add_code(in, (uint16_t)cursor);
            if (r == API_NOT_STITCH || r == API_NOT_NEEDLE_DROP || r == API_CURSOR_RANGE) continue;  // the checks
            // A zigzag of a pitch of a few units along a refitted piece may get
            // a chord too short to sew: refused, and rolled back.
            if (r == API_ZIGZAG_CHORD) continue;
            ASSERT_EQ(r, 0) << cursor;
            if (!retraced) {
                ASSERT_EQ(end_of(h), end_of(before)) << cursor;
            }
        }
    }
}

// The element after free stitches that leave only `spare` slots free.
Records starved(const Records& element, int spare) {
    Records out(LIM_ELEMENTS - 1 - spare - element.size(), free_pt(1, 0));
    out.insert(out.end(), element.begin(), element.end());
    return out;
}

// With too few free slots the edit fails wherever it runs out: in the cut or
// in its own insertion after the cut.  Either way the host's records come
// back as they were, also those whose marker or move the cut changed.
TEST_F(CurveEdit, FullElementTableRollsBack) {
    const struct {
        const char* name;
        const Records& in;
        uint16_t cursor;
    } cases[] = {
        {"arc", kArcIn, 6},
        {"zigzag arc, pair", kZzArcIn, 7},
        {"zigzag polyline, pair after a vertex", kZzPolyIn, 11},
        {"zigzag polyline, pair inside a segment", kZzPolyIn, 13},
        {"even-pitch polyline at a vertex", kEvenVertexIn, 5},
        {"zigzag even-pitch polyline, first pair", kZzEvenIn, 1},
        {"spline, inner segment", kSplineIn, 8},
        {"spline, merge at a segment start", kSplineIn, 12},
        {"spline, short start point folded into the point before", kStraightSplineIn, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int spare = 0;
        for (; spare < 16; ++spare) {
            SCOPED_TRACE(spare);
            const Records in = starved(c.in, spare);
            const int16_t r = add(in, (uint16_t)(in.size() - c.in.size() + c.cursor));
            if (r == 0) break;
            EXPECT_EQ(r, 56);
            HostBuffers input;
            input.set_elements(in);
            EXPECT_TRUE(rolled_back(input, h));
        }
        EXPECT_LT(spare, 16);
    }
}

// Inside the transaction, before any rebuild: every stitch's tag already
// names a record of the element a rebuild gives it, so a second cut finds
// its element.  (Pieces fitted afresh may sew a different number of
// stitches; those are left to the records above.)
class CurveIsolation : public EditFixture {
protected:
    std::vector<int16_t> owners() {
        std::vector<int16_t> out;
        for (int i = 0; i < h.word(PW_STITCH_COUNT); ++i) out.push_back(elem_owner_of_stitch((uint16_t)i));
        return out;
    }
};

TEST_F(CurveIsolation, TagsNameTheNewElements) {
    for (const EditCase& c : edit_cases) {
        SCOPED_TRACE(c.name);
        h = HostBuffers{};
        begin(c.in);
        ASSERT_GE(iso_for_edit(c.cursor), 0);
        const std::vector<int16_t> cut = owners();
        regenerated();
        if (h.word(PW_STITCH_COUNT) == cut.size()) {
            EXPECT_EQ(owners(), cut);
        }
        TearDown();
    }
}

TEST_F(CurveIsolation, DeletedCornerHandsItsMarkToAPlainPoint) {
    begin(kSplineCornerIn);
    uint16_t pred = 0;
    EXPECT_EQ(restitch_spline_point_delete(2, &pred), ST_FAIL);
    EXPECT_EQ(list(), (Records{pt(kSpline, 2, 10, 50, 0), pt(kSpline, 0, 10, 50, 0), end_rec()}));
    EXPECT_EQ(link_table[0], pred);
    EXPECT_EQ(h.tag(5) & TAG_ELEMENT_MASK, pred);  // its stitches name the new slot
    TearDown();

    h = HostBuffers{};
    begin(kSplineIn);  // a plain point goes without a hand-over
    EXPECT_EQ(restitch_spline_point_delete(2, &pred), ST_OK);
    EXPECT_EQ(list(), (Records{pt(kSpline, 1, 10, 50, 0), pt(kSpline, 0, 10, 50, 0), end_rec()}));
}

// Thirds of free stitches (10,0) (-10,0) (5,0) (5,0) (10,0) (10,0): the
// first third sums to no move and writes no record; its stitches keep the
// representative before it.
TEST_F(CurveIsolation, ThirdWithoutAMoveWritesNoRecord) {
    begin({free_pt(10, 0), free_pt(-10, 0), free_pt(5, 0), free_pt(5, 0), free_pt(10, 0), free_pt(10, 0),
           pt(kSpline, 0, 10, 30, 0), end_rec()});
    uint16_t klass, pos = 6, rep = 6;
    ASSERT_EQ(rec_state_load(7, &klass), 0);
    ASSERT_EQ(link_set_next(6, -1), 0);  // the rebuilt records are chained after slot 6
    EXPECT_EQ(restitch_spline_thirds(0, 5, 1, &pos, &rep, EA_MARK_LAST), ST_OK);
    EXPECT_EQ(h.record(link_table[6]), pt(kSpline, 1, 10, 10, 0));
    EXPECT_EQ(h.record(pos), pt(kSpline, 0, 10, 20, 0));
    EXPECT_EQ(rep, pos);
    const std::vector<uint16_t> tags = h.tag_table();
    EXPECT_EQ(std::vector<uint16_t>(tags.begin(), tags.begin() + 6),
              (std::vector<uint16_t>{6, 6, 6, 6, link_table[6], link_table[6]}));
}

// A point whose predecessor is not on the way from its group's first point
// has no position to fold into: -31, and nothing changes.
TEST_F(CurveIsolation, ShiftWithoutAPositionIsRefused) {
    const Records in = {pt(kSpline, 1, 10, 30, 0), pt(kSpline, 0, 10, 30, 0), pt(kSpline, 1, 10, 30, 0),
                        pt(kSpline, 0, 10, 30, 0), end_rec()};
    begin(in);
    int16_t dx = 0, dy = 0;
    EXPECT_EQ(restitch_sum_record_moves(3, 2, &dx, &dy), ST_FAIL);
    EXPECT_EQ(restitch_sum_record_moves(1, 3, &dx, &dy), ST_OK);
    EXPECT_EQ(dx, 90);
    uint8_t raw[8];
    rec_read(3, raw);
    decoded_element point{};
    rec_decode(raw, &point);
    EXPECT_EQ(restitch_spline_shift(3, &point), ST_CORRUPT);
    EXPECT_EQ(list(), in);
    EXPECT_EQ(h.tag_table(), entered.tag_table());
}

}  // namespace
