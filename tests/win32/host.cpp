// host.cpp -- a host that drives the library through its exports alone, the
// way the Windows pattern editor does, and prints what came back.
//
// One source, two builds: natively it calls the library directly; as
// win_host.exe it loads vrn32_g2.dll by name and resolves every export by
// the name the DLL exports it under.  Each case starts from fresh buffers at
// their documented sizes, so the dump depends on nothing but the library and
// must be the same, byte for byte, in both builds.
//
// Four parts: single calls (status, outputs, words, every buffer); a
// spread of hand-made patterns covering every element kind in every mode,
// each regenerated and queried, dumped in full; a differential set of
// seeded patterns (pattern_gen.h), queried the same way but dumped as
// hashes, with a tally of how many regenerate; and every editing export
// (edit_exports.h) called on seeded patterns with drawn arguments, each
// call dumped as its status, outputs and a hash of everything it left.
//
// A new export joins with one line in HOST_FUNCTIONS, a new call with one
// row in the case table, a new pattern with one row in the spread.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/edit_exports.h"
#include "support/host_buffers.h"
#include "support/pattern_gen.h"
#include "vrn32_g2.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "dll_exports.h"  // DLL_EXPORT_NAMES, made from the definition file
#endif

// The exports the cases call, each with the name the DLL exports it under.
#define HOST_FUNCTIONS(X)                             \
    X(fnVexa2, "fnVexa2")                             \
    X(pgx_memcpy, "_pgx_memcpy@12")                   \
    X(pgx_stno2gno, "_pgx_stno2gno@24")               \
    X(pgx_gno2stno, "_pgx_gno2stno@32")               \
    X(pdm1stadd, "_pdm1stadd@20")                     \
    X(pdhrotate, "_pdhrotate@20")                     \
    X(pgx_rotate, "_pgx_rotate@20")                   \
    X(pgx_expcnt, "_pgx_expcnt@20")                   \
    X(pgx_exppitch, "_pgx_exppitch@20")               \
    X(pdh_nuicen, "_pdh_nuicen@20")                   \
    X(pgx_sectioncen, "_pgx_sectioncen@28")           \
    X(pdhtainno, "_pdhtainno@20")                     \
    X(pdhtaiari, "_pdhtaiari@20")                     \
    X(pdhoffset, "_pdhoffset@20")                     \
    X(pdh_tajyu, "_pdh_tajyu@20")                     \
    X(pdh_tjyarns, "_pdh_tjyarns@20")                 \
    X(pdhzigzag, "_pdhzigzag@20")                     \
    X(pdhtomeni, "_pdhtomeni@20")                     \
    X(pdhoffnogt, "_pdhoffnogt@20")                   \
    X(pdhtjynogt, "_pdhtjynogt@20")                   \
    X(pdh_zgichi, "_pdh_zgichi@20")                   \
    X(pdh_tmichi, "_pdh_tmichi@20")                   \
    X(pd_ga2ba, "_pd_ga2ba@8")                        \
    X(pd_ba2aa, "_pd_ba2aa@12")                       \
    X(pd_aa_ba2g, "_pd_aa_ba2g@24")                   \
    X(pgx_aa_ba2gg, "_pgx_aa_ba2gg@32")               \
    X(pgx_1ga_2_1g, "pgx_1ga_2_1g")                   \
    X(pd_gg2bb_byte, "_pd_gg2bb_byte@32")             \
    X(pd_bb2gg_byte, "_pd_bb2gg_byte@32")             \
    X(pd_gg2bb_chk, "_pd_gg2bb_chk@16")               \
    X(pd_bb2gg_chk, "_pd_bb2gg_chk@12")               \
    X(pdverchn, "_pdverchn@24")                       \
    X(fGet_Adat, "_fGet_Adat@24")                     \
    X(pgx_split_multiple, "_pgx_split_multiple@20")   \
    X(pdmsamadd, "_pdmsamadd@20")                     \
    X(pdm1stdel, "_pdm1stdel@20")                     \
    X(pdmsitdel, "_pdmsitdel@20")                     \
    X(pdm1stmov, "_pdm1stmov@20")                     \
    X(pdm1stkot, "_pdm1stkot@20")                     \
    X(pdmnuistt, "_pdmnuistt@20")                     \
    X(pdmalllen, "_pdmalllen@20")                     \
    X(pdmnstlen, "_pdmnstlen@20")                     \
    X(pdmallspd, "_pdmallspd@20")                     \
    X(pdmnstspd, "_pdmnstspd@20")                     \
    X(pdmcdeadd, "_pdmcdeadd@20")                     \
    X(pdmcdedel, "_pdmcdedel@20")                     \
    X(pdmdzdata, "_pdmdzdata@20")                     \
    X(pgx_linetypechng, "_pgx_linetypechng@20")       \
    X(pgx_gdate_merge, "_pgx_gdate_merge@24")         \
    X(pgx_codechk, "_pgx_codechk@20")                 \
    X(pgx_returnend_chk, "_pgx_returnend_chk@20")     \
    X(pgx_returnend_make, "_pgx_returnend_make@24")   \
    X(pgx_stno2gno2, "_pgx_stno2gno2@36")             \
    X(pgx_sttend_bun, "_pgx_sttend_bun@28")           \
    X(pgx_dxf_gdate_merge, "_pgx_dxf_gdate_merge@28") \
    X(pbmblmp_p, "_pbmblmp_p@20")                     \
    X(pbmblmzig, "_pbmblmzig@20")                     \
    X(pbmblmarc, "_pbmblmarc@20")                     \
    X(pbmblmspl, "_pbmblmspl@20")                     \
    X(pbmblmbat, "_pbmblmbat@20")                     \
    X(pbmblmfed, "_pbmblmfed@20")                     \
    X(pdh_ksnchk, "_pdh_ksnchk@16")                   \
    X(pdarcrck, "_pdarcrck@20")                       \
    X(pbmblimov, "_pbmblimov@20")                     \
    X(pbmblikot, "_pbmblikot@20")                     \
    X(pgx_1stadd, "_pgx_1stadd@20")                   \
    X(pgx_stdel, "_pgx_stdel@20")                     \
    X(pgx_direcchng, "_pgx_direcchng@20")             \
    X(pgx_kukan_mod, "_pgx_kukan_mod@24")             \
    X(pgx_maetunagi, "_pgx_maetunagi@20")             \
    X(pgx_usrtunagi, "_pgx_usrtunagi@20")

struct Api {
#define X(name, exported) decltype(&::name) name;
    HOST_FUNCTIONS(X)
#undef X
    int32_t* nVexa2;
};

#ifdef _WIN32
static bool bind(Api& api) {
    HMODULE dll = LoadLibraryA("vrn32_g2.dll");
    if (dll == nullptr) {
        std::fprintf(stderr, "cannot load vrn32_g2.dll (error %lu)\n", (unsigned long)GetLastError());
        return false;
    }
    bool ok = true;
    auto resolve = [&](const char* exported) -> void* {
        void* p = reinterpret_cast<void*>(GetProcAddress(dll, exported));
        if (p == nullptr) {
            std::fprintf(stderr, "vrn32_g2.dll does not export %s\n", exported);
            ok = false;
        }
        return p;
    };
    // Everything the definition file promises must resolve, called or not.
    for (const char* exported : {DLL_EXPORT_NAMES}) resolve(exported);
#define X(name, exported) api.name = reinterpret_cast<decltype(api.name)>(resolve(exported));
    HOST_FUNCTIONS(X)
#undef X
    api.nVexa2 = static_cast<int32_t*>(resolve("nVexa2"));
    return ok;
}
#else
static bool bind(Api& api) {
#define X(name, exported) api.name = &::name;
    HOST_FUNCTIONS(X)
#undef X
    api.nVexa2 = &::nVexa2;
    return true;
}
#endif

// ---- patterns ---------------------------------------------------------------

// A byte ramp that never repeats within a record, so a copy shifted by any
// amount shows.
static void fill_ramp(std::vector<uint8_t>& buf, size_t bytes, unsigned seed) {
    for (size_t i = 0; i < bytes && i < buf.size(); ++i) buf[i] = (uint8_t)(seed + 7 * i + (i >> 8));
}

// Machine-code records from slot 1 on, then the end record.
static void code_pattern(HostBuffers& h, std::initializer_list<std::vector<uint8_t>> codes) {
    int slot = 1;
    for (const auto& r : codes) h.set_record(slot++, r);
    h.set_record(slot, end_rec());
}

static void small_code_pattern(HostBuffers& h) {
    code_pattern(h, {func_rec(5), func_rec(25, 3, 7), func_rec(28, 2, 4), func_rec(9)});
}

// A small pattern of every record family the transforms treat apart: a
// leading feed, a zigzag line with its ' ' record, a value, a machine code,
// an arc, a polyline, a seam end and a feed, the end record.
static void transform_pattern(HostBuffers& h) {
    code_pattern(h, {feed_rec(40, -20), point_rec(0xCA, 0, 0, 10, 90, 30), {1, 0x20, 0, 0, 0, 2, 6, 4},
                     {1, 0x2A, 3, 0, 0, 0, 0, 0}, func_rec(25, 3, 7), point_rec(0xD0, 1, 0, 12, 50, 50),
                     point_rec(0xD0, 0, 0, 12, 50, -50), point_rec(0xD8, 1, 0, 15, 60, 0), point_rec(0xD8, 2, 0, 15, 0, 45),
                     point_rec(0xD8, 0, 0, 15, -35, 25), func_rec(SC_SEAM_END), feed_rec(-70, 80),
                     point_rec(0xC8, 0, 0, 9, 33, -17)});
}

// Attribute elements for the split: records from slot 1 on, then the end
// record.
static void split_pattern(HostBuffers& h, std::initializer_list<std::vector<uint8_t>> records) {
    code_pattern(h, records);
}
static std::vector<uint8_t> params_rec(int16_t step, uint8_t passes, uint8_t zz_kind = 0, uint8_t zz_width = 0,
                                       uint8_t zz_pitch = 0) {
    return {1, 0x20, (uint8_t)step, (uint8_t)((uint16_t)step >> 8), passes, zz_kind, zz_width, zz_pitch};
}

// ---- cases ------------------------------------------------------------------

struct Outcome {
    int16_t status;
    std::vector<int32_t> outputs;  // values handed back through pointers
    bool shows_file = false;       // a pattern file after the call:
    bool file_exists = false;      // whether it exists,
    std::vector<uint8_t> file{};   // and its bytes
};

struct Case {
    const char* name;
    Outcome (*run)(const Api&, HostBuffers&);
};

// Elements with settings beside their points: an offset line, a line with
// multiple stitching and zigzag, a tacked polyline, each with its ' ' record.
static void attribute_pattern(HostBuffers& h) {
    code_pattern(h, {point_rec(0xC8, 0x18, 0, 10, 80, 20), {1, 0x20, 12, 0, 0, 0, 0, 0}, feed_rec(0, 40),
                     point_rec(0xCA, 0x88, 0, 10, 70, 0), {1, 0x20, 0xF6, 0xFF, 3, 1, 6, 4}, feed_rec(-20, 30),
                     {1, 0x24, 2, 3, 0, 0, 0, 0}, point_rec(0xD8, 1, 0, 12, 60, 0), point_rec(0xD8, 2, 0, 12, 0, 50),
                     point_rec(0xD8, 0, 0, 12, -40, 20), {1, 0x25, 4, 2, 0, 0, 0, 0}, {1, 0x2A, 6, 0, 0, 0, 0, 0},
                     feed_rec(30, 30), point_rec(0xC8, 0, 0, 9, 45, 0)});
}

using Transform = int16_t(VRN_CALL*)(void*, void*, void*, void*, void*);

static Outcome attribute_call(HostBuffers& h, Transform fn, std::initializer_list<std::pair<int, uint16_t>> words) {
    attribute_pattern(h);
    for (auto [w, v] : words) h.set_word(w, v);
    return {fn(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()), {}};
}

static Outcome transform(HostBuffers& h, Transform fn, std::initializer_list<std::pair<int, uint16_t>> words) {
    transform_pattern(h);
    for (auto [w, v] : words) h.set_word(w, v);
    return {fn(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()), {}};
}

// A feed, a valued line, free stitches, a second valued line, a code, the end.
static void edit_pattern(HostBuffers& h) {
    code_pattern(h, {feed_rec(30, -20), point_rec(0xC8, 0, 0, 10, 50, 0), func_rec(FC_VALUE, 5),
                     point_rec(0xC4, 0, 0x20, 0, 7, 7), point_rec(0xC4, 0, 0, 0, -4, 9),
                     point_rec(0xC8, 0, 0, 12, 0, 48), func_rec(FC_VALUE, (uint8_t)-9), func_rec(5)});
}

using EditExport = int16_t(VRN_CALL*)(void*, void*, void*, void*, void*);

// One editing call on edit_pattern: words as {word, value} pairs, entry 1.
static Outcome edit_call(EditExport fn, HostBuffers& h, std::initializer_list<std::pair<int, uint16_t>> words,
                         int16_t dx = 0, int16_t dy = 0) {
    edit_pattern(h);
    h.set_word(PW_DATA_MODE, 1);
    for (const auto& [w, v] : words) h.set_word(w, v);
    const uint16_t x = (uint16_t)dx, y = (uint16_t)dy;
    h.points[4] = (uint8_t)x, h.points[5] = (uint8_t)(x >> 8), h.points[6] = (uint8_t)y, h.points[7] = (uint8_t)(y >> 8);
    return {fn(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()), {}};
}

