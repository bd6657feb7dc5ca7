// patterns.cpp -- the benchmark patterns, one family of elements each.
//
// Every family repeats a unit of a few elements whose moves come back near
// where they began, so a pattern of any length stays well inside the 16-bit
// coordinate range.  Continuation records repeat their element's bytes 0, 2
// and 3 and its attribute bits; only the marker (1 on all but the last) and
// the move differ.
#include "bench/patterns.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "frame/frame.h"

const std::vector<FamilyInfo> all_families = {
    {Family::feeds_lines, "feeds_lines", 4.0},    {Family::free_stitches, "free_stitches", 0.0},
    {Family::arcs_circles, "arcs_circles", 20.0}, {Family::polylines, "polylines", 20.0},
    {Family::even_polylines, "even_polylines", 0.0}, {Family::splines, "splines", 0.0},
    {Family::zigzag, "zigzag", 20.0},             {Family::multi_pass, "multi_pass", 20.0},
    {Family::tacks, "tacks", 0.0},
};

// Element records after the head; the end record is added by build().
static const int kMaxRecords = 4990;

using Record = std::array<uint8_t, 8>;

namespace {

struct Sink {
    std::vector<Record> records;

    void point(uint8_t shape, uint8_t attr, uint8_t pitch, int dx, int dy) {
        records.push_back({shape, attr, 0, pitch, (uint8_t)dx, (uint8_t)((uint16_t)dx >> 8), (uint8_t)dy,
                           (uint8_t)((uint16_t)dy >> 8)});
    }
    void feed(int dx, int dy) { point(0x88, 0, MAX_FEED_STEP, dx, dy); }
    // The ' ' record: pass step or offset, passes, zigzag kind, width, pitch.
    void params(int distance, uint8_t passes, uint8_t zz_kind, uint8_t zz_width, uint8_t zz_pitch) {
        records.push_back({EK_CODE, FC_PARAMS, (uint8_t)distance, (uint8_t)((uint16_t)distance >> 8), passes,
                           zz_kind, zz_width, zz_pitch});
    }
    // '$', '%' or '&': stroke code (2, 4, 6, 8) and stitch count.
    void tack(uint8_t code, uint8_t strokes_code, uint8_t count) {
        records.push_back({EK_CODE, code, strokes_code, count, 0, 0, 0, 0});
    }
    // An element of several points: marker 1 on all records but the last.
    void chain(uint8_t shape, uint8_t attr, uint8_t pitch, const std::vector<std::pair<int, int>>& moves) {
        for (size_t i = 0; i < moves.size(); ++i) {
            uint8_t marker = i + 1 < moves.size() ? EA_MARK_NEXT : EA_MARK_LAST;
            point(shape, (uint8_t)(attr | marker), pitch, moves[i].first, moves[i].second);
        }
    }
};

const uint8_t kSewn = EK_POINT_BIT | EK_SEWN_BIT;
const uint8_t kFree = kSewn | EK_FREE_STITCH;
const uint8_t kLine = kSewn | EK_LINE;
const uint8_t kCircle = kSewn | EK_CIRCLE;
const uint8_t kArc = kSewn | EK_ARC;
const uint8_t kSpline = kSewn | EK_SPLINE;
const uint8_t kPolyline = kSewn | EK_POLYLINE;
const uint8_t kPolylineEven = kSewn | EK_POLYLINE_EVEN;
const uint8_t kZigzag = EK_ZIGZAG_BIT;

// The sides of a regular n-gon of radius r, starting on its rightmost
// corner; the rounded corners are differenced, so the sides sum to (0, 0).
std::vector<std::pair<int, int>> polygon(double r, int n) {
    std::vector<std::pair<int, int>> sides;
    int px = (int)std::lround(r), py = 0;
    for (int k = 1; k <= n; ++k) {
        double a = 2 * M_PI * k / n;
        int x = k == n ? (int)std::lround(r) : (int)std::lround(r * std::cos(a));
        int y = k == n ? 0 : (int)std::lround(r * std::sin(a));
        sides.push_back({x - px, y - py});
        px = x;
        py = y;
    }
    return sides;
}

// Half circles of radius 100 through (0,0), (100,100), (200,0) and back.
const std::vector<std::pair<int, int>> kHalfForward = {{100, 100}, {100, -100}};
const std::vector<std::pair<int, int>> kHalfBack = {{-100, -100}, {-100, 100}};

void unit_feeds_lines(Sink& s, int k) {
    int down = (k / 40) % 2 == 0 ? 20 : -20;
    s.point(kLine, 0, 10, 200, 0);
    s.feed(0, down);
    s.point(kLine, 0, 10, -200, 0);
    s.feed(0, down);
    if (k % 5 == 4) {  // a feed run that turns back on itself
        s.feed(300, 0);
        s.feed(-300, 0);
    }
}

void unit_free_stitches(Sink& s, int) {
    for (auto [dx, dy] : polygon(60, 8)) s.point(kFree, 0, 0, dx, dy);
}

void unit_arcs_circles(Sink& s, int) {
    s.chain(kArc, 0, 10, kHalfForward);
    s.chain(kCircle, 0, 10, kHalfForward);
    s.chain(kArc, 0, 10, kHalfBack);
    s.chain(kCircle, 0, 10, kHalfBack);
}

void unit_polygons(Sink& s, uint8_t shape) { s.chain(shape, 0, 10, polygon(300, 24)); }

void unit_zigzag(Sink& s, int) {
    s.point(kLine | kZigzag, 0, 10, 200, 0);
    s.params(0, 0, 2, 16, 5);
    s.chain(kArc | kZigzag, 0, 10, kHalfForward);
    s.params(0, 0, 0, 10, 6);
    s.chain(kPolyline | kZigzag, 0, 10, polygon(150, 12));
    s.params(0, 0, 2, 12, 6);
    s.point(kLine | kZigzag, 0, 10, -400, 0);
    s.params(0, 0, 0, 10, 6);
}

// Every other unit steps to the other side, so the passes do not drift.
void unit_multi_pass(Sink& s, int k) {
    int side = k % 2 == 0 ? 1 : -1;
    s.point(kLine, EA_MULTI_SAME, 10, 200, 0);
    s.params(10 * side, 3, 0, 0, 0);
    s.chain(kPolyline, EA_MULTI_BACK, 10, polygon(150, 12));
    s.params(8 * side, 2, 0, 0, 0);
    s.chain(kCircle, EA_MULTI_SAME, 10, kHalfForward);
    s.params(10 * side, 2, 0, 0, 0);
    s.chain(kArc, EA_MULTI_BACK, 10, kHalfBack);
    s.params(8 * side, 2, 0, 0, 0);
    s.point(kLine, EA_MULTI_BACK | EA_SEWN_LINK, 10, -200, 0);
    s.params(6 * side, 2, 0, 0, 0);
}

void unit_tacks(Sink& s, int) {
    s.tack(FC_TACK_START, 4, 3);
    s.point(kLine, 0, 10, 200, 0);
    s.tack(FC_TACK_END, 4, 3);
    s.tack(FC_TACK_START, 2, 2);
    s.chain(kPolyline, 0, 10, polygon(150, 12));
    s.tack(FC_TACK_END, 6, 2);
    s.tack(FC_OVERLAP, 2, 3);
    s.chain(kCircle, 0, 10, kHalfForward);
    s.tack(FC_OVERLAP, 4, 4);
    s.tack(FC_TACK_START, 8, 2);
    s.point(kLine, 0, 10, -200, 0);
    s.tack(FC_TACK_END, 2, 1);
}

void unit(Family f, Sink& s, int k) {
    switch (f) {
    case Family::feeds_lines: unit_feeds_lines(s, k); break;
    case Family::free_stitches: unit_free_stitches(s, k); break;
    case Family::arcs_circles: unit_arcs_circles(s, k); break;
    case Family::polylines: unit_polygons(s, kPolyline); break;
    case Family::even_polylines: unit_polygons(s, kPolylineEven); break;
    case Family::splines: unit_polygons(s, kSpline); break;
    case Family::zigzag: unit_zigzag(s, k); break;
    case Family::multi_pass: unit_multi_pass(s, k); break;
    case Family::tacks: unit_tacks(s, k); break;
    }
}

// The whole element buffer of `units` units and the end record.
std::vector<uint8_t> build(Family f, int units, int* records) {
    Sink s;
    for (int k = 0; k < units; ++k) unit(f, s, k);
    s.records.push_back({EK_CODE, SC_END, 0, 0, 0, 0, 0, 0});
    *records = (int)s.records.size();
    std::vector<uint8_t> buffer(ELEMENT_BUFFER_BYTES);
    if (*records > kMaxRecords + 1) return buffer;
    for (size_t i = 0; i < s.records.size(); ++i) std::memcpy(&buffer[8 * (i + 1)], s.records[i].data(), 8);
    return buffer;
}

struct Outcome {
    int16_t status = 0;    // of the framed entry
    int16_t internal = 0;  // the rebuild's own status when the entry failed
    int stitches = 0;
};

Outcome measure(const std::vector<uint8_t>& elements) {
    static Host h;
    h.load(elements);
    Outcome o;
    o.status = api_enter(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data());
    if (o.status != 0) {
        // The entry has kept the buffers; loading again tells the raw status.
        o.internal = api_load_elements((int16_t)h.word(PW_ELEMENT_COUNT));
        return o;
    }
    o.stitches = h.word(PW_STITCH_COUNT);
    return o;
}

const char* internal_name(int16_t st) {
    switch (st) {
    case ST_NO_GENERATOR: return "no generator for this element kind and mode yet";
    case ST_CORRUPT: return "broken list";
    case ST_STITCHES_FULL: return "stitch table full";
    case ST_STEPS_FULL: return "step table full";
    case ST_ARC_POINTS: return "arc points refused";
    case ST_CONT_MISMATCH: return "continuation record mismatch";
    case ST_POINTS_FULL: return "point list full";
    case ST_OVERLAP_OPEN: return "overlap on an open shape";
    default: return "see the status table";
    }
}

std::string failure(const Outcome& o, int units) {
    return "framed call returned " + std::to_string(o.status) + " (rebuild status " + std::to_string(o.internal) +
           ": " + internal_name(o.internal) + ") on " + std::to_string(units) + " unit(s)";
}

Built make(Family f, int target) {
    Built b;
    int units = 1;
    b.elements = build(f, units, &b.records);
    Outcome o = measure(b.elements);
    if (o.status != 0) {
        b.why = failure(o, units);
        return b;
    }
    // A unit's stitches are measured, then the count is fitted in a few rounds.
    for (int round = 0; round < 8; ++round) {
        double per_unit = (double)(o.stitches - 1) / units;
        int want = per_unit > 0 ? (int)std::lround((target - 1) / per_unit) : units;
        if (want < 1) want = 1;
        int records = 0;
        build(f, want, &records);
        while (want > 1 && records > kMaxRecords + 1) {
            want = want * (kMaxRecords + 1) / records;
            build(f, want, &records);
        }
        if (want == units) break;
        units = want;
        b.elements = build(f, units, &b.records);
        o = measure(b.elements);
        if (o.status != 0) {
            b.why = failure(o, units);
            return b;
        }
    }
    while (o.stitches >= LIM_STITCHES - 10 && units > 1) {  // keep clear of a full table
        --units;
        b.elements = build(f, units, &b.records);
        o = measure(b.elements);
    }
    if (o.status != 0) {
        b.why = failure(o, units);
        return b;
    }
    b.stitches = o.stitches;
    if (b.stitches < target * 8 / 10) {
        b.why = std::to_string(b.records) + " element records give only " + std::to_string(b.stitches) +
                " stitches: the element buffer is full before the target";
        return b;
    }
    b.ok = true;
    return b;
}

}  // namespace

