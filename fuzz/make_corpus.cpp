// make_corpus.cpp -- writes the seed corpus of the fuzz targets: valid
// patterns of every element kind in every mode, with tacks, overlaps,
// values and machine codes, laid out in the targets' input format
// (harness.h).  The same seed always gives the same files.
//
//   make_corpus SEED OUTDIR    writes OUTDIR/stno2gno/* and OUTDIR/gno2stno/*
//
// Geometry is drawn from a small generator of its own, so the files do not
// depend on the standard library's distributions.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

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

Rec point(uint8_t shape, uint8_t attr, uint8_t flags, uint8_t pitch, int dx, int dy) {
    return {shape, attr, flags, pitch, (uint8_t)dx, (uint8_t)((uint16_t)dx >> 8), (uint8_t)dy,
            (uint8_t)((uint16_t)dy >> 8)};
}
Rec feed(int dx, int dy) { return point(0x88, 0, 0, 0x78, dx, dy); }
Rec function(uint8_t code, uint8_t p1 = 0, uint8_t p2 = 0) { return {1, code, p1, 0, p2, 0, 0, 0}; }
Rec param(uint8_t code, uint8_t b2, uint8_t b3) { return {1, code, b2, b3, 0, 0, 0, 0}; }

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

// The moves of an element of the given kind: for arcs and circles three
// points on one circle, for chains a short walk, closed when asked.
std::vector<std::pair<int, int>> moves_for(int kind, bool closed, Rng& rng) {
    std::vector<std::pair<int, int>> moves;
    if (kind == 4) {
        moves.push_back({rng.in(-120, 120), rng.in(-120, 120)});
    } else if (kind == 8) {
        moves.push_back({rng.in(-400, 400), rng.in(-400, 400)});
        if (moves[0] == std::pair<int, int>{0, 0}) moves[0].first = 50;
    } else if (kind == 12 || kind == 16) {
        double r = rng.in(40, 300);
        double a0 = rng.in(0, 359) * M_PI / 180;
        double span = (kind == 12 ? rng.in(90, 270) : rng.in(60, 300)) * M_PI / 180;
        double dir = rng.chance(50) ? 1 : -1;
        double a1 = a0 + dir * span / 2, a2 = a0 + dir * span;
        int x0 = (int)std::lround(r * std::cos(a0)), y0 = (int)std::lround(r * std::sin(a0));
        int x1 = (int)std::lround(r * std::cos(a1)), y1 = (int)std::lround(r * std::sin(a1));
        int x2 = (int)std::lround(r * std::cos(a2)), y2 = (int)std::lround(r * std::sin(a2));
        moves.push_back({x1 - x0, y1 - y0});
        moves.push_back({x2 - x1, y2 - y1});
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

uint8_t stroke_code(Rng& rng) { return (uint8_t)(2 * rng.in(1, 4)); }

// One element group: optional '$', the point records, then ' ', '%', '&'
// and '*' as the element needs.
void add_element(Pattern& p, int kind, Mode m, Rng& rng, bool tacks) {
    const bool chain = kind >= 20;
    const bool closable = kind == 12 || chain;
    const bool closed = chain && rng.chance(50);
    const bool overlap = tacks && (kind == 12 || closed);
    if (tacks) p.add(param(0x24, stroke_code(rng), (uint8_t)rng.in(1, 6)));

    uint8_t shape = (uint8_t)(0xC0 | kind | (m.zigzag && kind != 4 ? 0x02 : 0));
    uint8_t attr = kind == 4 ? 0 : (uint8_t)(m.attribute | (m.sewn_link ? 0x80 : 0));
    uint8_t flags = rng.chance(30) ? (uint8_t)(0x20 * rng.in(1, 3)) : 0;
    uint8_t pitch = kind == 4 ? 0 : (uint8_t)rng.in(8, 60);
    auto moves = moves_for(kind, closed, rng);
    p.element_slot = p.next_slot();
    for (size_t k = 0; k < moves.size(); ++k) {
        uint8_t marker = 0;
        if (k + 1 < moves.size()) marker = (chain && rng.chance(25)) ? 2 : 1;
        p.add(point(shape, (uint8_t)(attr | marker), flags, pitch, moves[k].first, moves[k].second));
    }

    if (kind != 4 && (m.zigzag || m.attribute)) {
        Rec pr = {1, 0x20, 0, 0, 0, 0, 0, 0};
        if (m.attribute) {
            int d = rng.in(3, 20) * (rng.chance(30) ? -1 : 1);
            pr[2] = (uint8_t)d, pr[3] = (uint8_t)((uint16_t)d >> 8);
            pr[4] = m.attribute == 24 ? 0 : (uint8_t)rng.in(2, 4);
        }
        if (m.zigzag) pr[5] = (uint8_t)rng.in(0, 3), pr[6] = (uint8_t)rng.in(2, 40), pr[7] = (uint8_t)rng.in(2, 30);
        p.add(pr);
    }
    if (tacks) p.add(param(0x25, stroke_code(rng), (uint8_t)rng.in(1, 6)));
    if (overlap && closable) p.add(param(0x26, stroke_code(rng), (uint8_t)rng.in(1, 5)));
    if (rng.chance(30)) p.add(param(0x2A, (uint8_t)rng.in(-100, 100), 0));
}

void add_codes(Pattern& p, Rng& rng) {
    static const uint8_t codes[] = {2, 4, 5, 7, 9, 25, 28, 29};
    int n = rng.in(0, 2);
    for (int k = 0; k < n; ++k) {
        uint8_t c = codes[rng.in(0, 7)];
        p.add(function(c, (uint8_t)rng.in(0, 255), (uint8_t)rng.in(0, 255)));
    }
}

// Header (see harness.h) plus records.  A few words ride along so that
// their restoring is exercised.
std::vector<uint8_t> encode(const Pattern& p, uint16_t arg, Rng& rng, uint8_t repeat = 0) {
    std::vector<std::pair<uint8_t, uint16_t>> words;
    if (rng.chance(50)) words.push_back({7, (uint16_t)rng.in(1, 60)});
    if (rng.chance(40)) words.push_back({13, (uint16_t)rng.in(0, 3)});
    if (rng.chance(30)) words.push_back({(uint8_t)rng.in(2, 38), (uint16_t)rng.next()});
    uint8_t points = rng.chance(20) ? 1 : 0;
    std::vector<uint8_t> out = {(uint8_t)arg, (uint8_t)(arg >> 8), (uint8_t)(rng.chance(30) ? rng.in(1, 255) : 0),
                                (uint8_t)(words.size() | (points << 4)), repeat};
    for (auto [w, v] : words) out.insert(out.end(), {w, (uint8_t)v, (uint8_t)(v >> 8)});
    for (int k = 0; k < points * 4; ++k) out.push_back((uint8_t)rng.next());
    for (const Rec& r : p.records) out.insert(out.end(), r.begin(), r.end());
    return out;
}

void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

// One pattern: a feed, the element, codes, maybe a second element, the
// end record.
Pattern make_pattern(int kind, Mode m, Rng& rng, bool tacks) {
    Pattern p;
    // A value record belongs to the group before it, so it follows the feed.
    if (rng.chance(60)) {
        p.add(feed(rng.in(-300, 300), rng.in(-300, 300)));
        if (rng.chance(40)) p.add(param(0x2A, (uint8_t)rng.in(-100, 100), 0));
    }
    add_element(p, kind, m, rng, tacks);
    uint16_t slot = p.element_slot;
    add_codes(p, rng);
    if (rng.chance(40)) {
        p.add(feed(rng.in(-200, 200), rng.in(-200, 200)));
        add_element(p, 8, Mode{false, 0, false}, rng, false);
    }
    p.element_slot = slot;
    p.add(function(31));
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SEED OUTDIR\n", argv[0]);
        return 2;
    }
    Rng rng{std::strtoull(argv[1], nullptr, 10) * 2654435761ULL + 1};
    std::filesystem::path out(argv[2]);
    const char* targets[2] = {"stno2gno", "gno2stno"};
    for (const char* t : targets) std::filesystem::create_directories(out / t);

    const int kinds[] = {8, 12, 16, 20, 24, 28};
    const Mode modes[] = {{false, 0, false}, {true, 0, false},  {false, 8, false},
                          {false, 16, true}, {false, 24, false}, {true, 8, false}};
    const char* mode_names[] = {"plain", "zigzag", "multi8", "multi16link", "offset24", "zigzag_multi8"};
    int index = 0;
    auto emit = [&](const std::string& name, const Pattern& p, uint8_t repeat = 0) {
        char number[8];
        std::snprintf(number, sizeof number, "%02d_", index++);
        // The stitch query asks for a stitch somewhere early, the range
        // query for the element the file is about.
        write_file(out / "stno2gno" / (number + name), encode(p, (uint16_t)rng.in(0, 40), rng, repeat));
        write_file(out / "gno2stno" / (number + name), encode(p, p.element_slot, rng, repeat));
    };

    for (int kind : kinds)
        for (int m = 0; m < 6; ++m) {
            bool tacks = (kind + m) % 3 == 0;
            emit("kind" + std::to_string(kind) + "_" + mode_names[m] + (tacks ? "_tacks" : ""),
                 make_pattern(kind, modes[m], rng, tacks));
        }

    // Feeds, free stitches and codes only.
    Pattern feeds;
    for (int k = 0; k < 4; ++k) feeds.add(feed(rng.in(-500, 500), rng.in(-500, 500)));
    feeds.element_slot = 2;
    feeds.add(function(31));
    emit("feeds", feeds);

    Pattern free_stitches;
    free_stitches.add(feed(10, 10));
    free_stitches.add(param(0x2A, 12, 0));
    for (int k = 0; k < 5; ++k) add_element(free_stitches, 4, Mode{}, rng, false);
    free_stitches.element_slot = 3;
    add_codes(free_stitches, rng);
    free_stitches.add(function(31));
    emit("free_stitches", free_stitches);

    Pattern codes;
    codes.add(function(2));
    codes.add(function(25, 3, 200));
    codes.add(function(28, 1, 2));
    codes.add(function(29, 9));
    codes.add(function(31));
    codes.element_slot = 2;
    emit("codes", codes);

    // A block laid down many times without an end record: a large pattern
    // from a short input (the zero record after it becomes the end).
    Pattern block;
    block.add(feed(40, -40));
    add_element(block, 24, Mode{}, rng, false);
    add_element(block, 8, Mode{}, rng, false);
    block.element_slot = 2;
    emit("repeated_block", block, 200);

    std::printf("%d patterns per target in %s\n", index, out.c_str());
    return 0;
}
