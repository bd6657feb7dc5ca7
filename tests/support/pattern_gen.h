// pattern_gen.h -- seeded element-record patterns of every element kind in
// every mode, with zigzag, tacks, overlaps, values, machine codes and feeds.
// The fuzz corpus and the Windows host both draw their patterns from here.
//
// Invariant: a seed gives the same records on every compiler and platform.
// The generator is its own (no standard distributions), every draw is its
// own statement (argument evaluation order is unspecified), and the circle
// points come from a sine and cosine built of plain double arithmetic here,
// not from the C runtime, whose last bits differ between platforms.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

namespace pattern_gen {

struct Rng {
    uint64_t state;
    uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (uint32_t)(state >> 33);
    }
    int in(int lo, int hi) { return lo + (int)(next() % (uint32_t)(hi - lo + 1)); }
    bool chance(int percent) { return in(1, 100) <= percent; }
};

using Rec = std::vector<uint8_t>;

inline Rec point(uint8_t shape, uint8_t attr, uint8_t flags, uint8_t pitch, int dx, int dy) {
    return {shape, attr, flags, pitch, (uint8_t)dx, (uint8_t)((uint16_t)dx >> 8), (uint8_t)dy,
            (uint8_t)((uint16_t)dy >> 8)};
}
inline Rec feed(int dx, int dy) { return point(0x88, 0, 0, 0x78, dx, dy); }
inline Rec function(uint8_t code, uint8_t p1 = 0, uint8_t p2 = 0) { return {1, code, p1, 0, p2, 0, 0, 0}; }
inline Rec param(uint8_t code, uint8_t b2, uint8_t b3) { return {1, code, b2, b3, 0, 0, 0, 0}; }
// Pass step or offset distance, passes, zigzag kind, width and pitch.
inline Rec params(int distance, int passes, int zz_kind, int zz_width, int zz_pitch) {
    return {1,
            0x20,
            (uint8_t)distance,
            (uint8_t)((uint16_t)distance >> 8),
            (uint8_t)passes,
            (uint8_t)zz_kind,
            (uint8_t)zz_width,
            (uint8_t)zz_pitch};
}

// A feed drawn in a square of the given half side; y is drawn first.
inline Rec random_feed(Rng& rng, int half) {
    int dy = rng.in(-half, half);
    int dx = rng.in(-half, half);
    return feed(dx, dy);
}

// ---- sine and cosine ---------------------------------------------------------

namespace detail {

inline constexpr double PI = 3.14159265358979323846;

// v + 0.5 or v - 0.5 by its sign, truncated: the nearest integer, ties away
// from zero (|v| well inside int64).
inline int64_t nearest(double v) { return (int64_t)(v >= 0 ? v + 0.5 : v - 0.5); }

// sin and cos of a (|a| below a few thousand): a quarter turn split into
// three parts takes k quarter turns off exactly, then Taylor series on
// |r| <= pi/4.
inline void sin_cos(double a, double* s, double* c) {
    const double quarter_1 = 1.5707963267341256, quarter_2 = 6.077100506303966e-11,
                 quarter_3 = 2.0222662487959506e-21;
    const int64_t k = nearest(a * 0.6366197723675814);
    const double kd = (double)k;
    const double r = ((a - kd * quarter_1) - kd * quarter_2) - kd * quarter_3;
    const double r2 = r * r;
    double sin_r = 0, cos_r = 0;
    for (int n = 21; n >= 3; n -= 2) sin_r = (sin_r + 1.0) * (-r2 / (double)((n - 1) * n));
    sin_r = r + r * sin_r;
    for (int n = 22; n >= 2; n -= 2) cos_r = (cos_r + 1.0) * (-r2 / (double)((n - 1) * n));
    cos_r = 1.0 + cos_r;
    switch ((int)(k & 3)) {
        case 0: *s = sin_r, *c = cos_r; break;
        case 1: *s = cos_r, *c = -sin_r; break;
        case 2: *s = -sin_r, *c = -cos_r; break;
        default: *s = -cos_r, *c = sin_r; break;
    }
}

inline int round_half_away(double v) { return (int)nearest(v); }

// The point at angle a on a circle of radius r about the origin, rounded.
inline std::pair<int, int> on_circle(double r, double a) {
    double s, c;
    sin_cos(a, &s, &c);
    return {round_half_away(r * c), round_half_away(r * s)};
}

}  // namespace detail

// ---- elements ------------------------------------------------------------------