void Host::load(const std::vector<uint8_t>& element_bytes) {
    std::fill(stitches.begin(), stitches.end(), 0);
    std::fill(tags.begin(), tags.end(), 0);
    std::fill(points.begin(), points.end(), 0);
    std::fill(params.begin(), params.end(), 0);
    elements = element_bytes;
}

int16_t Host::stno2gno(uint16_t stitch) {
    return pgx_stno2gno(stitches.data(), tags.data(), elements.data(), points.data(), params.data(), stitch);
}

const Built& pattern_for(Family family, int target) {
    static std::map<std::pair<int, int>, Built> cache;
    auto key = std::make_pair((int)family, target);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, make(family, target)).first;
    return it->second;
}

uint64_t fnv1a(const uint8_t* p, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// ---- many short elements -------------------------------------------------------

const std::vector<ShortInfo> all_short_kinds = {
    {ShortKind::two_point_polylines, "two_point_polylines"},
    {ShortKind::short_arcs, "short_arcs"},
    {ShortKind::free_stitches, "free_stitches"},
};
const int kElementCounts[3] = {1000, 2500, 5000};

namespace {

// Two records per element; each element's moves are sized so that the
// pattern holds about 10000 stitches whatever the element count (free
// stitches: one stitch per record, with feeds of 200 between them to make
// up the count in feed steps).
Built make_short(ShortKind kind, int records) {
    const int elements = (records - 1) / 2;
    const int per_element = 10000 / elements;  // stitches an element should give
    Sink s;
    for (int e = 0; e < elements; ++e) {
        const int dir = e % 2 == 0 ? 1 : -1;
        const int half = std::max(1, per_element / 2) * 10;  // pitch 10, two segments
        switch (kind) {
        case ShortKind::two_point_polylines:
            s.chain(kPolyline, 0, 10, {{dir * half, 4}, {dir * half, -4}});
            break;
        case ShortKind::short_arcs: {
            const int r = std::max(20, half * 2 / 3);
            s.chain(kArc, 0, 10, {{dir * r, dir * r}, {dir * r, -dir * r}});
            break;
        }
        case ShortKind::free_stitches:
            s.point(kFree, 0, 0, dir * 9, 5);
            s.feed(-dir * 9, std::min(120 * std::max(1, per_element - 1), 32000) * (e % 4 < 2 ? 1 : -1));
            break;
        }
    }
    s.records.push_back({EK_CODE, SC_END, 0, 0, 0, 0, 0, 0});
    Built b;
    b.records = (int)s.records.size();
    b.elements.assign(ELEMENT_BUFFER_BYTES, 0);
    for (size_t i = 0; i < s.records.size() && i < (size_t)LIM_ELEMENTS; ++i)
        std::memcpy(&b.elements[8 * (i + 1)], s.records[i].data(), 8);
    const Outcome o = measure(b.elements);
    b.ok = o.status == 0;
    if (!b.ok) b.why = "the framed entry refused the pattern";
    b.stitches = o.stitches;
    return b;
}

}  // namespace

const Built& short_pattern_for(ShortKind kind, int records) {
    static std::map<std::pair<int, int>, Built> cache;
    auto key = std::make_pair((int)kind, records);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, make_short(kind, records)).first;
    return it->second;
}
