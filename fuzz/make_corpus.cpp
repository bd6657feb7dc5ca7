// make_corpus.cpp -- writes the seed corpus of the fuzz targets: valid
// patterns of every element kind in every mode, with tacks, overlaps,
// values and machine codes, laid out in the targets' input format
// (harness.h).  The same seed always gives the same files.
//
//   make_corpus SEED OUTDIR    writes OUTDIR/stno2gno/*, OUTDIR/gno2stno/* and OUTDIR/stitch_add/*
//                              (there one file per pattern for pdm1stadd, one for another edit),
//                              and for each family target (creation_edit, section_edit,
//                              transform_edit, check_edit) a few patterns per export
//
// The patterns come from the shared seeded generator (pattern_gen.h), so
// the files do not depend on the standard library's distributions.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/support/edit_exports.h"
#include "../tests/support/pattern_gen.h"

namespace {

using namespace pattern_gen;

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

// The same input with point-list entries 0 and 1 given, entry 1 := (dx, dy):
// the stitch-add target takes the argument as its cursor and entry 1 as the
// new stitch's vector.
std::vector<uint8_t> with_entry(const std::vector<uint8_t>& in, int16_t dx, int16_t dy) {
    std::vector<uint8_t> out(in);
    const size_t points_at = 5 + 3 * (size_t)(in[3] & 0x07);
    const size_t points_bytes = 4 * (size_t)(in[3] >> 4);
    out.erase(out.begin() + (long)points_at, out.begin() + (long)(points_at + points_bytes));
    const uint8_t entries[8] = {0, 0, 0, 0, (uint8_t)dx, (uint8_t)((uint16_t)dx >> 8), (uint8_t)dy,
                                (uint8_t)((uint16_t)dy >> 8)};
    out.insert(out.begin() + (long)points_at, entries, entries + 8);
    out[3] = (uint8_t)((in[3] & 0x0F) | 0x20);
    return out;
}

// The words an edit reads, with word 33 picking the export (stitch_add_fuzz.cpp).
const char* const edit_names[] = {"1stadd", "samadd", "1stdel", "sitdel", "1stmov", "1stkot", "nuistt",
                                  "alllen", "nstlen", "allspd", "nstspd", "cdeadd", "cdedel", "dzdata"};

std::vector<std::pair<uint8_t, uint16_t>> edit_words(int pick, Rng& rng) {
    static const uint16_t codes[] = {2, 5, 6, 20, 25, 28, 29, 8, 30, 31, 0};
    std::vector<std::pair<uint8_t, uint16_t>> w = {{33, (uint16_t)pick}};
    w.push_back({6, (uint16_t)rng.in(1, 6)});
    w.push_back({7, (uint16_t)rng.in(1, 40)});
    w.push_back({8, (uint16_t)(0x20 * rng.in(0, 3))});
    w.push_back({9, codes[rng.in(0, 10)]});
    w.push_back({34, (uint16_t)rng.in(-126, 126)});
    return w;
}

// The input with its words replaced by these (at most 7).
std::vector<uint8_t> with_edit_words(const std::vector<uint8_t>& in,
                                     const std::vector<std::pair<uint8_t, uint16_t>>& words) {
    const size_t words_at = 5, words_bytes = 3 * (size_t)(in[3] & 0x07);
    std::vector<uint8_t> out(in.begin(), in.begin() + (long)words_at);
    for (auto [w, v] : words) out.insert(out.end(), {w, (uint8_t)v, (uint8_t)(v >> 8)});
    out.insert(out.end(), in.begin() + (long)(words_at + words_bytes), in.end());
    out[3] = (uint8_t)((in[3] & 0xF8) | words.size());
    return out;
}

constexpr int PATTERNS_PER_EXPORT = 8;

void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SEED OUTDIR\n", argv[0]);
        return 2;
    }
    Rng rng{std::strtoull(argv[1], nullptr, 10) * 2654435761ULL + 1};
    std::filesystem::path out(argv[2]);
    const char* targets[3] = {"stno2gno", "gno2stno", "stitch_add"};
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
        const std::vector<uint8_t> early = encode(p, (uint16_t)rng.in(0, 40), rng, repeat);
        write_file(out / "stno2gno" / (number + name), early);
        // Its own generator, so the other targets' files stay as they were.
        Rng vectors{(uint64_t)index * 7919 + 17};
        write_file(out / "stitch_add" / (number + name),
                   with_entry(early, (int16_t)vectors.in(-120, 120), (int16_t)vectors.in(-120, 120)));
        write_file(out / "gno2stno" / (number + name), encode(p, p.element_slot, rng, repeat));
        // The same pattern for one of the other stitch edits, in turn; a
        // generator of its own again.
        Rng edits{(uint64_t)index * 104729 + 3};
        const int pick = 1 + (index - 1) % 13;
        write_file(out / "stitch_add" / (number + name + "_" + edit_names[pick]),
                   with_edit_words(with_entry(early, (int16_t)edits.in(-60, 60), (int16_t)edits.in(-60, 60)),
                                   edit_words(pick, edits)));
    };

    for (int kind : kinds)
        for (int m = 0; m < 6; ++m) {
            bool tacks = (kind + m) % 3 == 0;
            emit("kind" + std::to_string(kind) + "_" + mode_names[m] + (tacks ? "_tacks" : ""),
                 make_pattern(kind, modes[m], rng, tacks));
        }

    // Feeds, free stitches and codes only.
    Pattern feeds;
    for (int k = 0; k < 4; ++k) feeds.add(random_feed(rng, 500));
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

    // The family targets: byte 0 the export's place in its family, byte 1
    // the seed of its arguments, then the records of an editing pattern.
    // Their own generator, so the files above stay as they were.
    const struct {
        const char* target;
        edit_exports::Family family;
    } families[] = {{"section_edit", edit_exports::SECTIONS},
                    {"transform_edit", edit_exports::TRANSFORMS},
                    {"check_edit", edit_exports::CHECKS},
                    {"creation_edit", edit_exports::CREATION}};
    Rng family_rng{std::strtoull(argv[1], nullptr, 10) * 40503ULL + 7};
    for (const auto& f : families) {
        std::filesystem::create_directories(out / f.target);
        int place = 0;
        for (const edit_exports::Export& e : edit_exports::exports) {
            if (e.family != f.family) continue;
            for (int k = 0; k < PATTERNS_PER_EXPORT; ++k) {
                const Pattern p = editing_pattern(family_rng.next());
                std::vector<uint8_t> bytes = {(uint8_t)place, (uint8_t)family_rng.in(0, 255), 0, 0, 0};
                for (const Rec& r : p.records) bytes.insert(bytes.end(), r.begin(), r.end());
                char number[8];
                std::snprintf(number, sizeof number, "%02d_", k);
                write_file(out / f.target / (std::string(e.name) + "_" + number + "seeded"), bytes);
            }
            ++place;
        }
    }

    std::printf("%d patterns per target in %s\n", index, out.c_str());
    return 0;
}