// How an element is sewn: plain, zigzag, an attribute, or both.
struct Mode {
    bool zigzag;
    uint8_t attribute;  // 0, 8, 16, 24
    bool sewn_link;     // with 8 or 16
};

struct Pattern {
    std::vector<Rec> records;  // from slot 1 on
    uint16_t element_slot = 0;
    void add(const Rec& r) { records.push_back(r); }
    uint16_t next_slot() const { return (uint16_t)(records.size() + 1); }
};

// Three points on a circle of radius r from angle a0 over span (radians),
// turning one way or the other, as the two moves start -> middle -> end.
inline std::vector<std::pair<int, int>> arc_moves(double r, double a0, double span, double dir) {
    double a1 = a0 + dir * span / 2, a2 = a0 + dir * span;
    auto [x0, y0] = detail::on_circle(r, a0);
    auto [x1, y1] = detail::on_circle(r, a1);
    auto [x2, y2] = detail::on_circle(r, a2);
    return {{x1 - x0, y1 - y0}, {x2 - x1, y2 - y1}};
}

// The moves of an element of the given kind: for arcs and circles three
// points on one circle, for chains a short walk, closed when asked.
inline std::vector<std::pair<int, int>> moves_for(int kind, bool closed, Rng& rng) {
    std::vector<std::pair<int, int>> moves;
    if (kind == 4) {
        moves.push_back({rng.in(-120, 120), rng.in(-120, 120)});
    } else if (kind == 8) {
        moves.push_back({rng.in(-400, 400), rng.in(-400, 400)});
        if (moves[0] == std::pair<int, int>{0, 0}) moves[0].first = 50;
    } else if (kind == 12 || kind == 16) {
        double r = rng.in(40, 300);
        double a0 = rng.in(0, 359) * detail::PI / 180;
        double span = (kind == 12 ? rng.in(90, 270) : rng.in(60, 300)) * detail::PI / 180;
        double dir = rng.chance(50) ? 1 : -1;
        moves = arc_moves(r, a0, span, dir);
    } else {
        int n = rng.in(2, 9);
        int sx = 0, sy = 0;
        for (int k = 0; k < n; ++k) {
            int dx = rng.in(-150, 150), dy = rng.in(-150, 150);
            if (dx == 0 && dy == 0) dx = 30;
            moves.push_back({dx, dy});
            sx += dx, sy += dy;
        }
        if (closed) {
            // Nearly closed now and then, so the entry's correction runs.
            int ex = rng.chance(30) ? rng.in(-2, 2) : 0, ey = rng.chance(30) ? rng.in(-2, 2) : 0;
            moves.push_back({-sx + ex, -sy + ey});
        }
    }
    return moves;
}

inline uint8_t stroke_code(Rng& rng) { return (uint8_t)(2 * rng.in(1, 4)); }

// A '$', '%' or '&' record with a drawn stroke code and a count of 1..max;
// the count is drawn first.
inline Rec random_tack(uint8_t code, int max_count, Rng& rng) {
    uint8_t count = (uint8_t)rng.in(1, max_count);
    uint8_t strokes = stroke_code(rng);
    return param(code, strokes, count);
}

// The point records of an element, its marker 1 (or now and then 2 on a
// chain) on all but the last.
inline void add_points(Pattern& p, uint8_t shape, uint8_t attr, uint8_t flags, uint8_t pitch,
                       const std::vector<std::pair<int, int>>& moves, bool chain, Rng& rng) {
    p.element_slot = p.next_slot();
    for (size_t k = 0; k < moves.size(); ++k) {
        uint8_t marker = 0;
        if (k + 1 < moves.size()) marker = (chain && rng.chance(25)) ? 2 : 1;
        p.add(point(shape, (uint8_t)(attr | marker), flags, pitch, moves[k].first, moves[k].second));
    }
}