// One editing call on the given records: words as {word, value} pairs, entry 1.
static Outcome records_call(EditExport fn, HostBuffers& h, std::initializer_list<std::vector<uint8_t>> records,
                            std::initializer_list<std::pair<int, uint16_t>> words, int16_t dx = 0, int16_t dy = 0) {
    code_pattern(h, records);
    h.set_word(PW_DATA_MODE, 1);
    for (const auto& [w, v] : words) h.set_word(w, v);
    const uint16_t x = (uint16_t)dx, y = (uint16_t)dy;
    h.points[4] = (uint8_t)x, h.points[5] = (uint8_t)(x >> 8), h.points[6] = (uint8_t)y, h.points[7] = (uint8_t)(y >> 8);
    return {fn(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()), {}};
}

// pgx_kukan_mod of stitches first .. past - 1 of edit_pattern by the records
// (record 0 unused).
static Outcome section_replace(const Api& api, HostBuffers& h, uint16_t first, uint16_t past,
                               std::initializer_list<std::vector<uint8_t>> records) {
    edit_pattern(h);
    h.set_word(PW_DATA_MODE, 1);
    h.set_word(PW_RANGE_START, first);
    h.set_word(PW_RANGE_END, past);
    h.set_word(PW_POINT_COUNT, (uint16_t)(records.size() + 1));
    std::vector<uint8_t> host(8);
    for (const auto& r : records) host.insert(host.end(), r.begin(), r.end());
    return {api.pgx_kukan_mod(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                              host.data()),
            {}};
}

static Outcome stno2gno(const Api& api, HostBuffers& h, uint16_t stitch) {
    small_code_pattern(h);
    return {api.pgx_stno2gno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                             h.params.data(), stitch),
            {}};
}

static Outcome gno2stno(const Api& api, HostBuffers& h, uint16_t element) {
    small_code_pattern(h);
    uint16_t first = 0xAAAA, last = 0x5555;
    int16_t r = api.pgx_gno2stno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                 h.params.data(), element, &first, &last);
    return {r, {first, last}};
}

// ---- 4-byte stitch forms ----------------------------------------------------------

static void put_records4(uint8_t* buf, std::initializer_list<std::vector<uint8_t>> records) {
    for (const auto& r : records) {
        std::memcpy(buf, r.data(), 4);
        buf += 4;
    }
}

static uint64_t fnv1a(const uint8_t* data, size_t n, uint64_t hash = 14695981039346656037ull);

// A buffer the host keeps beside its five: its hash, then its first bytes
// four to a value.
static std::vector<int32_t> outputs_of(const std::vector<uint8_t>& buf, size_t shown) {
    uint64_t hash = fnv1a(buf.data(), buf.size());
    std::vector<int32_t> out = {(int32_t)(uint32_t)(hash >> 32), (int32_t)(uint32_t)hash};
    for (size_t i = 0; i + 4 <= shown && i + 4 <= buf.size(); i += 4) {
        uint32_t v = 0;
        for (int b = 3; b >= 0; --b) v = (v << 8) | buf[i + b];
        out.push_back((int32_t)v);
    }
    return out;
}

static Outcome ga2ba(const Api& api, HostBuffers& h, std::initializer_list<HostBuffers::Stitch> table) {
    int i = 0;
    for (const auto& s : table) h.set_stitch(i++, s);
    h.set_word(PW_STITCH_COUNT, (uint16_t)i);
    h.set_word(PW_DATA_MODE, 9);
    return {api.pd_ga2ba(h.stitches.data(), h.params.data()), {}};
}

static Outcome ba2aa(const Api& api, HostBuffers& h, std::initializer_list<std::vector<uint8_t>> b_form) {
    put_records4(h.stitches.data(), b_form);
    h.set_word(PW_STITCH_COUNT, (uint16_t)b_form.size());
    std::vector<uint8_t> destination(48000, 0xEE);
    int16_t r = api.pd_ba2aa(h.stitches.data(), destination.data(), h.params.data());
    return {r, outputs_of(destination, 64)};
}

static Outcome aa_ba2g(const Api& api, HostBuffers& h, int16_t form, std::initializer_list<std::vector<uint8_t>> table) {
    put_records4(h.stitches.data(), table);
    h.set_word(PW_STITCH_COUNT, (uint16_t)table.size());
    return {api.pd_aa_ba2g(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(), form),
            {}};
}

static Outcome aa_ba2gg(const Api& api, HostBuffers& h, int16_t form, std::initializer_list<std::vector<uint8_t>> table) {
    std::vector<uint8_t> stream(64 + ELEMENT_BUFFER_BYTES + 8 * LIM_STITCHES);
    put_records4(stream.data(), table);
    h.set_word(PW_STITCH_COUNT, (uint16_t)table.size());
    uint32_t length = 0xDEAD;
    int16_t r = api.pgx_aa_ba2gg(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                 h.params.data(), stream.data(), form, &length);
    std::vector<int32_t> out = {(int32_t)length};
    for (int32_t v : outputs_of(stream, 160)) out.push_back(v);
    return {r, out};
}

// A spread of codes, sign-magnitude components, feeds and parameters.
#define FOUR_BYTE_TABLE                                                                                          \
    {{3, 0, 0x0A, 0x80 | 30}, {3, 0, 5, 5}, {27, 0, 0, 9}, {0x21, 4, 0x85, 0x7F}, {0x41, 0, 40, 0x80 | 40},      \
     {2, 0, 0, 0}, {20, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 20, 20}, {28, 2, 0xC8, 0}, {29, 1, 0, 0}, {8, 0, 1, 1},  \
     {5, 0, 0, 0}, {3, 0, 0x80 | 60, 0}, {31, 0, 0, 0}}

// ---- byte streams ---------------------------------------------------------------

static const size_t STREAM_BYTES = 64 + ELEMENT_BUFFER_BYTES + 8 * LIM_STITCHES;

// What a stream conversion hands back: its length, the header argument and
// the stream's bytes up to that length, four to a value.
static Outcome stream_outcome(int16_t status, uint32_t length, const std::vector<uint8_t>& header,
                              const std::vector<uint8_t>& stream) {
    Outcome o{status, {(int32_t)length}};
    auto pack = [&](const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; i += 4) {
            uint32_t v = 0;
            for (size_t k = 0; k < 4 && i + k < n; ++k) v |= (uint32_t)p[i + k] << (8 * k);
            o.outputs.push_back((int32_t)v);
        }
    };
    pack(header.data(), 64);
    pack(stream.data(), length < stream.size() ? length : 0);
    return o;
}

// A B stream: header (number 123, carried -2, name, tag), then records.
static std::vector<uint8_t> b_stream(std::initializer_list<std::vector<uint8_t>> records, const char* tag) {
    std::vector<uint8_t> s(STREAM_BYTES, 0);
    s[0] = 123;
    const size_t element_bytes = 8 * (records.size() + 1);
    s[4] = (uint8_t)element_bytes, s[5] = (uint8_t)(element_bytes >> 8);
    s[7] = '@';
    s[16] = 0xFE, s[17] = 0xFF;
    std::memcpy(s.data() + 32, "PATTERN1", 8);
    std::memcpy(s.data() + 60, tag, 4);
    size_t at = 72;
    for (const auto& r : records) {
        std::memcpy(s.data() + at, r.data(), 8);
        at += 8;
    }
    return s;
}

static const std::initializer_list<std::vector<uint8_t>> stream_records = {
    feed_rec(60, -20), point_rec(0xC8, 0, 0x20, 20, 130, 45), func_rec(9), point_rec(0xCA, 1, 0, 20, 60, 0),
    point_rec(0xCA, 0, 0, 20, 0, 60), {1, 0x20, 0, 0, 0, 1, 10, 5}, {1, 0x1C, 3, 5, 0, 0, 0, 0},
    point_rec(0xD4, 1, 0, 20, 80, 10), point_rec(0xD4, 1, 0, 20, 60, 40), point_rec(0xD4, 0, 0, 20, 20, 70),
    func_rec(2), feed_rec(-30, -30), end_rec()};

// B to G, then the G stream back to B.
static Outcome streams_both_ways(const Api& api, HostBuffers& h, const char* tag, bool back) {
    std::vector<uint8_t> stream = b_stream(stream_records, tag), header(64);
    uint32_t length = 0;
    int16_t r = api.pd_bb2gg_byte(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                  h.params.data(), header.data(), stream.data(), &length);
    if (r == 0 && back) {
        HostBuffers fresh;
        h = fresh;
        r = api.pd_gg2bb_byte(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                              header.data(), stream.data(), &length);
    }
    return stream_outcome(r, length, header, stream);
}

// A pattern on which every upgrade step shows, upgraded under a tag.
static Outcome verchn(const Api& api, HostBuffers& h, const char* tag) {
    h.set_elements({point_rec(0xC8, 0, 0, 20, 40, 0), feed_rec(10, 0), func_rec(20), func_rec(2),
                    {0xC6, 0x0A, 0x00, 0x00, 0x05, 0x00, 0x05, 0x00}, end_rec()});
    return {api.pdverchn(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                         (const uint8_t*)tag),
            {}};
}

// ---- the pattern file ----------------------------------------------------------

