// host.cpp -- a host that drives the library through its exports alone, the
// way the Windows pattern editor does, and prints what came back.
//
// One source, two builds: natively it calls the library directly; as
// win_host.exe it loads vrn32_g2.dll by name and resolves every export by
// the name the DLL exports it under.  Each case starts from fresh buffers at
// their documented sizes, so the dump (status, outputs, words, then every
// buffer) depends on nothing but the library and must be the same, byte for
// byte, in both builds.
//
// A new export joins with one line in HOST_FUNCTIONS, a new pattern with
// one row in the case table.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "support/host_buffers.h"
#include "vrn32_g2.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "dll_exports.h"  // DLL_EXPORT_NAMES, made from the definition file
#endif

// The exports the cases call, each with the name the DLL exports it under.
#define HOST_FUNCTIONS(X)                 \
    X(fnVexa2, "fnVexa2")                 \
    X(pgx_memcpy, "_pgx_memcpy@12")       \
    X(pgx_stno2gno, "_pgx_stno2gno@24")   \
    X(pgx_gno2stno, "_pgx_gno2stno@32")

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

// ---- cases ------------------------------------------------------------------

struct Outcome {
    int16_t status;
    std::vector<int32_t> outputs;  // values handed back through pointers
};

struct Case {
    const char* name;
    Outcome (*run)(const Api&, HostBuffers&);
};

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

    // Last: no call above may have touched the variable.
    {"nVexa2 after the calls", [](const Api& api, HostBuffers&) { return Outcome{0, {*api.nVexa2}}; }},
};

// ---- dump -------------------------------------------------------------------

static uint32_t fnv1a(const std::vector<uint8_t>& buf) {
    uint32_t hash = 2166136261u;
    for (uint8_t b : buf) hash = (hash ^ b) * 16777619u;
    return hash;
}

// Records up to the last one that is not all zero (at most `shown`), then a
// hash of the whole buffer so that a stray write anywhere shows too.
static void dump_buffer(const char* label, const std::vector<uint8_t>& buf, size_t record) {
    size_t records = buf.size() / record, used = 0;
    for (size_t r = 0; r < records; ++r)
        for (size_t b = 0; b < record; ++b)
            if (buf[r * record + b] != 0) used = r + 1;
    const size_t shown = 40;
    std::printf("%s: %zu used, hash %08x\n", label, used, (unsigned)fnv1a(buf));
    for (size_t r = 0; r < used && r < shown; ++r) {
        std::printf("  %5zu:", r);
        for (size_t b = 0; b < record; ++b) std::printf(" %02x", buf[r * record + b]);
        std::printf("\n");
    }
    if (used > shown) std::printf("  ... %zu more\n", used - shown);
}

static void dump(const Case& c, const Outcome& o, const HostBuffers& h) {
    std::printf("case %s\n", c.name);
    std::printf("status %04x\n", (unsigned)(uint16_t)o.status);
    if (!o.outputs.empty()) {
        std::printf("outputs");
        for (int32_t v : o.outputs) std::printf(" %08x", (unsigned)(uint32_t)v);
        std::printf("\n");
    }
    std::printf("words");
    for (int w = 0; w < PW_WORDS; ++w) std::printf(" %04x", (unsigned)h.word(w));
    std::printf("\n");
    dump_buffer("stitches", h.stitches, 6);
    dump_buffer("tags", h.tags, 2);
    dump_buffer("elements", h.elements, 8);
    dump_buffer("points", h.points, 4);
}

int main() {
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
    return 0;
}