// One element group: optional '$', the point records, then ' ', '%', '&'
// and '*' as the element needs.
inline void add_element(Pattern& p, int kind, Mode m, Rng& rng, bool tacks) {
    const bool chain = kind >= 20;
    const bool closable = kind == 12 || chain;
    const bool closed = chain && rng.chance(50);
    const bool overlap = tacks && (kind == 12 || closed);
    if (tacks) p.add(random_tack(0x24, 6, rng));

    uint8_t shape = (uint8_t)(0xC0 | kind | (m.zigzag && kind != 4 ? 0x02 : 0));
    uint8_t attr = kind == 4 ? 0 : (uint8_t)(m.attribute | (m.sewn_link ? 0x80 : 0));
    uint8_t flags = rng.chance(30) ? (uint8_t)(0x20 * rng.in(1, 3)) : 0;
    uint8_t pitch = kind == 4 ? 0 : (uint8_t)rng.in(8, 60);
    auto moves = moves_for(kind, closed, rng);
    add_points(p, shape, attr, flags, pitch, moves, chain, rng);

    if (kind != 4 && (m.zigzag || m.attribute)) {
        Rec pr = params(0, 0, 0, 0, 0);
        if (m.attribute) {
            int d = rng.in(3, 20);
            if (rng.chance(30)) d = -d;
            pr[2] = (uint8_t)d, pr[3] = (uint8_t)((uint16_t)d >> 8);
            pr[4] = m.attribute == 24 ? 0 : (uint8_t)rng.in(2, 4);
        }
        if (m.zigzag) pr[5] = (uint8_t)rng.in(0, 3), pr[6] = (uint8_t)rng.in(2, 40), pr[7] = (uint8_t)rng.in(2, 30);
        p.add(pr);
    }
    if (tacks) p.add(random_tack(0x25, 6, rng));
    if (overlap && closable) p.add(random_tack(0x26, 5, rng));
    if (rng.chance(30)) p.add(param(0x2A, (uint8_t)rng.in(-100, 100), 0));
}

// Up to two machine codes, their parameters drawn last to first.
inline void add_codes(Pattern& p, Rng& rng) {
    static const uint8_t codes[] = {2, 4, 5, 7, 9, 25, 28, 29};
    int n = rng.in(0, 2);
    for (int k = 0; k < n; ++k) {
        uint8_t c = codes[rng.in(0, 7)];
        uint8_t p2 = (uint8_t)rng.in(0, 255);
        uint8_t p1 = (uint8_t)rng.in(0, 255);
        p.add(function(c, p1, p2));
    }
}

// One pattern: a feed, the element, codes, maybe a second element, the
// end record.
inline Pattern make_pattern(int kind, Mode m, Rng& rng, bool tacks) {
    Pattern p;
    // A value record belongs to the group before it, so it follows the feed.
    if (rng.chance(60)) {
        p.add(random_feed(rng, 300));
        if (rng.chance(40)) p.add(param(0x2A, (uint8_t)rng.in(-100, 100), 0));
    }
    add_element(p, kind, m, rng, tacks);
    uint16_t slot = p.element_slot;
    add_codes(p, rng);
    if (rng.chance(40)) {
        p.add(random_feed(rng, 200));
        add_element(p, 8, Mode{false, 0, false}, rng, false);
    }
    p.element_slot = slot;
    p.add(function(31));
    return p;
}


// ---- the differential set --------------------------------------------------
//
// Seed s picks its element kind and generator mode from s itself, so that
// every run of 25 seeds holds every pair, and its zigzag from s / 25:
// without on even rounds, on odd ones the kinds 0, 1, 2, 3 in turn (the
// turn shifted by the pair, so the kinds come out even).  The
// rest (geometry, pitch, tacks, overlap, value, codes, feeds around the
// element) is drawn.  Shapes are kept sewable: chains turn gently or go
// round a centre, arcs keep their radius well above pitch and pass steps.

struct Recipe {
    int kind = 0;             // 4 .. 28
    char mode = '1';          // '1', 's', 't', 'u'
    int zigzag_kind = -1;     // -1 without zigzag
    bool sewn_link = false;   // modes 's' and 't'
    bool closed = false;      // chains
    int start_strokes = 0;    // 0 without '$'
    int end_strokes = 0;      // 0 without '%'
    int overlap_strokes = 0;  // 0 without '&'
    bool value = false;       // a '*' record in the element's group
};

inline char kind_letter(int kind) {
    switch (kind) {
        case 4: return 'a';
        case 8: return 'b';
        case 12: return 'd';
        case 16: return 'c';
        case 20: return 'e';
        case 24: return 'f';
        case 28: return 'g';
        default: return '?';
    }
}

inline constexpr int SEEDED_PAIRS = 25;  // 'a' alone, six letters in four modes

// Vectors of an open chain: n legs that turn by at most 55 degrees.
inline std::vector<std::pair<int, int>> gentle_chain(Rng& rng) {
    std::vector<std::pair<int, int>> moves;
    int n = rng.in(2, 9);
    int heading = rng.in(0, 359);
    for (int k = 0; k < n; ++k) {
        int length = rng.in(40, 150);
        moves.push_back(detail::on_circle(length, heading * detail::PI / 180));
        heading += rng.in(-55, 55);
    }
    return moves;
}