// A directory of this run's own under the system's temporary directory.
class TempDir {
public:
    TempDir() {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() / ("vrn_host_" + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string file(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A header with every byte set, the head record, then the records.
static std::vector<uint8_t> pattern_file(const std::vector<std::vector<uint8_t>>& records) {
    std::vector<uint8_t> file(64);
    for (size_t i = 0; i < file.size(); ++i) file[i] = (uint8_t)(0x90 + 3 * i);
    std::memcpy(file.data(), "0042", 4);
    std::memcpy(file.data() + 32, "HOSTFILE", 8);
    std::memcpy(file.data() + 60, "T120", 4);
    uint16_t element_bytes = (uint16_t)(8 * (records.size() + 1));
    file[4] = (uint8_t)element_bytes;
    file[5] = (uint8_t)(element_bytes >> 8);
    file.resize(72, 0);
    for (const auto& r : records) file.insert(file.end(), r.begin(), r.end());
    return file;
}

// Feed, arc, machine code, a closed spline missing its start by (2, 1)
// (corrected by the rebuild), a zigzag line, the end.
static std::vector<uint8_t> sample_pattern_file() {
    using pattern_gen::point;
    return pattern_file({pattern_gen::feed(40, -25), point(0xD0, 1, 0, 18, -120, 120), point(0xD0, 0, 0, 18, -120, -120),
                         pattern_gen::function(5), point(0xD4, 1, 0, 15, 90, 0), point(0xD4, 1, 0, 15, 0, 80),
                         point(0xD4, 0, 0, 15, -88, -79), point(0xCA, 0, 0, 20, 70, 30),
                         pattern_gen::params(0, 0, 2, 10, 6), pattern_gen::function(SC_END)});
}

// Lays `bytes` down as a file (unless null), completes it and reads it back.
static Outcome complete_file(const Api& api, HostBuffers& h, const std::vector<uint8_t>* bytes) {
    TempDir dir;
    const std::string path = dir.file("pattern.bin");
    if (bytes) std::ofstream(path, std::ios::binary).write((const char*)bytes->data(), (std::streamsize)bytes->size());
    Outcome o{api.fGet_Adat(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                            path.c_str()),
              {}};
    std::ifstream in(path, std::ios::binary);
    o.shows_file = true;
    o.file_exists = (bool)in;
    o.file.assign(std::istreambuf_iterator<char>(in), {});
    return o;
}

// pdm1stadd on a small pattern: cursor stitch and the vector of entry 1.
static Outcome stitch_add(const Api& api, HostBuffers& h, std::initializer_list<std::vector<uint8_t>> records,
                          uint16_t cursor, int16_t dx, int16_t dy) {
    int slot = 1;
    for (const auto& r : records) h.set_record(slot++, r);
    h.set_word(PW_RANGE_START, cursor);
    h.set_word(PW_POINT_COUNT, 2);
    h.set_word(PW_ZIGZAG_KIND, 3);
    h.points[4] = (uint8_t)dx;
    h.points[5] = (uint8_t)((uint16_t)dx >> 8);
    h.points[6] = (uint8_t)dy;
    h.points[7] = (uint8_t)((uint16_t)dy >> 8);
    return {api.pdm1stadd(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()),
            {}};
}

using Entries = std::initializer_list<std::pair<int16_t, int16_t>>;

// Point-list entries from entry 1 on.
static void set_entries(HostBuffers& h, Entries entries) {
    int i = 1;
    for (auto [x, y] : entries) {
        h.points[4 * i] = (uint8_t)x, h.points[4 * i + 1] = (uint8_t)((uint16_t)x >> 8);
        h.points[4 * i + 2] = (uint8_t)y, h.points[4 * i + 3] = (uint8_t)((uint16_t)y >> 8);
        ++i;
    }
}

// A creation on edit_pattern with the given entries.
static Outcome create_call(EditExport fn, HostBuffers& h, std::initializer_list<std::pair<int, uint16_t>> words,
                           Entries entries) {
    edit_pattern(h);
    h.set_word(PW_DATA_MODE, 1);
    for (const auto& [w, v] : words) h.set_word(w, v);
    set_entries(h, entries);
    return {fn(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()), {}};
}

// A block move of stitches first .. past - 1 by v at pitch 10 on the given records.
static Outcome block_call(EditExport fn, HostBuffers& h, std::initializer_list<std::vector<uint8_t>> records,
                          uint16_t first, uint16_t past, int16_t vx, int16_t vy) {
    if (records.size() != 0) code_pattern(h, records);  // else the pattern laid already
    h.set_word(PW_DATA_MODE, 1);
    h.set_word(PW_RANGE_START, first);
    h.set_word(PW_RANGE_END, past);
    h.set_word(PW_PITCH, 10);
    set_entries(h, {{vx, vy}});
    return {fn(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()), {}};
}

// The closure check on the host's point list: entries 0.., n.
static Outcome closure(const Api& api, HostBuffers& h, int16_t n, Entries entries) {
    int i = 0;
    for (auto [x, y] : entries) {
        h.points[4 * i] = (uint8_t)x, h.points[4 * i + 1] = (uint8_t)((uint16_t)x >> 8);
        h.points[4 * i + 2] = (uint8_t)y, h.points[4 * i + 3] = (uint8_t)((uint16_t)y >> 8);
        ++i;
    }
    uint16_t sx = 0xAAAA, sy = 0x5555;
    const int16_t r = api.pdh_ksnchk(n, h.points.data(), &sx, &sy);
    return {r, {sx, sy}};
}

static const std::vector<uint8_t> line_40 = point_rec(0xC8, 0, 0, 10, 40, 0);
static const std::vector<uint8_t> line_30 = point_rec(0xC8, 0, 0, 10, 30, 0);

static const std::vector<uint8_t> tack_start_2 = {1, 0x24, 2, 3, 0, 0, 0, 0};
static const std::vector<uint8_t> zigzag_params = {1, 0x20, 0, 0, 0, 0, 4, 10};
static const std::vector<uint8_t> value_5 = {1, 0x2A, 5, 0, 0, 0, 0, 0};

static Outcome split(const Api& api, HostBuffers& h) {
    return {api.pgx_split_multiple(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                   h.params.data()),
            {}};
}

// The code check on a stitch table laid raw: {code, value byte, word} per
// record, word 0 their count; the outputs are the first marks.
static Outcome codechk(const Api& api, HostBuffers& h, std::initializer_list<HostBuffers::Stitch> table,
                       uint16_t first, int16_t last) {
    int i = 0;
    for (const HostBuffers::Stitch& s : table) h.set_stitch(i++, s);
    h.set_word(PW_STITCH_COUNT, (uint16_t)i);
    std::vector<uint16_t> marks(LIM_STITCHES, 0x7777);
    int16_t r = api.pgx_codechk(h.stitches.data(), (uint16_t*)h.params.data(), first, last, marks.data());
    Outcome o{r, {}};
    for (int k = 0; k < i + 2; ++k) o.outputs.push_back(marks[k]);
    o.outputs.push_back(marks[LIM_STITCHES - 1]);
    return o;
}

// A feed, a line and, when closed, a code 2 and a feed back to the start.
static void return_pattern(HostBuffers& h, bool closed, uint16_t word2) {
    h.set_elements({feed_rec(30, 20), point_rec(0xC8, 0, 0, 20, 100, 0)});
    if (closed) {
        h.set_record(3, func_rec(2));
        h.set_record(4, feed_rec(-100, 0));  // short of the start by (30, 20)
        h.set_record(5, end_rec());
    } else {
        h.set_record(3, end_rec());
    }
    h.set_word(PW_DROP_END_FEED, word2);
}

static Outcome returnend_chk(const Api& api, HostBuffers& h) {
    return {api.pgx_returnend_chk(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                  h.params.data()),
            {}};
}

static Outcome returnend_make(const Api& api, HostBuffers& h, uint16_t mode) {
    return {api.pgx_returnend_make(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                   h.params.data(), mode),
            {}};
}

// A feed, a line, free stitches and a tacked line: the element of one
// stitch, and the cut of from .. to.
static void numbers_pattern(HostBuffers& h) {
    h.set_elements({feed_rec(30, 20), point_rec(0xC8, 0, 0, 10, 100, 0), point_rec(0xC4, 0, 0, 0, 10, 0),
                    point_rec(0xC4, 0, 0, 0, 0, 10), feed_rec(-50, 0), {1, 0x24, 4, 2, 0, 0, 0, 0},
                    point_rec(0xC8, 0, 0, 10, 50, 0), end_rec()});
}

static Outcome stno2gno2(const Api& api, HostBuffers& h, int16_t stitch) {
    numbers_pattern(h);
    uint16_t element = 0xAAAA, last_record = 0xAAAA, needs_cut = 0xAAAA;
    int16_t r = api.pgx_stno2gno2(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                  h.params.data(), stitch, &element, &last_record, &needs_cut);
    return {r, {element, last_record, needs_cut}};
}

static Outcome sttend_bun(const Api& api, HostBuffers& h, uint16_t from, uint16_t to) {
    numbers_pattern(h);
    h.set_word(PW_RANGE_START, from);
    h.set_word(PW_RANGE_END, to);
    uint16_t first = 0xAAAA, last = 0xAAAA;
    int16_t r = api.pgx_sttend_bun(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                   h.params.data(), &first, &last);
    return {r, {first, last}};
}

// The line-type change of stitches from .. to of lines and feeds.
static Outcome linetypechng(const Api& api, HostBuffers& h, uint16_t from, uint16_t to, uint16_t target) {
    h.set_elements({feed_rec(30, 20), point_rec(0xC8, 0, 0, 10, 100, 0), point_rec(0xC8, 0, 0, 10, 0, 50),
                    feed_rec(50, 0), point_rec(0xC8, 0, 0, 20, 60, 0), end_rec()});
    h.set_word(PW_RANGE_START, from);
    h.set_word(PW_RANGE_END, to);
    h.set_word(PW_NEW_KIND, target);
    h.set_word(PW_PITCH, 20);
    h.set_word(PW_CODE_FLAGS, 0x20);
    return {api.pgx_linetypechng(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                 h.params.data()),
            {}};
}

// The line-type change to even pitch of an arc and the line after it.
static Outcome linetypechng_arc(const Api& api, HostBuffers& h, uint16_t from, uint16_t to) {
    h.set_elements({feed_rec(30, 20), point_rec(0xD0, 1, 0, 10, 60, 60), point_rec(0xD0, 0, 0, 10, 60, -60),
                    point_rec(0xC8, 0, 0, 10, 50, 0), end_rec()});
    h.set_word(PW_RANGE_START, from);
    h.set_word(PW_RANGE_END, to);
    h.set_word(PW_NEW_KIND, 28);
    h.set_word(PW_PITCH, 15);
    return {api.pgx_linetypechng(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                 h.params.data()),
            {}};
}

// Short lines of one head and of another, an arc, a free stitch, feeds;
// `runs` further short lines after them.
static Outcome gdate_merge(const Api& api, HostBuffers& h, int runs, int16_t max_length) {
    h.set_elements({point_rec(0xD0, 1, 0, 10, 14, 14), point_rec(0xD0, 0, 0, 10, 14, -14),
                    point_rec(0xC4, 0, 0, 0, 3, 4), point_rec(0xC8, 0, 0, 10, 10, 0), point_rec(0xC8, 0, 0, 5, 10, 0),
                    feed_rec(30, 0), point_rec(0xC8, 0, 0, 10, 5, 0), point_rec(0xC8, 0, 0, 10, 5, 0),
                    point_rec(0xC8, 0, 0, 10, 50, 0), point_rec(0xC8, 0, 0, 10, 5, 0), feed_rec(3, 0)});
    int slot = 12;
    for (int k = 0; k < runs; ++k) h.set_record(slot++, point_rec(0xC8, 0, 0, 10, 5, 1));
    h.set_record(slot, end_rec());
    return {api.pgx_gdate_merge(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                h.params.data(), max_length),
            {}};
}

static const Case cases[] = {
    {"fnVexa2", [](const Api& api, HostBuffers&) { return Outcome{api.fnVexa2(), {}}; }},
    {"nVexa2 at load", [](const Api& api, HostBuffers&) { return Outcome{0, {*api.nVexa2}}; }},

    {"pgx_memcpy across buffers",
     [](const Api& api, HostBuffers& h) {
         fill_ramp(h.elements, 64, 1);
         return Outcome{api.pgx_memcpy(h.stitches.data() + 6, h.elements.data() + 8, 40), {}};
     }},
    {"pgx_memcpy overlap, destination above",
     [](const Api& api, HostBuffers& h) {
         fill_ramp(h.stitches, 60, 3);
         return Outcome{api.pgx_memcpy(h.stitches.data() + 5, h.stitches.data(), 48), {}};
     }},
    {"pgx_memcpy overlap, destination below",
     [](const Api& api, HostBuffers& h) {
         fill_ramp(h.stitches, 60, 5);
         return Outcome{api.pgx_memcpy(h.stitches.data(), h.stitches.data() + 7, 48), {}};
     }},
    {"pgx_memcpy zero bytes",
     [](const Api& api, HostBuffers& h) {
         fill_ramp(h.points, 16, 9);
         return Outcome{api.pgx_memcpy(h.points.data(), h.points.data() + 8, 0), {}};
     }},
    {"pgx_memcpy whole tag buffer",
     [](const Api& api, HostBuffers& h) {
         fill_ramp(h.stitches, STITCH_BUFFER_BYTES, 11);
         return Outcome{api.pgx_memcpy(h.tags.data(), h.stitches.data() + 1, TAG_BUFFER_BYTES), {}};
     }},

    {"pgx_stno2gno stitch 0", [](const Api& api, HostBuffers& h) { return stno2gno(api, h, 0); }},
    {"pgx_stno2gno stitch 2", [](const Api& api, HostBuffers& h) { return stno2gno(api, h, 2); }},
    {"pgx_stno2gno last stitch", [](const Api& api, HostBuffers& h) { return stno2gno(api, h, 4); }},
    {"pgx_stno2gno beyond the data", [](const Api& api, HostBuffers& h) { return stno2gno(api, h, 900); }},
    {"pgx_stno2gno empty buffers",
     [](const Api& api, HostBuffers& h) {
         return Outcome{api.pgx_stno2gno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                         h.params.data(), 0),
                        {}};
     }},
    {"pgx_gno2stno element 1", [](const Api& api, HostBuffers& h) { return gno2stno(api, h, 1); }},
    {"pgx_gno2stno element 3", [](const Api& api, HostBuffers& h) { return gno2stno(api, h, 3); }},
    {"pgx_gno2stno end record", [](const Api& api, HostBuffers& h) { return gno2stno(api, h, 5); }},
    {"pgx_gno2stno unused slot", [](const Api& api, HostBuffers& h) { return gno2stno(api, h, 40); }},
    {"pgx_gno2stno beyond the slots", [](const Api& api, HostBuffers& h) { return gno2stno(api, h, 60000); }},

    {"pgx_1ga_2_1g every code",
     [](const Api& api, HostBuffers& h) {
         int16_t any = 0;
         for (int c = 0; c < 32; ++c) {
             h.set_stitch(c, {(uint8_t)(c | (c & 3) << 5), (uint8_t)(c + 1), (int16_t)(0x1234 + c), 0x5678});
             any = (int16_t)(any | api.pgx_1ga_2_1g(h.stitches.data() + 6 * c, h.elements.data() + 8 * (c + 1)));
         }
         return Outcome{any, {}};
     }},
    {"pd_ga2ba",
     [](const Api& api, HostBuffers& h) {
         return ga2ba(api, h, {{3, 0, 100, -60}, {27, 0, -5, 127}, {0x21, 7, 12, -12}, {25, 3, 0x1234, 0},
                               {28, 2, 0x0134, 0}, {29, 3, 0, 0}, {9, 0, 5, 5}, {20, 0, 0, 0}, {30, 4, 0, 0}});
     }},
    {"pd_ga2ba move out of range",
     [](const Api& api, HostBuffers& h) {
         return ga2ba(api, h, {{1, 0, 10, 0}, {1, 0, -128, 0}, {31, 0, 0, 0}});
     }},
    {"pd_ga2ba count refused",
     [](const Api& api, HostBuffers& h) {
         h.set_stitch(0, {1, 0, 10, 0});
         h.set_word(PW_STITCH_COUNT, 20001);
         return Outcome{api.pd_ga2ba(h.stitches.data(), h.params.data()), {}};
     }},
    {"pd_ba2aa",
     [](const Api& api, HostBuffers& h) {
         return ba2aa(api, h, {{3, 0, 5, 5}, {1, 0, 1, 2}, {1, 0, 3, 4}, {2, 0, 0, 0}, {0x1B, 0, 0x85, 20},
                               {1, 0, 5, 6}, {20, 0, 0, 0}, {8, 0, 0, 0}, {30, 0, 0, 0}, {31, 0, 0, 0}});
     }},
    {"pd_ba2aa moved record too long",
     [](const Api& api, HostBuffers& h) {
         return ba2aa(api, h, {{8, 0, 0, 0}, {3, 0, 100, 100}, {31, 0, 0, 0}});
     }},
    {"pd_aa_ba2g a form", [](const Api& api, HostBuffers& h) { return aa_ba2g(api, h, 0, FOUR_BYTE_TABLE); }},
    {"pd_aa_ba2g b form", [](const Api& api, HostBuffers& h) { return aa_ba2g(api, h, 16, FOUR_BYTE_TABLE); }},
    {"pd_aa_ba2g no end record",
     [](const Api& api, HostBuffers& h) { return aa_ba2g(api, h, 0, {{1, 0, 0x85, 2}, {0x3F, 0, 0, 0}}); }},
    {"pgx_aa_ba2gg a form", [](const Api& api, HostBuffers& h) { return aa_ba2gg(api, h, 0, FOUR_BYTE_TABLE); }},
    {"pgx_aa_ba2gg b form", [](const Api& api, HostBuffers& h) { return aa_ba2gg(api, h, 16, FOUR_BYTE_TABLE); }},
    {"pgx_aa_ba2gg count refused",
     [](const Api& api, HostBuffers& h) {
         h.set_word(PW_STITCH_COUNT, 8000);
         std::vector<uint8_t> stream(64);
         uint32_t length = 0xDEAD;
         int16_t r = api.pgx_aa_ba2gg(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                      h.params.data(), stream.data(), 0, &length);
         return Outcome{r, {(int32_t)length}};
     }},

    {"pd_bb2gg_byte", [](const Api& api, HostBuffers& h) { return streams_both_ways(api, h, "G000", false); }},
    {"pd_bb2gg_byte, upgraded by E017",
     [](const Api& api, HostBuffers& h) { return streams_both_ways(api, h, "E017", false); }},
    {"pd_gg2bb_byte of that stream",
     [](const Api& api, HostBuffers& h) { return streams_both_ways(api, h, "G000", true); }},
    {"pd_gg2bb_byte refused: zigzag kind 3",
     [](const Api& api, HostBuffers& h) {
         std::vector<uint8_t> stream = b_stream({point_rec(0xCA, 0, 0, 20, 60, 0), {1, 0x20, 0, 0, 0, 3, 10, 5},
                                                 end_rec()},
                                                "G000"),
                              header(64);
         stream[5] = 0;  // a G header's element bytes, big-endian: 4 records
         stream[4] = 0;
         stream[5] = 32;
         uint32_t length = 7;
         int16_t r = api.pd_gg2bb_byte(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                       h.params.data(), header.data(), stream.data(), &length);
         return stream_outcome(r, length, header, stream);
     }},

    {"pgx_dxf_gdate_merge on the G stream of that pattern",
     [](const Api& api, HostBuffers& h) {
         std::vector<uint8_t> stream = b_stream(stream_records, "G000"), header(64);
         uint32_t length = 0;
         api.pd_bb2gg_byte(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                           header.data(), stream.data(), &length);
         HostBuffers fresh;
         h = fresh;
         int16_t r = api.pgx_dxf_gdate_merge(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                             h.params.data(), stream.data(), 80);
         return stream_outcome(r, length, header, stream);
     }},

    {"pd_gg2bb_chk, a record of each finding",
     [](const Api& api, HostBuffers& h) {
         h.set_elements({point_rec(0xC8, 0, 0, 150, 40, 0), point_rec(0xDC, 0, 0, 20, 5, 5), func_rec(25, 1, 2),
                         func_rec(28, 1, 3), func_rec(29, 4), point_rec(0xCA, 0, 0, 20, 40, 0),
                         {1, 0x20, 0, 0, 0, 3, 101, 4}, {1, 0x25, 2, 10}, {1, 0x2A, 5}, func_rec(9), func_rec(5),
                         end_rec()});
         h.set_word(PW_ELEMENT_COUNT, 13);
         std::vector<int16_t> flags(5000);
         int16_t r = api.pd_gg2bb_chk(h.elements.data(), h.params.data(), flags.data(), 0);
         return Outcome{r, std::vector<int32_t>(flags.begin(), flags.begin() + 14)};
     }},
    {"pd_gg2bb_chk, autofix after a short-stitched call",
     [](const Api& api, HostBuffers& h) {
         h.set_elements({point_rec(0xC4, 0, 0, 0, 100, 0), end_rec()});
         api.pgx_stno2gno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                          0);
         h.set_elements({{0xC4, 0x00, 0x00, 0xC8, 0x96, 0x00, 0x96, 0x00}, point_rec(0xC8, 0, 0, 150, 40, 0),
                         end_rec()});
         h.set_word(PW_ELEMENT_COUNT, 4);
         std::vector<int16_t> flags(5000);
         int16_t r = api.pd_gg2bb_chk(h.elements.data(), h.params.data(), flags.data(), 1);
         return Outcome{r, std::vector<int32_t>(flags.begin(), flags.begin() + 4)};
     }},
    {"pd_bb2gg_chk, a record of each finding",
     [](const Api& api, HostBuffers& h) {
         h.set_elements({func_rec(28, 2, 1), func_rec(28, 3, 1), point_rec(0xCA, 0, 0, 20, 40, 0),
                         {1, 0x20, 0, 0, 0, 0, 1, 5}, func_rec(14), {1, 0x20, 0, 0, 0, 0, 0, 5}, end_rec()});
         h.set_word(PW_ELEMENT_COUNT, 30000);
         std::vector<uint16_t> flags(5000);
         int16_t r = api.pd_bb2gg_chk(h.elements.data(), h.params.data(), flags.data());
         return Outcome{r, std::vector<int32_t>(flags.begin(), flags.begin() + 8)};
     }},

    {"pdverchn E017, every step", [](const Api& api, HostBuffers& h) { return verchn(api, h, "E017"); }},
    {"pdverchn T103, later steps", [](const Api& api, HostBuffers& h) { return verchn(api, h, "T103"); }},
    {"pdverchn G000, current", [](const Api& api, HostBuffers& h) { return verchn(api, h, "G000"); }},
    {"pdverchn E017, too many seam ends",
     [](const Api& api, HostBuffers& h) {
         int slot = 1;
         for (int k = 0; k < 2000; ++k) {
             h.set_record(slot++, point_rec(0xC8, 0, 0, 20, 40, 0));
             h.set_record(slot++, feed_rec(10, 0));
         }
         h.set_record(slot, end_rec());
         const uint8_t tag[4] = {'E', '0', '1', '7'};
         return Outcome{api.pdverchn(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                     h.params.data(), tag),
                        {}};
     }},

    {"fGet_Adat completes a pattern file",
     [](const Api& api, HostBuffers& h) {
         const std::vector<uint8_t> file = sample_pattern_file();
         return complete_file(api, h, &file);
     }},
    {"fGet_Adat file shorter than its records",
     [](const Api& api, HostBuffers& h) {
         std::vector<uint8_t> file = sample_pattern_file();
         file.resize(file.size() - 5);
         return complete_file(api, h, &file);
     }},
    {"fGet_Adat missing file", [](const Api& api, HostBuffers& h) { return complete_file(api, h, nullptr); }},

    {"pdm1stadd line cut",
     [](const Api& api, HostBuffers& h) {
         return stitch_add(api, h, {point_rec(0xC8, 0, 0, 10, 100, 0), end_rec()}, 3, 0, 7);
     }},
    {"pdm1stadd zigzag pair with value",
     [](const Api& api, HostBuffers& h) {
         return stitch_add(api, h, {point_rec(0xCA, 0, 0, 10, 60, 0), zigzag_params, value_5, end_rec()}, 3, 4, 7);
     }},
    {"pdm1stadd odd start tack after a line",
     [](const Api& api, HostBuffers& h) {
         return stitch_add(api, h,
                           {point_rec(0xC8, 0, 0, 10, 20, 0), tack_start_2, point_rec(0xC8, 0, 0, 10, 50, 0), end_rec()},
                           5, 0, 7);
     }},
    {"pdm1stadd feed cursor in a closed pattern",
     [](const Api& api, HostBuffers& h) {
         return stitch_add(api, h, {point_rec(0xC8, 0, 0, 10, 50, 0), func_rec(2), feed_rec(-50, 0), end_rec()}, 6,
                           150, 0);
     }},
    {"pdm1stadd too long for the encoder",
     [](const Api& api, HostBuffers& h) {
         return stitch_add(api, h, {point_rec(0xC8, 0, 0, 10, 100, 0), end_rec()}, 3, 200, 1);
     }},
    {"pdm1stadd cursor beyond the data",
     [](const Api& api, HostBuffers& h) {
         return stitch_add(api, h, {point_rec(0xC8, 0, 0, 10, 100, 0), end_rec()}, 10, 0, 7);
     }},
    {"pdhrotate 33.3 degrees about (25, -40)",
     [](const Api& api, HostBuffers& h) {
         return transform(h, api.pdhrotate, {{PW_ANGLE, 333}, {PW_SIDE, 0}, {PW_CENTRE_X, 25}, {PW_CENTRE_Y, 0xFFD8}});
     }},
    {"pdhrotate 90 degrees the other way",
     [](const Api& api, HostBuffers& h) { return transform(h, api.pdhrotate, {{PW_ANGLE, 900}, {PW_SIDE, 1}}); }},
    {"pdhrotate angle 0",
     [](const Api& api, HostBuffers& h) { return transform(h, api.pdhrotate, {{PW_ANGLE, 0}}); }},
    {"pgx_rotate 123.4 degrees about (-60, 15)",
     [](const Api& api, HostBuffers& h) {
         return transform(h, api.pgx_rotate, {{PW_ANGLE, 1234}, {PW_CENTRE_X, 0xFFC4}, {PW_CENTRE_Y, 15}});
     }},
    {"pgx_expcnt 1.5 x 0.7 about (10, 10)",
     [](const Api& api, HostBuffers& h) {
         return transform(h, api.pgx_expcnt,
                          {{PW_SCALE_X, 1500}, {PW_SCALE_Y, 700}, {PW_CENTRE_X, 10}, {PW_CENTRE_Y, 10}});
     }},
    {"pgx_exppitch 2.5 x 2.5",
     [](const Api& api, HostBuffers& h) {
         return transform(h, api.pgx_exppitch, {{PW_SCALE_X, 2500}, {PW_SCALE_Y, 2500}});
     }},
    {"pgx_exppitch scale 99",
     [](const Api& api, HostBuffers& h) {
         return transform(h, api.pgx_exppitch, {{PW_SCALE_X, 99}, {PW_SCALE_Y, 1000}});
     }},
    {"pdh_nuicen", [](const Api& api, HostBuffers& h) { return transform(h, api.pdh_nuicen, {}); }},
    {"pgx_sectioncen 3..20",
     [](const Api& api, HostBuffers& h) {
         transform_pattern(h);
         return Outcome{api.pgx_sectioncen(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                           h.params.data(), 3, 20),
                        {}};
     }},
    {"pdhtainno mode 11",
     [](const Api& api, HostBuffers& h) { return transform(h, api.pdhtainno, {{PW_OP_KIND, 11}}); }},
    {"pdhtainno mode 15",
     [](const Api& api, HostBuffers& h) { return transform(h, api.pdhtainno, {{PW_OP_KIND, 15}}); }},
    {"pdhtainno mode 9", [](const Api& api, HostBuffers& h) { return transform(h, api.pdhtainno, {{PW_OP_KIND, 9}}); }},
    {"pdhtaiari word 10",
     [](const Api& api, HostBuffers& h) { return transform(h, api.pdhtaiari, {{PW_OP_KIND, 10}}); }},
    // A zigzag line without a ' ' record of its own sews with the pitch and
    // kind the walk carries; the table stops at a code 30, so the exit
    // rebuilds after appending the end record.
    {"pgx_expcnt zigzag line without its own record, code 30 last",
     [](const Api& api, HostBuffers& h) {
         code_pattern(h, {point_rec(0xCA, 0, 0, 20, 0, 100), point_rec(0xCA, 0, 0, 20, 100, 0),
                          {1, 0x20, 0, 0, 0, 2, 4, 30}, func_rec(30)});
         h.set_word(PW_SCALE_X, 1500);
         h.set_word(PW_SCALE_Y, 1500);
         return Outcome{api.pgx_expcnt(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                       h.params.data()),
                        {}};
     }},

    {"pdhoffset distance 25 side 2",
     [](const Api& api, HostBuffers& h) {
         return attribute_call(h, api.pdhoffset, {{PW_ATTR_ELEMENT, 2}, {PW_DISTANCE, 25}, {PW_SIDE, 2}});
     }},
    {"pdhoffset word 17 on a point",
     [](const Api& api, HostBuffers& h) {
         return attribute_call(h, api.pdhoffset, {{PW_ATTR_ELEMENT, 1}, {PW_DISTANCE, 25}});
     }},
    {"pdh_tajyu kind 16 count 4",
     [](const Api& api, HostBuffers& h) {
         return attribute_call(h, api.pdh_tajyu, {{PW_ATTR_ELEMENT, 5}, {PW_OP_KIND, 16}, {PW_TACK_MODE_END, 0x80},
                                                  {PW_MULTI_COUNT, 4}, {PW_DISTANCE, 8}, {PW_SIDE, 1}});
     }},
    {"pdh_tjyarns offset onto the polyline",
     [](const Api& api, HostBuffers& h) {
         return attribute_call(h, api.pdh_tjyarns,
                               {{PW_CURSOR, 30}, {PW_OP_KIND, 24}, {PW_MULTI_COUNT, 2}, {PW_DISTANCE, 6}});
     }},
    {"pdh_tjyarns remove the multiple stitching",
     [](const Api& api, HostBuffers& h) { return attribute_call(h, api.pdh_tjyarns, {{PW_CURSOR, 14}, {PW_OP_KIND, 0}}); }},
    {"pdhzigzag onto the offset line",
     [](const Api& api, HostBuffers& h) {
         return attribute_call(h, api.pdhzigzag,
                               {{PW_CURSOR, 3}, {PW_OP_KIND, 2}, {PW_ZIGZAG_KIND, 2}, {PW_ZIGZAG_WIDTH, 9}, {PW_PITCH, 7}});
     }},
    {"pdh_tjyarns cursor with bit 15 set",
     [](const Api& api, HostBuffers& h) {
         return attribute_call(h, api.pdh_tjyarns, {{PW_CURSOR, 0xFFFF}, {PW_OP_KIND, 8}, {PW_MULTI_COUNT, 2}});
     }},
    {"pdhtomeni cursor with bit 15 set",
     [](const Api& api, HostBuffers& h) { return attribute_call(h, api.pdhtomeni, {{PW_CURSOR, 0x8000}, {PW_OP_KIND, 2}}); }},
    {"pdhtomeni overlap off, tacks 3 and 5",
     [](const Api& api, HostBuffers& h) {
         return attribute_call(h, api.pdhtomeni, {{PW_CURSOR, 30}, {PW_OP_KIND, 2}, {PW_TACK_COUNT_START, 3},
                                                  {PW_TACK_COUNT_END, 5}, {PW_TACK_MODE_START, 4}, {PW_TACK_MODE_END, 2}});
     }},
    {"pdhoffnogt from 0", [](const Api& api, HostBuffers& h) { return attribute_call(h, api.pdhoffnogt, {}); }},
    {"pdhtjynogt from 0", [](const Api& api, HostBuffers& h) { return attribute_call(h, api.pdhtjynogt, {}); }},
    {"pdh_zgichi on the zigzag line",
     [](const Api& api, HostBuffers& h) { return attribute_call(h, api.pdh_zgichi, {{PW_CURSOR, 14}}); }},
    {"pdh_tmichi on the polyline",
     [](const Api& api, HostBuffers& h) { return attribute_call(h, api.pdh_tmichi, {{PW_CURSOR, 30}}); }},
    {"pgx_split_multiple line, three passes",
     [](const Api& api, HostBuffers& h) {
         split_pattern(h, {point_rec(0xC8, 0x08, 0, 25, 100, 0), params_rec(10, 3)});
         return split(api, h);
     }},
    {"pgx_split_multiple sewn back and forth arc with zigzag",
     [](const Api& api, HostBuffers& h) {
         split_pattern(h, {feed_rec(20, 20), point_rec(0xD2, 0x90 | 1, 0, 10, 40, 40),
                           point_rec(0xD2, 0x90, 0, 10, 40, -40), params_rec(-8, 3, 0, 6, 4)});
         return split(api, h);
     }},
    {"pgx_split_multiple offset polylines after a feed",
     [](const Api& api, HostBuffers& h) {
         split_pattern(h, {feed_rec(50, 0), point_rec(0xDC, 0x18 | 2, 0, 12, 60, 0),
                           point_rec(0xDC, 0x18, 0, 12, 0, 60), params_rec(9, 0), feed_rec(0, 50),
                           point_rec(0xD8, 0x18 | 1, 0, 12, 60, 0), point_rec(0xD8, 0x18, 0, 12, 0, 60),
                           params_rec(-9, 0)});
         return split(api, h);
     }},
    {"pgx_split_multiple fails on a free stitch with passes",
     [](const Api& api, HostBuffers& h) {
         split_pattern(h, {point_rec(0xC8, 0x08, 0, 25, 100, 0), params_rec(10, 2), point_rec(0xC4, 0x08, 0, 0, 20, 5),
                           params_rec(10, 2)});
         return split(api, h);
     }},
    {"pgx_linetypechng lines", [](const Api& api, HostBuffers& h) { return linetypechng(api, h, 4, 12, 8); }},
    {"pgx_linetypechng feeds across a feed",
     [](const Api& api, HostBuffers& h) { return linetypechng(api, h, 14, 18, 0); }},
    {"pgx_linetypechng spline", [](const Api& api, HostBuffers& h) { return linetypechng(api, h, 4, 12, 20); }},
    {"pgx_linetypechng polyline", [](const Api& api, HostBuffers& h) { return linetypechng(api, h, 2, 19, 24); }},
    {"pgx_linetypechng even polyline",
     [](const Api& api, HostBuffers& h) { return linetypechng(api, h, 4, 12, 28); }},
    {"pgx_linetypechng arc to even pitch",
     [](const Api& api, HostBuffers& h) { return linetypechng_arc(api, h, 1, 17); }},
    {"pgx_linetypechng arc middle to even pitch",
     [](const Api& api, HostBuffers& h) { return linetypechng_arc(api, h, 4, 9); }},
    {"pgx_linetypechng range order", [](const Api& api, HostBuffers& h) { return linetypechng(api, h, 9, 4, 8); }},
    {"pgx_gdate_merge runs of one head",
     [](const Api& api, HostBuffers& h) { return gdate_merge(api, h, 0, 20); }},
    {"pgx_gdate_merge a run above 300 records",
     [](const Api& api, HostBuffers& h) { return gdate_merge(api, h, 301, 20); }},
    {"pgx_codechk every rule",
     [](const Api& api, HostBuffers& h) {
         return codechk(api, h,
                        {{1, 0, 0, 0}, {20, 0, 0, 0}, {20, 0, 0, 0}, {2, 0, 0, 0}, {6, 0, 0, 0}, {3, 0, 0, 0},
                         {6, 0, 0, 0}, {25, 2, 1, 0}, {12, 0, 0, 0}, {25, 3, 0, 0}, {25, 2, 1, 0}, {25, 2, 0, 0},
                         {25, 2, 0, 0}, {7, 0, 0, 0}, {31, 0, 0, 0}},
                        0, 14);
     }},
    {"pgx_codechk part of the range",
     [](const Api& api, HostBuffers& h) {
         return codechk(api, h, {{20, 0, 0, 0}, {20, 0, 0, 0}, {20, 0, 0, 0}, {31, 0, 0, 0}}, 2, 30000);
     }},
    {"pgx_codechk above the table",
     [](const Api& api, HostBuffers& h) { return codechk(api, h, {{20, 0, 0, 0}, {20, 0, 0, 0}}, 20000, 30000); }},

    {"pgx_returnend_chk open",
     [](const Api& api, HostBuffers& h) {
         return_pattern(h, false, 0);
         return returnend_chk(api, h);
     }},
    {"pgx_returnend_make open, mode 0",
     [](const Api& api, HostBuffers& h) {
         return_pattern(h, false, 0);
         return returnend_make(api, h, 0);
     }},
    {"pgx_returnend_make short of the start, mode 0",
     [](const Api& api, HostBuffers& h) {
         return_pattern(h, true, 0);
         return returnend_make(api, h, 0);
     }},
    {"pgx_returnend_make short of the start, mode 0, word 2 = 1",
     [](const Api& api, HostBuffers& h) {
         return_pattern(h, true, 1);
         Outcome o = returnend_make(api, h, 0);
         o.outputs.push_back(returnend_chk(api, h).status);
         return o;
     }},
    {"pgx_returnend_make open, mode 1",
     [](const Api& api, HostBuffers& h) {
         return_pattern(h, false, 0);
         return returnend_make(api, h, 1);
     }},

    {"pgx_stno2gno2 middle of a line", [](const Api& api, HostBuffers& h) { return stno2gno2(api, h, 5); }},
    {"pgx_stno2gno2 free stitch", [](const Api& api, HostBuffers& h) { return stno2gno2(api, h, 12); }},
    {"pgx_stno2gno2 inside a start tack", [](const Api& api, HostBuffers& h) { return stno2gno2(api, h, 15); }},
    {"pgx_stno2gno2 beyond the data", [](const Api& api, HostBuffers& h) { return stno2gno2(api, h, 400); }},
    {"pgx_sttend_bun inside a line", [](const Api& api, HostBuffers& h) { return sttend_bun(api, h, 4, 7); }},
    {"pgx_sttend_bun one cut", [](const Api& api, HostBuffers& h) { return sttend_bun(api, h, 1, 1); }},
    {"pgx_sttend_bun into the tacked line", [](const Api& api, HostBuffers& h) { return sttend_bun(api, h, 8, 20); }},
    {"pgx_sttend_bun range order", [](const Api& api, HostBuffers& h) { return sttend_bun(api, h, 9, 3); }},

    {"pdmsamadd line stitch", [](const Api& a, HostBuffers& h) { return edit_call(a.pdmsamadd, h, {{14, 3}}); }},
    {"pdmsamadd valued first stitch", [](const Api& a, HostBuffers& h) { return edit_call(a.pdmsamadd, h, {{14, 1}}); }},
    {"pdm1stdel two stitches", [](const Api& a, HostBuffers& h) { return edit_call(a.pdm1stdel, h, {{14, 4}, {6, 2}}); }},
    {"pdm1stdel across a value", [](const Api& a, HostBuffers& h) { return edit_call(a.pdm1stdel, h, {{14, 1}, {6, 8}}); }},
    {"pdm1stdel count too big", [](const Api& a, HostBuffers& h) { return edit_call(a.pdm1stdel, h, {{14, 4}, {6, 900}}); }},
    {"pdmsitdel", [](const Api& a, HostBuffers& h) { return edit_call(a.pdmsitdel, h, {{14, 5}}); }},
    {"pdm1stmov", [](const Api& a, HostBuffers& h) { return edit_call(a.pdm1stmov, h, {{14, 4}}, 3, -2); }},
    {"pdm1stmov too long", [](const Api& a, HostBuffers& h) { return edit_call(a.pdm1stmov, h, {{14, 4}}, 300, 0); }},
    {"pdm1stkot", [](const Api& a, HostBuffers& h) { return edit_call(a.pdm1stkot, h, {{14, 7}}, 2, 2); }},
    {"pdmnuistt", [](const Api& a, HostBuffers& h) { return edit_call(a.pdmnuistt, h, {}, -6, 4); }},
    {"pdmalllen", [](const Api& a, HostBuffers& h) { return edit_call(a.pdmalllen, h, {{14, 8}, {7, 6}}); }},
    {"pdmalllen pitch 0", [](const Api& a, HostBuffers& h) { return edit_call(a.pdmalllen, h, {{14, 8}, {7, 0}}); }},
    {"pdmnstlen", [](const Api& a, HostBuffers& h) { return edit_call(a.pdmnstlen, h, {{14, 2}, {6, 3}, {7, 8}}); }},
    {"pdmallspd", [](const Api& a, HostBuffers& h) { return edit_call(a.pdmallspd, h, {{14, 3}, {8, 0x40}}); }},
    {"pdmnstspd", [](const Api& a, HostBuffers& h) { return edit_call(a.pdmnstspd, h, {{14, 2}, {6, 9}, {8, 0x20}}); }},
    {"pdmnstspd bad bits", [](const Api& a, HostBuffers& h) { return edit_call(a.pdmnstspd, h, {{14, 2}, {6, 9}, {8, 0x02}}); }},
    {"pdmcdeadd code 25", [](const Api& a, HostBuffers& h) {
         return edit_call(a.pdmcdeadd, h, {{14, 3}, {9, 25}, {10, 0x0103}, {11, 0x0204}}); }},
    {"pdmcdeadd code 0x40", [](const Api& a, HostBuffers& h) { return edit_call(a.pdmcdeadd, h, {{14, 3}, {9, 0x40}}); }},
    {"pdmcdedel", [](const Api& a, HostBuffers& h) { return edit_call(a.pdmcdedel, h, {{14, 15}}); }},
    {"pdmcdedel on a stitch", [](const Api& a, HostBuffers& h) { return edit_call(a.pdmcdedel, h, {{14, 3}}); }},
    {"pdmdzdata replace", [](const Api& a, HostBuffers& h) { return edit_call(a.pdmdzdata, h, {{14, 1}, {34, 20}}); }},
    {"pdmdzdata insert", [](const Api& a, HostBuffers& h) { return edit_call(a.pdmdzdata, h, {{14, 7}, {34, (uint16_t)-3}}); }},
    {"pdmdzdata delete", [](const Api& a, HostBuffers& h) { return edit_call(a.pdmdzdata, h, {{14, 1}, {34, 0}}); }},
    {"pdmdzdata out of range", [](const Api& a, HostBuffers& h) { return edit_call(a.pdmdzdata, h, {{14, 1}, {34, 127}}); }},

    // The cut of each curved kind (arcs fitted through halves, splines
    // resampled at thirds: floating point on both sides).
    {"pdm1stadd arc cut at its 7th stitch",
     [](const Api& api, HostBuffers& h) {
         return stitch_add(api, h, {point_rec(0xD0, 1, 0, 10, 50, 50), point_rec(0xD0, 0, 0, 10, 50, -100), end_rec()},
                           6, 0, 30);
     }},
    {"pdm1stadd circle with an overlap",
     [](const Api& api, HostBuffers& h) {
         return stitch_add(api, h,
                           {point_rec(0xCC, 1, 0, 15, 50, 50), point_rec(0xCC, 0, 0, 15, 50, -50),
                            {1, 0x26, 2, 3, 0, 0, 0, 0}, end_rec()},
                           10, 0, 30);
     }},
    {"pdm1stadd zigzag arc pair",
     [](const Api& api, HostBuffers& h) {
         return stitch_add(api, h,
                           {point_rec(0xD2, 1, 0, 10, 50, 50), point_rec(0xD2, 0, 0, 10, 50, -100), zigzag_params,
                            value_5, end_rec()},
                           7, 0, 30);
     }},
    {"pdm1stadd zigzag polyline pair after a vertex",
     [](const Api& api, HostBuffers& h) {
         return stitch_add(api, h,
                           {point_rec(0xDA, 1, 0, 10, 100, 0), point_rec(0xDA, 1, 0, 10, 0, 100),
                            point_rec(0xDA, 0, 0, 10, -50, 0), zigzag_params, value_5, end_rec()},
                           11, 0, 30);
     }},
    {"pdm1stadd even-pitch polyline at a vertex",
     [](const Api& api, HostBuffers& h) {
         return stitch_add(api, h,
                           {point_rec(0xDC, 1, 0, 10, 50, 0), point_rec(0xDC, 1, 0, 10, 0, 50),
                            point_rec(0xDC, 0, 0, 10, -100, 0), value_5, end_rec()},
                           5, 0, 30);
     }},
    {"pdm1stadd zigzag even-pitch polyline pair",
     [](const Api& api, HostBuffers& h) {
         return stitch_add(api, h,
                           {point_rec(0xDE, 1, 0, 10, 50, 0), point_rec(0xDE, 1, 0, 10, 0, 50),
                            point_rec(0xDE, 0, 0, 10, -100, 0), zigzag_params, value_5, end_rec()},
                           5, 0, 30);
     }},
    {"pdm1stadd spline inner segment",
     [](const Api& api, HostBuffers& h) {
         return stitch_add(api, h,
                           {point_rec(0xD4, 1, 0, 10, 50, 0), point_rec(0xD4, 1, 0, 10, 50, 50),
                            point_rec(0xD4, 0, 0, 10, 50, 0), end_rec()},
                           8, 0, 30);
     }},
    {"pdm1stadd spline at a segment start",
     [](const Api& api, HostBuffers& h) {
         return stitch_add(api, h,
                           {point_rec(0xD6, 1, 0, 10, 50, 0), point_rec(0xD6, 2, 0, 10, 50, 50),
                            point_rec(0xD6, 0, 0, 10, 50, 0), zigzag_params, value_5, end_rec()},
                           12, 0, 30);
     }},
    {"pdm1stadd spline short residue folded",
     [](const Api& api, HostBuffers& h) {
         return stitch_add(api, h, {point_rec(0xD4, 1, 0, 11, 25, 0), point_rec(0xD4, 0, 0, 11, 25, 0), end_rec()}, 3,
                           0, 30);
     }},

    {"pbmblmp_p", [](const Api& a, HostBuffers& h) { return edit_call(a.pbmblmp_p, h, {{14, 2}, {15, 8}, {7, 20}}); }},
    {"pbmblmp_p to the data end",
     [](const Api& a, HostBuffers& h) { return edit_call(a.pbmblmp_p, h, {{14, 2}, {15, 14}, {7, 20}}); }},
    {"pbmblmzig", [](const Api& a, HostBuffers& h) {
         return edit_call(a.pbmblmzig, h, {{14, 1}, {15, 8}, {7, 20}, {12, 6}, {13, 1}}); }},
    {"pbmblmzig below range first", [](const Api& a, HostBuffers& h) {
         return edit_call(a.pbmblmzig, h, {{14, 1}, {15, 8}, {7, 1}, {12, 191}}); }},
    {"pbmblmarc", [](const Api& a, HostBuffers& h) {
         return create_call(a.pbmblmarc, h, {{14, 1}, {15, 8}, {7, 10}}, {{30, 20}}); }},
    {"pbmblmarc collinear", [](const Api& a, HostBuffers& h) {
         return create_call(a.pbmblmarc, h, {{14, 1}, {15, 6}, {7, 10}}, {{30, 0}}); }},
    {"pbmblmspl", [](const Api& a, HostBuffers& h) {
         return create_call(a.pbmblmspl, h, {{14, 1}, {15, 8}, {7, 10}, {5, 2}}, {{20, 10}, {20, -10}}); }},
    {"pbmblmspl 301 vectors", [](const Api& a, HostBuffers& h) {
         return create_call(a.pbmblmspl, h, {{14, 1}, {15, 8}, {7, 10}, {5, 301}}, {{20, 10}}); }},
    {"pbmblmbat", [](const Api& a, HostBuffers& h) {
         return create_call(a.pbmblmbat, h, {{14, 1}, {15, 8}, {7, 10}, {5, 2}}, {{20, 10}, {20, -10}}); }},
    {"pbmblmbat no vectors", [](const Api& a, HostBuffers& h) {
         return create_call(a.pbmblmbat, h, {{14, 2}, {15, 12}, {7, 15}, {5, 0}}, {}); }},
    {"pbmblmfed after sewing", [](const Api& a, HostBuffers& h) {
         return create_call(a.pbmblmfed, h, {{14, 6}, {15, 8}, {5, 1}}, {{0, 30}}); }},
    {"pbmblmfed to the data end", [](const Api& a, HostBuffers& h) {
         return create_call(a.pbmblmfed, h, {{14, 8}, {15, 14}, {5, 0}}, {}); }},
    {"pdh_ksnchk closes", [](const Api& a, HostBuffers& h) {
         return closure(a, h, 4, {{0, 0}, {100, 0}, {0, 100}, {-98, -99}}); }},
    {"pdh_ksnchk open", [](const Api& a, HostBuffers& h) { return closure(a, h, 3, {{0, 0}, {100, 0}, {-95, 0}}); }},
    {"pdh_ksnchk two entries", [](const Api& a, HostBuffers& h) { return closure(a, h, 2, {{1, 0}, {0, 0}}); }},
    {"pdh_ksnchk beyond the list", [](const Api& a, HostBuffers& h) { return closure(a, h, 302, {{1, 1}}); }},
    {"pdarcrck", [](const Api& a, HostBuffers&) { return Outcome{a.pdarcrck(100, 0, 0, 100, 50), {}}; }},
    {"pdarcrck radius too small", [](const Api& a, HostBuffers&) { return Outcome{a.pdarcrck(100, 0, 0, 100, 80), {}}; }},
    {"pdarcrck collinear", [](const Api& a, HostBuffers&) { return Outcome{a.pdarcrck(100, 0, 200, 0, 0), {}}; }},
    {"pbmblimov free stitches", [](const Api& a, HostBuffers& h) {
         edit_pattern(h);
         return block_call(a.pbmblimov, h, {}, 6, 8, 5, -3); }},
    {"pbmblikot free stitches", [](const Api& a, HostBuffers& h) {
         edit_pattern(h);
         return block_call(a.pbmblikot, h, {}, 6, 8, 5, -3); }},
    {"pbmblimov seam end and code 25", [](const Api& a, HostBuffers& h) {
         return block_call(a.pbmblimov, h, {line_40, line_30, func_rec(2), func_rec(25, 3, 7), feed_rec(0, 50), line_30},
                           4, 7, 0, 10); }},
    {"pbmblikot seam end and code 25", [](const Api& a, HostBuffers& h) {
         return block_call(a.pbmblikot, h, {line_40, line_30, func_rec(2), func_rec(25, 3, 7), feed_rec(0, 50), line_30},
                           4, 7, 0, 10); }},
    {"pbmblimov after a trim", [](const Api& a, HostBuffers& h) {
         return block_call(a.pbmblimov, h, {line_40, func_rec(2), feed_rec(0, 50), line_40}, 5, 8, 3, 4); }},
    {"pbmblikot at the data start", [](const Api& a, HostBuffers& h) {
         return block_call(a.pbmblikot, h, {line_40, line_30, line_40}, 0, 4, 5, 5); }},
    {"pbmblimov block ending on a code", [](const Api& a, HostBuffers& h) {
         return block_call(a.pbmblimov, h, {line_40, func_rec(5), line_30}, 2, 5, 5, 0); }},
    {"pbmblimov zero end of a polyline", [](const Api& a, HostBuffers& h) {
         return block_call(a.pbmblimov, h,
                           {point_rec(0xD8, 1, 0, 10, 30, 0), point_rec(0xD8, 0, 0, 10, 0, 30),
                            point_rec(0xD8, 1, 0, 10, 30, 0), point_rec(0xD8, 0, 0, 10, 0, 30), line_30},
                           6, 12, 0, -30); }},
    {"pbmblikot inside a polyline", [](const Api& a, HostBuffers& h) {
         return block_call(a.pbmblikot, h,
                           {point_rec(0xD8, 1, 0, 10, 100, 0), point_rec(0xD8, 1, 0, 10, 0, 100),
                            point_rec(0xD8, 0, 0, 10, -50, 0), line_40},
                           5, 15, 0, 10); }},
    {"pbmblmfed after a code 20", [](const Api& a, HostBuffers& h) {
         code_pattern(h, {line_40, func_rec(20), point_rec(0xC4, 0, 0, 0, 7, 7), point_rec(0xC4, 0, 0, 0, -4, 9),
                          line_40});
         h.set_word(PW_DATA_MODE, 1);
         h.set_word(PW_RANGE_START, 5);
         h.set_word(PW_RANGE_END, 7);
         return Outcome{a.pbmblmfed(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                    h.params.data()), {}}; }},
    {"pbmblmp_p after a code 20 and a seam end", [](const Api& a, HostBuffers& h) {
         code_pattern(h, {line_40, func_rec(20), func_rec(2), point_rec(0xC4, 0, 0, 0, 7, 7), func_rec(FC_VALUE, 4),
                          point_rec(0xC4, 0, 0, 0, -4, 9), line_40, func_rec(FC_VALUE, 3)});
         h.set_word(PW_DATA_MODE, 1);
         h.set_word(PW_RANGE_START, 6);
         h.set_word(PW_RANGE_END, 8);
         h.set_word(PW_PITCH, 10);
         return Outcome{a.pbmblmp_p(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                    h.params.data()), {}}; }},

    // Section operations and connections.
    {"pgx_1stadd at the cursor, the feed compensates",
     [](const Api& a, HostBuffers& h) { return edit_call(a.pgx_1stadd, h, {{14, 3}, {36, 1}, {38, 1}, {37, 0x20}}, 3, 4); }},
    {"pgx_1stadd in front, the list start compensates",
     [](const Api& a, HostBuffers& h) { return edit_call(a.pgx_1stadd, h, {{14, 3}, {35, 1}, {38, 1}}, 3, 4); }},
    {"pgx_1stadd feed on a feed cursor",
     [](const Api& a, HostBuffers& h) { return edit_call(a.pgx_1stadd, h, {{14, 0}, {36, 1}, {38, 3}}, -5, 2); }},
    {"pgx_1stadd word 38 = 2", [](const Api& a, HostBuffers& h) { return edit_call(a.pgx_1stadd, h, {{14, 3}, {38, 2}}, 3, 4); }},
    {"pgx_stdel absorbed by the next feed",
     [](const Api& a, HostBuffers& h) {
         return records_call(a.pgx_stdel, h, {point_rec(0xC8, 0, 0, 10, 50, 0), point_rec(0xC8, 0, 0, 10, 0, 30),
                                              feed_rec(0, -30), feed_rec(20, 20), point_rec(0xC8, 0, 0, 10, 0, 40)},
                             {{14, 5}, {6, 3}, {36, 1}});
     }},
    {"pgx_stdel across values", [](const Api& a, HostBuffers& h) { return edit_call(a.pgx_stdel, h, {{14, 2}, {6, 8}, {36, 1}}); }},
    {"pgx_stdel the end stitch", [](const Api& a, HostBuffers& h) { return edit_call(a.pgx_stdel, h, {{14, 13}, {6, 1}}); }},
    {"pgx_direcchng of feeds and codes",
     [](const Api& a, HostBuffers& h) {
         return records_call(a.pgx_direcchng, h,
                             {point_rec(0xC8, 0, 0, 10, 20, 0), func_rec(5), feed_rec(0, 30), func_rec(20),
                              point_rec(0xC8, 0, 0x20, 20, 0, 20), func_rec(2), feed_rec(10, 0), func_rec(7),
                              point_rec(0xC8, 0, 0, 10, 10, 0)},
                             {{14, 2}, {15, 11}});
     }},
    {"pgx_direcchng of valued lines", [](const Api& a, HostBuffers& h) { return edit_call(a.pgx_direcchng, h, {{14, 1}, {15, 12}}); }},
    {"pgx_kukan_mod by free stitches", [](const Api& a, HostBuffers& h) {
         return section_replace(a, h, 1, 6, {point_rec(0xC4, 0, 0, 0, 25, 5), point_rec(0xC4, 0, 0, 0, 25, -5)}); }},
    {"pgx_kukan_mod by another sum", [](const Api& a, HostBuffers& h) {
         return section_replace(a, h, 1, 6, {point_rec(0xC4, 0, 0, 0, 25, 5), func_rec(FC_VALUE, 9)}); }},
    {"pgx_kukan_mod word 5 = 0", [](const Api& a, HostBuffers& h) {
         edit_pattern(h);
         h.set_word(PW_RANGE_START, 1), h.set_word(PW_RANGE_END, 6);
         return Outcome{a.pgx_kukan_mod(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                        h.params.data(), nullptr), {}}; }},
    {"pgx_maetunagi merged, pitch 200", [](const Api& a, HostBuffers& h) { return edit_call(a.pgx_maetunagi, h, {{14, 6}, {10, 2}}, 5, 5); }},
    {"pgx_maetunagi new sewing record", [](const Api& a, HostBuffers& h) {
         return edit_call(a.pgx_maetunagi, h, {{14, 8}, {9, 1}, {7, 12}, {8, 0x20}}, 5, -5); }},
    {"pgx_maetunagi after a circle", [](const Api& a, HostBuffers& h) {
         return records_call(a.pgx_maetunagi, h, {point_rec(0xCC, 1, 0, 15, 50, 50), point_rec(0xCC, 0, 0, 15, 50, -50),
                                                  point_rec(0xC8, 0, 0, 10, 0, 30)}, {{14, 21}, {10, 1}}, 5, 5); }},
    {"pgx_maetunagi group and value out", [](const Api& a, HostBuffers& h) {
         return records_call(a.pgx_maetunagi, h, {point_rec(0xC8, 0, 0, 10, 30, 0), func_rec(FC_VALUE, 4),
                                                  point_rec(0xC8, 0, 0, 10, 0, 30), func_rec(FC_VALUE, (uint8_t)-3)},
                             {{14, 3}, {10, 1}}, -30, 0); }},
    {"pgx_usrtunagi merged", [](const Api& a, HostBuffers& h) { return edit_call(a.pgx_usrtunagi, h, {{15, 8}, {10, 1}}, 4, 4); }},
    {"pgx_usrtunagi feed at the data end", [](const Api& a, HostBuffers& h) { return edit_call(a.pgx_usrtunagi, h, {{15, 14}, {9, 2}}, 4, 4); }},
    {"pgx_usrtunagi zero vector", [](const Api& a, HostBuffers& h) { return edit_call(a.pgx_usrtunagi, h, {{15, 3}}); }},

    // Last: no call above may have touched the variable.
    {"nVexa2 after the calls", [](const Api& api, HostBuffers&) { return Outcome{0, {*api.nVexa2}}; }},
};

// ---- dump -------------------------------------------------------------------

static uint64_t fnv1a(const uint8_t* data, size_t n, uint64_t hash) {
    for (size_t i = 0; i < n; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
    return hash;
}
static uint64_t fnv1a(const std::vector<uint8_t>& buf, uint64_t hash = 14695981039346656037ull) {
    return fnv1a(buf.data(), buf.size(), hash);
}

// Everything a call can change: words and the four other buffers.
static uint64_t state_hash(const HostBuffers& h) {
    uint64_t hash = fnv1a(h.params);
    for (const std::vector<uint8_t>* buf : {&h.stitches, &h.tags, &h.elements, &h.points}) hash = fnv1a(*buf, hash);
    return hash;
}

static void dump_words(const HostBuffers& h) {
    std::printf("words");
    for (int w = 0; w < PW_WORDS; ++w) std::printf(" %04x", (unsigned)h.word(w));
    std::printf("\n");
}

// Records up to the last one that is not all zero (at most `shown`), then a
// hash of the whole buffer so that a stray write anywhere shows too.
static void dump_buffer(const char* label, const std::vector<uint8_t>& buf, size_t record, size_t shown) {
    size_t records = buf.size() / record, used = 0;
    for (size_t r = 0; r < records; ++r)
        for (size_t b = 0; b < record; ++b)
            if (buf[r * record + b] != 0) used = r + 1;
    std::printf("%s: %zu used, hash %016llx\n", label, used, (unsigned long long)fnv1a(buf));
    for (size_t r = 0; r < used && r < shown; ++r) {
        std::printf("  %5zu:", r);
        for (size_t b = 0; b < record; ++b) std::printf(" %02x", buf[r * record + b]);
        std::printf("\n");
    }
    if (used > shown) std::printf("  ... %zu more\n", used - shown);
}

static void dump_buffers(const HostBuffers& h, size_t shown) {
    dump_words(h);
    dump_buffer("stitches", h.stitches, 6, shown);
    dump_buffer("tags", h.tags, 2, shown);
    dump_buffer("elements", h.elements, 8, shown);
    dump_buffer("points", h.points, 4, shown);
}

static void dump(const Case& c, const Outcome& o, const HostBuffers& h) {
    std::printf("case %s\n", c.name);
    std::printf("status %04x\n", (unsigned)(uint16_t)o.status);
    if (!o.outputs.empty()) {
        std::printf("outputs");
        for (int32_t v : o.outputs) std::printf(" %08x", (unsigned)(uint32_t)v);
        std::printf("\n");
    }
    if (o.shows_file && o.file_exists) {
        std::printf("file: %zu bytes, hash %016llx\n", o.file.size(), (unsigned long long)fnv1a(o.file));
        for (size_t at = 0; at < o.file.size(); at += 16) {
            std::printf("  %6zu:", at);
            for (size_t b = at; b < at + 16 && b < o.file.size(); ++b) std::printf(" %02x", o.file[b]);
            std::printf("\n");
        }
    } else if (o.shows_file) {
        std::printf("file: absent\n");
    }
    dump_buffers(h, 40);
}

// ---- patterns through the queries ----------------------------------------------

using pattern_gen::Pattern;
using pattern_gen::Rec;

// What one pattern gave: the entry's status (0 when it regenerated) and the
// stitch and element counts it left in words 0 and 1.
struct PatternRun {
    int16_t entry;
    uint16_t stitches, elements;
};

// Loads the pattern into fresh buffers, asks for the stitch range of its
// element, then maps a handful of stitches (first, second, middle, last,
// beyond word 0) to elements and a handful of elements to stitch ranges.
// `full`: the buffers after the first call in hex; otherwise their hashes.
// Every further call prints its result and a hash of everything it left.
static PatternRun run_pattern(const Api& api, const Pattern& p, bool full) {
    HostBuffers h;
    h.set_elements(p.records);
    uint64_t input = 14695981039346656037ull;
    for (const Rec& r : p.records) input = fnv1a(r, input);
    std::printf("records %zu hash %016llx element %u\n", p.records.size(), (unsigned long long)input,
                (unsigned)p.element_slot);

    auto range = [&](uint16_t element) {
        uint16_t first = 0xAAAA, last = 0x5555;
        int16_t r = api.pgx_gno2stno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                     h.params.data(), element, &first, &last);
        std::printf("gno2stno %u: %04x %04x %04x", (unsigned)element, (unsigned)(uint16_t)r, (unsigned)first,
                    (unsigned)last);
        return r;
    };
    const int16_t r = range(p.element_slot);
    std::printf("\n");
    PatternRun run{(int16_t)(r > 0 ? r : 0), h.word(PW_STITCH_COUNT), h.word(PW_ELEMENT_COUNT)};
    if (full) {
        dump_buffers(h, (size_t)-1);
    } else {
        dump_words(h);
        std::printf("hashes %016llx %016llx %016llx %016llx\n", (unsigned long long)fnv1a(h.stitches),
                    (unsigned long long)fnv1a(h.tags), (unsigned long long)fnv1a(h.elements),
                    (unsigned long long)fnv1a(h.points));
    }

    const unsigned n = run.stitches, m = run.elements;
    for (unsigned stitch : {0u, 1u, n / 2, n - 1, n, n + 7}) {
        int16_t owner = api.pgx_stno2gno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                         h.params.data(), (uint16_t)stitch);
        std::printf("stno2gno %u: %04x state %016llx\n", (unsigned)(uint16_t)stitch, (unsigned)(uint16_t)owner,
                    (unsigned long long)state_hash(h));
    }
    for (unsigned element : {1u, m / 2, m - 1, m, m + 3}) {
        range((uint16_t)element);
        std::printf(" state %016llx\n", (unsigned long long)state_hash(h));
    }
    // Last, since it rewrites the records: the split of the pattern's passes.
    const int16_t split = api.pgx_split_multiple(h.stitches.data(), h.tags.data(), h.elements.data(),
                                                 h.points.data(), h.params.data());
    std::printf("split %04x state %016llx\n", (unsigned)(uint16_t)split, (unsigned long long)state_hash(h));
    return run;
}

// ---- the spread ------------------------------------------------------------------

// Pass parameters: multiple stitching 's' and 't' and offsets 'u'.
static Rec passes_rec(int distance, int passes) { return pattern_gen::params(distance, passes, 0, 0, 0); }
static Rec zigzag_rec(int kind, int width, int pitch) { return pattern_gen::params(0, 0, kind, width, pitch); }

static const uint8_t A_SAME = 8, A_BACK = 16, A_OFFSET = 24, A_LINK = 0x80;

// The point records of one element: markers 1 up to the last (marker 0),
// 2 at index `corner`.
using Moves = std::vector<std::pair<int, int>>;

static std::vector<Rec> element(int kind, uint8_t attr, int pitch, bool zigzag, const Moves& moves, int corner = -1,
                                uint8_t speed = 0) {
    std::vector<Rec> out;
    const uint8_t shape = (uint8_t)(0xC0 | kind | (zigzag ? 0x02 : 0));
    int k = 0, last = (int)moves.size() - 1;
    for (auto [dx, dy] : moves) {
        uint8_t marker = k == last ? 0 : (k == corner ? 2 : 1);
        out.push_back(pattern_gen::point(shape, (uint8_t)(attr | marker), speed, (uint8_t)pitch, dx, dy));
        ++k;
    }
    return out;
}

// Shapes the spread reuses.
static const Moves LINE = {{130, 45}};
static const Moves OPEN_CHAIN = {{60, 0}, {40, 50}, {-30, 60}, {-70, 20}};
static const Moves CURVE = {{80, 10}, {60, 40}, {20, 70}, {-30, 60}};
static const Moves PENTAGON = {{100, 0}, {50, 90}, {-90, 60}, {-80, -70}, {20, -80}};
static const Moves CIRCLE = {{-100, 100}, {-100, -100}};
static const Moves ARC = {{-120, 120}, {-120, -120}};

// A pattern: records before the element's group, the group, records after
// it, then the end record.  The element is the group's first point record.
static Pattern build(std::initializer_list<std::vector<Rec>> before, std::initializer_list<std::vector<Rec>> group,
                     std::initializer_list<std::vector<Rec>> after = {}) {
    Pattern p;
    for (const auto& part : before) p.records.insert(p.records.end(), part.begin(), part.end());
    for (const auto& part : group)
        for (const Rec& r : part) {
            if (p.element_slot == 0 && (r[0] & 0x80)) p.element_slot = p.next_slot();
            p.add(r);
        }
    for (const auto& part : after) p.records.insert(p.records.end(), part.begin(), part.end());
    p.add(pattern_gen::function(SC_END));
    return p;
}

// A pattern whose group is one element of the given shape in one mode.
static Pattern in_mode(int kind, char mode, const Moves& shape, int pitch = 20) {
    uint8_t attr = mode == 's' ? A_BACK : mode == 't' ? A_SAME : mode == 'u' ? A_OFFSET : 0;
    std::vector<Rec> params;
    if (mode == 's' || mode == 't') params.push_back(passes_rec(8, 3));
    if (mode == 'u') params.push_back(passes_rec(10, 0));
    return build({{pattern_gen::feed(30, 20)}}, {element(kind, attr, pitch, false, shape), params});
}

static Rec start_tack(int strokes, int count) { return pattern_gen::tack_record(0x24, strokes, count); }
static Rec end_tack(int strokes, int count) { return pattern_gen::tack_record(0x25, strokes, count); }
static Rec overlap(int strokes, int count) { return pattern_gen::tack_record(0x26, strokes, count); }
static Rec value(int v) { return pattern_gen::param(0x2A, (uint8_t)v, 0); }
static std::vector<Rec> recs(std::initializer_list<Rec> list) { return list; }

struct Spread {
    const char* name;
    Pattern (*make)();
};

#define ROW(name, ...) {name, []() { return __VA_ARGS__; }}
static const Spread spread[] = {
    // The generator rows: feeds, the free stitch, then six letters in the
    // four modes.
    ROW("feeds: long, turning, short", build({}, {recs({pattern_gen::feed(300, 0)})},
                                             {recs({pattern_gen::feed(0, 250), pattern_gen::feed(2, 1),
                                                    pattern_gen::feed(-180, -90)}),
                                              element(8, 0, 20, false, LINE)})),
    ROW("a free stitches with a value", build({recs({pattern_gen::feed(10, 10), value(12)})},
                                              {element(4, 0, 0, false, {{40, -30}})},
                                              {element(4, 0, 0, false, {{-60, 80}}),
                                               element(4, 0, 0, false, {{120, 160}})})),
    ROW("b single", in_mode(8, '1', LINE)),
    ROW("f single", in_mode(24, '1', OPEN_CHAIN)),
    ROW("g single", in_mode(28, '1', OPEN_CHAIN)),
    ROW("d single", in_mode(12, '1', CIRCLE)),
    ROW("c single", in_mode(16, '1', ARC)),
    ROW("e single", in_mode(20, '1', CURVE)),
    ROW("b back and forth", in_mode(8, 's', LINE)),
    ROW("f back and forth", in_mode(24, 's', OPEN_CHAIN)),
    ROW("g back and forth", in_mode(28, 's', OPEN_CHAIN)),
    ROW("d back and forth", in_mode(12, 's', CIRCLE)),
    ROW("c back and forth", in_mode(16, 's', ARC)),
    ROW("e back and forth", in_mode(20, 's', CURVE)),
    ROW("b same direction", in_mode(8, 't', LINE)),
    ROW("f same direction", in_mode(24, 't', OPEN_CHAIN)),
    ROW("g same direction", in_mode(28, 't', OPEN_CHAIN)),
    ROW("d same direction", in_mode(12, 't', CIRCLE)),
    ROW("c same direction", in_mode(16, 't', ARC)),
    ROW("e same direction", in_mode(20, 't', CURVE)),
    ROW("b offset", in_mode(8, 'u', LINE)),
    ROW("f offset", in_mode(24, 'u', OPEN_CHAIN)),
    ROW("g offset", in_mode(28, 'u', OPEN_CHAIN)),
    ROW("d offset", in_mode(12, 'u', CIRCLE)),
    ROW("c offset", in_mode(16, 'u', ARC)),
    ROW("e offset", in_mode(20, 'u', CURVE)),

    // A circle whose turn is 2 pi / 39: the points after each turn fall
    // next to whole numbers, so the last bit of the turn's sine and cosine
    // decides every truncation.
    ROW("d 39 turns", build({}, {element(12, 0, 20, false, {{122, 122}, {122, -122}})})),
    ROW("c 39 turns, zigzag", build({}, {element(16, 0, 20, true, {{122, 122}, {122, -122}}),
                                         recs({zigzag_rec(0, 10, 20)})})),

    // Zigzag kinds 0-3, then zigzag on curves and with passes.
    ROW("b zigzag kind 0", build({}, {element(8, 0, 20, true, LINE), recs({zigzag_rec(0, 12, 6)})})),
    ROW("b zigzag kind 1", build({}, {element(8, 0, 20, true, LINE), recs({zigzag_rec(1, 12, 6)})})),
    ROW("b zigzag kind 2", build({}, {element(8, 0, 20, true, LINE), recs({zigzag_rec(2, 12, 6)})})),
    ROW("b zigzag kind 3", build({}, {element(8, 0, 20, true, LINE), recs({zigzag_rec(3, 12, 6)})})),
    ROW("f zigzag kind 2", build({}, {element(24, 0, 20, true, OPEN_CHAIN), recs({zigzag_rec(2, 10, 5)})})),
    ROW("g zigzag kind 1", build({}, {element(28, 0, 20, true, OPEN_CHAIN), recs({zigzag_rec(1, 8, 7)})})),
    ROW("e zigzag kind 3", build({}, {element(20, 0, 20, true, CURVE), recs({zigzag_rec(3, 14, 6)})})),
    ROW("d zigzag kind 0", build({}, {element(12, 0, 20, true, CIRCLE), recs({zigzag_rec(0, 10, 8)})})),
    ROW("c zigzag kind 2", build({}, {element(16, 0, 20, true, ARC), recs({zigzag_rec(2, 16, 9)})})),
    ROW("b zigzag back and forth",
        build({}, {element(8, A_BACK, 20, true, LINE), recs({pattern_gen::params(9, 2, 2, 10, 6)})})),
    ROW("c zigzag same direction",
        build({}, {element(16, A_SAME, 20, true, ARC), recs({pattern_gen::params(-7, 3, 1, 8, 6)})})),
    ROW("f zigzag offset",
        build({}, {element(24, A_OFFSET, 20, true, OPEN_CHAIN), recs({pattern_gen::params(12, 0, 0, 10, 6)})})),

    // Passes joined by sewing, and the other side.
    ROW("b back and forth, sewn link",
        build({}, {element(8, A_BACK | A_LINK, 20, false, LINE), recs({passes_rec(8, 4)})})),
    ROW("e same direction, sewn link",
        build({}, {element(20, A_SAME | A_LINK, 20, false, CURVE), recs({passes_rec(-6, 3)})})),
    ROW("d offset inside", build({}, {element(12, A_OFFSET, 20, false, CIRCLE), recs({passes_rec(-15, 0)})})),

    // Tacks of one to four strokes.
    ROW("b tacks 1 and 4 strokes", build({}, {recs({start_tack(1, 3)}), element(8, 0, 20, false, LINE),
                                                recs({end_tack(4, 3)})})),
    ROW("b tacks 2 and 3 strokes", build({}, {recs({start_tack(2, 2)}), element(8, 0, 20, false, LINE),
                                                recs({end_tack(3, 4)})})),
    ROW("b tacks 3 and 2 strokes, zigzag",
        build({}, {recs({start_tack(3, 2)}), element(8, 0, 20, true, LINE), recs({zigzag_rec(2, 10, 5), end_tack(2, 2)})})),
    ROW("f tacks 4 and 1 strokes", build({}, {recs({start_tack(4, 2)}), element(24, 0, 20, false, OPEN_CHAIN),
                                                recs({end_tack(1, 5)})})),
    ROW("c start tack, back and forth", build({}, {recs({start_tack(2, 3)}), element(16, A_BACK, 20, false, ARC),
                                                    recs({passes_rec(8, 2)})})),
    ROW("e end tack, offset", build({}, {element(20, A_OFFSET, 20, false, CURVE),
                                          recs({passes_rec(9, 0), end_tack(2, 3)})})),

    // Overlaps on closed shapes, one to four strokes.
    ROW("d overlap 1 stroke", build({}, {element(12, 0, 20, false, CIRCLE), recs({overlap(1, 3)})})),
    ROW("d overlap 4 strokes, tacks", build({}, {recs({start_tack(2, 2)}), element(12, 0, 20, false, CIRCLE),
                                                  recs({end_tack(2, 2), overlap(4, 2)})})),
    ROW("f closed, overlap 2 strokes", build({}, {element(24, 0, 20, false, PENTAGON), recs({overlap(2, 3)})})),
    ROW("g closed, overlap 3 strokes", build({}, {element(28, 0, 20, false, PENTAGON), recs({overlap(3, 2)})})),
    ROW("e closed, overlap 2 strokes", build({}, {element(20, 0, 20, false, PENTAGON), recs({overlap(2, 4)})})),
    ROW("e closed, marked corner", build({}, {element(20, 0, 20, false, PENTAGON, 2)})),
    ROW("f closed, same direction", build({}, {element(24, A_SAME, 20, false, PENTAGON), recs({passes_rec(7, 3)})})),

    // Values, speed bits, machine codes.
    ROW("values on two elements",
        build({recs({pattern_gen::feed(-40, 25), value(-90)})}, {element(8, 0, 20, false, LINE), recs({value(45)})},
              {element(24, 0, 15, false, OPEN_CHAIN)})),
    ROW("speed bits", build({}, {element(20, 0, 20, false, CURVE, -1, 0x40)},
                            {element(8, 0, 25, false, LINE, -1, 0x20), element(16, 0, 20, false, ARC, -1, 0x60)})),
    ROW("machine codes",
        build({recs({pattern_gen::function(2), pattern_gen::function(4), pattern_gen::function(25, 3, 200)})},
              {element(8, 0, 20, false, LINE)},
              {recs({pattern_gen::function(5), pattern_gen::function(7), pattern_gen::function(9),
                     pattern_gen::function(28, 1, 2), pattern_gen::function(29, 9)})})),
    ROW("stop code ends the data", build({}, {element(8, 0, 20, false, LINE)},
                                         {recs({pattern_gen::function(8)}), element(24, 0, 20, false, OPEN_CHAIN)})),
    ROW("overlap on a line is refused", build({}, {element(8, 0, 20, false, LINE), recs({overlap(2, 3)})})),
};
#undef ROW

// ---- the differential set ----------------------------------------------------------

// The differential set's size; a different count can be given as the
// host's argument, for a longer search.
static const uint32_t SEEDS = 300;

static const char* mode_name(char mode) {
    switch (mode) {
        case 's': return "back-and-forth";
        case 't': return "same-direction";
        case 'u': return "offset";
        default: return "single";
    }
}

static void run_seeded(const Api& api, uint32_t seeds) {
    std::map<int, int> by_status;
    std::map<std::string, std::pair<int, int>> by_pair;  // regenerated, all
    for (uint32_t seed = 0; seed < seeds; ++seed) {
        pattern_gen::Recipe recipe;
        Pattern p = pattern_gen::seeded_pattern(seed, &recipe);
        std::printf("seed %u: %c %s zigzag %d link %d closed %d tacks %d %d overlap %d value %d\n", (unsigned)seed,
                    pattern_gen::kind_letter(recipe.kind), mode_name(recipe.mode), recipe.zigzag_kind,
                    (int)recipe.sewn_link, (int)recipe.closed, recipe.start_strokes, recipe.end_strokes,
                    recipe.overlap_strokes, (int)recipe.value);
        PatternRun run = run_pattern(api, p, false);
        std::printf("entry %u stitches %u\n", (unsigned)run.entry, (unsigned)run.stitches);
        ++by_status[run.entry];
        std::string pair = std::string(1, pattern_gen::kind_letter(recipe.kind)) + " " + mode_name(recipe.mode);
        if (recipe.zigzag_kind >= 0) pair += " zigzag";
        by_pair[pair].second++;
        if (run.entry == 0) by_pair[pair].first++;
    }
    std::printf("seeded patterns by entry status:");
    for (auto [status, count] : by_status) std::printf(" %d:%d", status, count);
    std::printf("\n");
    for (const auto& [pair, counts] : by_pair)
        std::printf("  %-26s %d of %d regenerated\n", pair.c_str(), counts.first, counts.second);
}

// ---- the seeded edits ----------------------------------------------------------------

static const uint32_t EDIT_SEEDS = 40;

// The function the host resolved for an editing export, or null.
static edit_exports::GenericFn resolved(const Api& api, const char* name) {
#define X(fn, exported) \
    if (std::strcmp(name, #fn) == 0) return reinterpret_cast<edit_exports::GenericFn>(api.fn);
    HOST_FUNCTIONS(X)
#undef X
    return nullptr;
}

// Every editing export on each seeded pattern, regenerated first as a host
// holds it; the arguments are drawn for the pattern.  False when an editing
// export is missing from HOST_FUNCTIONS.
static bool run_seeded_edits(const Api& api, uint32_t seeds) {
    edit_exports::GenericFn fns[edit_exports::EXPORT_COUNT];
    for (int x = 0; x < edit_exports::EXPORT_COUNT; ++x) {
        fns[x] = resolved(api, edit_exports::exports[x].name);
        if (fns[x] == nullptr) {
            std::fprintf(stderr, "the host does not call %s\n", edit_exports::exports[x].name);
            return false;
        }
    }
    std::map<std::string, std::pair<int, int>> tally;  // successes, calls
    std::vector<uint8_t> replacement(8 * (LIM_ELEMENTS + 1));
    pattern_gen::Rng records_rng{77};
    edit_exports::draw_records(records_rng, replacement.data(), LIM_ELEMENTS + 1);
    pattern_gen::Rng rng{1234};
    for (uint32_t seed = 0; seed < seeds; ++seed) {
        HostBuffers base;
        base.set_elements(pattern_gen::editing_pattern(seed).records);
        const int16_t entry = api.pgx_stno2gno(base.stitches.data(), base.tags.data(), base.elements.data(),
                                               base.points.data(), base.params.data(), 20000);
        std::printf("edit seed %u: entry %04x stitches %u elements %u\n", (unsigned)seed, (unsigned)(uint16_t)entry,
                    (unsigned)base.word(PW_STITCH_COUNT), (unsigned)base.word(PW_ELEMENT_COUNT));
        for (int x = 0; x < edit_exports::EXPORT_COUNT; ++x) {
            const edit_exports::Export& e = edit_exports::exports[x];
            HostBuffers h = base;
            std::vector<uint16_t> marks(LIM_STITCHES, 0xA5A5);
            uint16_t out[3] = {0xAAAA, 0x5555, 0xA5A5};
            edit_exports::Call c;
            for (int k = 0; k < 3; ++k) c.out[k] = &out[k];
            c.marks = marks.data();
            c.records = replacement.data();
            edit_exports::draw_arguments(e, rng, base.word(PW_STITCH_COUNT), base.word(PW_ELEMENT_COUNT),
                                         h.elements.data(), h.params.data(), h.points.data(), c);
            uint8_t* const b[5] = {h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                   h.params.data()};
            const int16_t r = edit_exports::call(e, fns[x], b, c);
            const uint64_t marks_hash = fnv1a(reinterpret_cast<const uint8_t*>(marks.data()), 2 * marks.size());
            std::printf("  %-18s a %04x b %04x: %04x outputs %04x %04x %04x marks %016llx state %016llx\n", e.name,
                        (unsigned)c.a, (unsigned)c.b, (unsigned)(uint16_t)r, (unsigned)out[0], (unsigned)out[1],
                        (unsigned)out[2], (unsigned long long)marks_hash, (unsigned long long)state_hash(h));
            tally[e.name].second++;
            if (!edit_exports::failed(e, r)) tally[e.name].first++;
        }
    }
    std::printf("seeded edits by export (succeeded of called):\n");
    for (const auto& [name, counts] : tally) std::printf("  %-20s %d of %d\n", name.c_str(), counts.first, counts.second);
    return true;
}

int main(int argc, char** argv) {
    const uint32_t seeds = argc > 1 ? (uint32_t)std::strtoul(argv[1], nullptr, 10) : SEEDS;
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);  // the same line ends as the native dump
#endif
    Api api{};
    if (!bind(api)) return 2;
    for (const Case& c : cases) {
        HostBuffers h;
        Outcome o = c.run(api, h);
        dump(c, o, h);
    }
    std::printf("%zu cases\n", sizeof cases / sizeof cases[0]);

    int spread_failed = 0;
    for (const Spread& s : spread) {
        std::printf("case spread: %s\n", s.name);
        PatternRun run = run_pattern(api, s.make(), true);
        if (run.entry != 0) ++spread_failed;
    }
    std::printf("%zu spread patterns, %d not regenerated\n", sizeof spread / sizeof spread[0], spread_failed);

    run_seeded(api, seeds);
    return run_seeded_edits(api, EDIT_SEEDS) ? 0 : 2;
}