// Vectors of a closed chain: n points round a centre at jittered radii,
// the last vector back to the start, nearly closed now and then.
inline std::vector<std::pair<int, int>> round_chain(Rng& rng) {
    std::vector<std::pair<int, int>> moves;
    int n = rng.in(5, 10);
    int radius = rng.in(80, 250);
    int start = rng.in(0, 359);
    int turn = rng.chance(50) ? 1 : -1;
    std::vector<std::pair<int, int>> corners;
    for (int k = 0; k < n; ++k) {
        double angle = (start + turn * (360.0 * k / n + rng.in(-8, 8))) * detail::PI / 180;
        corners.push_back(detail::on_circle(radius + rng.in(-radius / 6, radius / 6), angle));
    }
    for (int k = 1; k < n; ++k)
        moves.push_back({corners[k].first - corners[k - 1].first, corners[k].second - corners[k - 1].second});
    int gap_x = rng.chance(20) ? rng.in(-2, 2) : 0;
    int gap_y = rng.chance(20) ? rng.in(-2, 2) : 0;
    moves.push_back({corners[0].first - corners[n - 1].first + gap_x, corners[0].second - corners[n - 1].second + gap_y});
    return moves;
}

inline Rec tack_record(uint8_t code, int strokes, int count) { return param(code, (uint8_t)(2 * strokes), (uint8_t)count); }

inline Pattern seeded_pattern(uint32_t seed, Recipe* recipe) {
    Rng rng{(uint64_t)seed * 0x9E3779B97F4A7C15ULL + 0x2545F4914F6CDD1DULL};
    rng.next();
    Recipe r;
    static const int letters[] = {8, 24, 28, 12, 16, 20};
    static const char modes[] = {'1', 's', 't', 'u'};
    const int pair = (int)(seed % SEEDED_PAIRS);
    const int round = (int)(seed / SEEDED_PAIRS);
    if (pair == 0) {
        r.kind = 4;
    } else {
        r.kind = letters[(pair - 1) / 4];
        r.mode = modes[(pair - 1) % 4];
        if (round % 2 == 1) r.zigzag_kind = (round / 2 + pair) % 4;
    }
    const bool chain = r.kind >= 20;
    const bool arc_like = r.kind == 12 || r.kind == 16;
    r.sewn_link = (r.mode == 's' || r.mode == 't') && rng.chance(50);
    r.closed = chain && rng.chance(50);
    if (r.kind != 4) {
        if (rng.chance(50)) r.start_strokes = rng.in(1, 4);
        if (rng.chance(50)) r.end_strokes = rng.in(1, 4);
        if ((r.kind == 12 || r.closed) && rng.chance(50)) r.overlap_strokes = rng.in(1, 4);
    }
    r.value = rng.chance(30);

    Pattern p;
    if (rng.chance(70)) {
        p.add(random_feed(rng, 300));
        if (rng.chance(30)) p.add(param(0x2A, (uint8_t)rng.in(-100, 100), 0));
    }
    if (r.start_strokes) p.add(tack_record(0x24, r.start_strokes, rng.in(1, 6)));

    const int pitch = r.kind == 4 ? 0 : rng.in(8, 50);
    std::vector<std::pair<int, int>> moves;
    if (r.kind == 4) {
        int dy = rng.in(-100, 100);
        int dx = rng.in(-100, 100);
        moves.push_back({dx, dy});
    } else if (r.kind == 8) {
        int length = rng.in(20, 400);
        moves.push_back(detail::on_circle(length, rng.in(0, 359) * detail::PI / 180));
    } else if (arc_like) {
        int radius = rng.in(3 * pitch + 60, 3 * pitch + 260);
        int a0 = rng.in(0, 359);
        int span = r.kind == 12 ? rng.in(90, 270) : rng.in(60, 300);
        // Now and then the points sit on the axes through a whole-numbered
        // centre, as a circle drawn from its centre does: the turned points
        // then fall next to whole numbers and their truncation hangs on the
        // last bits of the turn.
        if (rng.chance(40)) {
            a0 = 90 * rng.in(0, 3);
            span = 180;
        }
        moves = arc_moves(radius, a0 * detail::PI / 180, span * detail::PI / 180, rng.chance(50) ? 1 : -1);
    } else {
        moves = r.closed ? round_chain(rng) : gentle_chain(rng);
    }

    const uint8_t shape = (uint8_t)(0xC0 | r.kind | (r.zigzag_kind >= 0 ? 0x02 : 0));
    uint8_t attr = 0;
    if (r.mode == 's') attr = 16;
    if (r.mode == 't') attr = 8;
    if (r.mode == 'u') attr = 24;
    if (r.sewn_link) attr |= 0x80;
    const uint8_t speed = rng.chance(30) ? (uint8_t)(0x20 * rng.in(1, 3)) : 0;
    add_points(p, shape, attr, speed, (uint8_t)pitch, moves, chain, rng);

    if (r.mode != '1' || r.zigzag_kind >= 0) {
        int distance = 0, passes = 0, width = 0, zz_pitch = 0;
        if (r.mode != '1') {
            distance = rng.in(3, r.mode == 'u' ? 20 : 12);
            if (rng.chance(30)) distance = -distance;
            if (r.mode != 'u') passes = rng.in(2, 4);
        }
        if (r.zigzag_kind >= 0) {
            width = rng.in(2, 30);
            zz_pitch = rng.in(2, 20);
        }
        p.add(params(distance, passes, r.zigzag_kind >= 0 ? r.zigzag_kind : 0, width, zz_pitch));
    }
    if (r.end_strokes) p.add(tack_record(0x25, r.end_strokes, rng.in(1, 6)));
    if (r.overlap_strokes) p.add(tack_record(0x26, r.overlap_strokes, rng.in(1, 5)));
    if (r.value) p.add(param(0x2A, (uint8_t)rng.in(-100, 100), 0));

    const uint16_t slot = p.element_slot;
    add_codes(p, rng);
    if (rng.chance(40)) {
        p.add(random_feed(rng, 200));
        int length = rng.in(20, 300);
        p.add(point(0xC8, 0, 0, (uint8_t)rng.in(10, 60), length, -length / 2));
    }
    p.element_slot = slot;
    p.add(function(31));
    if (recipe) *recipe = r;
    return p;
}

// ---- patterns for the editing exports -------------------------------------------
//
// One or two element groups in a row, each a seeded pattern or one of
// make_pattern's (every kind in every mode, with tacks, overlaps, values and
// codes), now and then with free stitches, a '*' record, a code or a feed
// between them, and the end record.  The element slot is the first group's.
// Even-pitch polylines come a third as often as the other kinds: their
// pitch search makes them the slowest to regenerate.

inline Pattern editing_pattern(uint32_t seed) {
    Rng rng{(uint64_t)seed * 0xD1B54A32D192ED03ULL + 0x8CB92BA72F3D8DD7ULL};
    rng.next();
    static const int kinds[] = {4, 8, 12, 16, 20, 24, 28};
    static const Mode modes[] = {{false, 0, false}, {true, 0, false},  {false, 8, false}, {false, 16, true},
                                 {false, 24, false}, {true, 8, false}, {true, 16, false}, {false, 8, true}};
    Pattern p;
    uint16_t first_slot = 1;
    const int groups = rng.chance(70) ? 1 : 2;
    for (int g = 0; g < groups; ++g) {
        Pattern part;
        if (rng.chance(50)) {
            uint32_t seed_of_part = (uint32_t)rng.next();
            Recipe recipe;
            part = seeded_pattern(seed_of_part, &recipe);
            if (recipe.kind == 28 && rng.chance(67)) part = seeded_pattern(seed_of_part + 1, nullptr);
        } else {
            int kind = kinds[rng.in(0, 6)];
            if (kind == 28 && rng.chance(67)) kind = 24;
            const Mode mode = modes[rng.in(0, 7)];
            const bool tacks = rng.chance(40);
            part = make_pattern(kind, mode, rng, tacks);
        }
        const uint16_t base = (uint16_t)p.records.size();
        p.records.insert(p.records.end(), part.records.begin(), part.records.end() - 1);
        if (g == 0) first_slot = (uint16_t)(base + part.element_slot);
        const int extra = rng.in(0, 5);
        if (extra == 1) {
            const int n = rng.in(1, 4);
            for (int k = 0; k < n; ++k) add_element(p, 4, Mode{}, rng, false);
        } else if (extra == 2) {
            p.add(param(0x2A, (uint8_t)rng.in(-100, 100), 0));
        } else if (extra == 3) {
            add_codes(p, rng);
        } else if (extra == 4) {
            p.add(random_feed(rng, 150));
        }
    }
    p.element_slot = first_slot;
    p.add(function(31));
    return p;
}

}  // namespace pattern_gen
