// bench_main.cpp -- how long a framed call takes on patterns of each element
// family, next to the floor: the memory traffic that no framed call can
// avoid, measured in the same run.
//
//   vrn_bench [benchmark flags]   the benchmarks, then a table of every
//                                 family and size against the floor
//   vrn_bench --check             one line per pattern: status, counts and
//                                 checksums of stitches, tags, words and
//                                 element records, to compare two builds
//   vrn_bench --profile FAMILY SIZE CALLS
//                                 the framed call alone, for perf or callgrind
//
// The framed call is pgx_stno2gno on stitch 0: it runs the whole entry
// (count, link, regenerate, normalise) and little else.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "bench/edits.h"
#include "bench/patterns.h"
#include "frame/le.h"

static const int kSizes[] = {1000, 5000, 19000};

// ---- the floor --------------------------------------------------------------

// Clears both tables, writes n stitch records and tags once as the
// generators do, then reads every record back and rewrites it as the
// compaction does (a still stitch would be dropped, so the compiler cannot
// fold the second pass away).  A record moves as one 32-bit and one 16-bit
// word in the machine's order: the traffic is what counts here, not the
// bytes' meaning.
static void put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
static void put16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
static uint32_t get32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
static uint16_t get16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

static void floor_traffic(uint8_t* stitches, uint8_t* tags, int n) {
    std::memset(stitches, 0, STITCH_BUFFER_BYTES);
    std::memset(tags, 0, TAG_BUFFER_BYTES);
    for (int i = 0; i < n; ++i) {
        put32(stitches + 6 * i, (uint32_t)SC_STITCH | (uint32_t)(10 - (i & 3)) << 16);
        put16(stitches + 6 * i + 4, (uint16_t)((i & 7) - 3));
        put16(tags + 2 * i, (uint16_t)(1 + i / 16));
    }
    benchmark::ClobberMemory();
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        uint32_t head = get32(stitches + 6 * i);
        uint16_t dy = get16(stitches + 6 * i + 4), tag = get16(tags + 2 * i);
        if (head == SC_STITCH && dy == 0) continue;  // a still stitch without value
        put32(stitches + 6 * kept, head);
        put16(stitches + 6 * kept + 4, dy);
        put16(tags + 2 * kept, tag);
        ++kept;
    }
    benchmark::DoNotOptimize(kept);
    benchmark::ClobberMemory();
}

static void bm_floor(benchmark::State& state, int n) {
    Host h;
    for (auto _ : state) floor_traffic(h.stitches.data(), h.tags.data(), n);
    state.counters["stitches"] = n;
    state.counters["stitches/s"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
}

// ---- the framed call ----------------------------------------------------------

static void bm_framed(benchmark::State& state, Family family, int target) {
    const Built& b = pattern_for(family, target);
    if (!b.ok) {
        state.SkipWithError(b.why.c_str());
        return;
    }
    // Two hosts with the same pattern, called in turn: no call finds the
    // buffers as the call before left them, as after an edit.
    Host h[2];
    h[0].load(b.elements);
    h[1].load(b.elements);
    // The pattern was built through a successful entry; the call must agree
    // with itself and leave the stitch count the builder measured.
    const int16_t owner = h[0].stno2gno(0);
    if (h[0].word(PW_STITCH_COUNT) != b.stitches || h[1].stno2gno(0) != owner) {
        state.SkipWithError("the framed call does not repeat its own result");
        return;
    }
    int16_t r = owner;
    unsigned turn = 0;
    for (auto _ : state) {
        int16_t got = h[++turn & 1].stno2gno(0);
        benchmark::DoNotOptimize(got);
        if (got != owner) r = got;
    }
    if (r != owner) state.SkipWithError("the result changed between calls");
    state.counters["stitches"] = b.stitches;
    state.counters["records"] = b.records;
    state.counters["stitches/s"] = benchmark::Counter(b.stitches, benchmark::Counter::kIsIterationInvariantRate);
}

// The same framed call on a pattern of many short elements.
static void bm_short(benchmark::State& state, ShortKind kind, int records) {
    const Built& b = short_pattern_for(kind, records);
    if (!b.ok) {
        state.SkipWithError(b.why.c_str());
        return;
    }
    Host h[2];
    h[0].load(b.elements);
    h[1].load(b.elements);
    unsigned turn = 0;
    for (auto _ : state) benchmark::DoNotOptimize(h[++turn & 1].stno2gno(0));
    state.counters["stitches"] = b.stitches;
    state.counters["records"] = b.records;
}

static std::string short_name(const char* kind, int records) {
    return std::string("elements/") + kind + "/" + std::to_string(records);
}

// One editing call, every iteration on the pattern as built.
static void bm_edit(benchmark::State& state, const EditCase* e, int target) {
    const Built& b = pattern_for(e->family, target);
    if (!b.ok) {
        state.SkipWithError(b.why.c_str());
        return;
    }
    EditHost eh(b);
    const int16_t first = eh.run(*e);
    if (first != 0) {
        state.SkipWithError(("the edit answers " + std::to_string(first)).c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(eh.run(*e));
    state.counters["stitches"] = b.stitches;
}

// The framed query under the same conditions (the pattern laid back first).
static void bm_edit_query(benchmark::State& state, Family family, int target) {
    const Built& b = pattern_for(family, target);
    if (!b.ok) {
        state.SkipWithError(b.why.c_str());
        return;
    }
    EditHost eh(b);
    for (auto _ : state) benchmark::DoNotOptimize(eh.query());
    state.counters["stitches"] = b.stitches;
}

static const char* family_name(Family f) {
    for (const FamilyInfo& info : all_families)
        if (info.family == f) return info.name;
    return "?";
}
static std::string edit_name(const EditCase& e, int size) { return "edit/" + std::string(e.name) + "/" + std::to_string(size); }
static std::string edit_query_name(Family f, int size) {
    return "editquery/" + std::string(family_name(f)) + "/" + std::to_string(size);
}

static std::string framed_name(const char* family, int size) {
    return std::string("framed/") + family + "/" + std::to_string(size);
}

// With repetitions the fastest run stands for the size: other work on the
// machine only ever adds time.
static double fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

static void register_all() {
    for (int n : kSizes)
        benchmark::RegisterBenchmark(("floor/" + std::to_string(n)).c_str(), bm_floor, n)
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", fastest);
    for (const FamilyInfo& f : all_families)
        for (int n : kSizes)
            benchmark::RegisterBenchmark(framed_name(f.name, n).c_str(), bm_framed, f.family, n)
                ->Unit(benchmark::kMicrosecond)
                ->ComputeStatistics("min", fastest);
    for (const FamilyInfo& f : all_families) {
        bool edited = false;
        for (const EditCase& e : all_edits) edited = edited || e.family == f.family;
        if (!edited) continue;
        for (int n : kSizes)
            benchmark::RegisterBenchmark(edit_query_name(f.family, n).c_str(), bm_edit_query, f.family, n)
                ->Unit(benchmark::kMicrosecond)
                ->ComputeStatistics("min", fastest);
    }
    for (const EditCase& e : all_edits)
        for (int n : kSizes)
            benchmark::RegisterBenchmark(edit_name(e, n).c_str(), bm_edit, &e, n)
                ->Unit(benchmark::kMicrosecond)
                ->ComputeStatistics("min", fastest);
    for (const ShortInfo& k : all_short_kinds)
        for (int records : kElementCounts)
            benchmark::RegisterBenchmark(short_name(k.name, records).c_str(), bm_short, k.kind, records)
                ->Unit(benchmark::kMicrosecond)
                ->ComputeStatistics("min", fastest);
}

// ---- the table ------------------------------------------------------------------

struct Result {
    bool skipped = false;
    std::string why;
    double us = 0;  // real time per call
    double stitches = 0;
    double rate = 0;
};

// The console output as usual, then every family and size against the floor.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the fastest run stands for the size.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "min") continue;
            std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration && run.repetitions > 1 && !run.error_occurred) continue;
            Result r;
            r.skipped = run.error_occurred;
            r.why = run.error_message;
            r.us = run.GetAdjustedRealTime() * unit_to_us(run.time_unit);
            auto count = run.counters.find("stitches");
            if (count != run.counters.end()) r.stitches = count->second.value;
            r.rate = r.us > 0 ? r.stitches / (r.us * 1e-6) : 0;
            results_[name] = r;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        print_table(GetOutputStream());
    }

private:
    static double unit_to_us(benchmark::TimeUnit u) {
        switch (u) {
        case benchmark::kNanosecond: return 1e-3;
        case benchmark::kMicrosecond: return 1.0;
        case benchmark::kMillisecond: return 1e3;
        case benchmark::kSecond: return 1e6;
        }
        return 1.0;
    }

    // The floor at a stitch count, linear between the measured sizes.
    double floor_at(double n) const {
        std::vector<std::pair<double, double>> points;
        for (int size : kSizes) {
            auto it = results_.find("floor/" + std::to_string(size));
            if (it != results_.end() && !it->second.skipped) points.push_back({(double)size, it->second.us});
        }
        if (points.empty()) return 0;
        if (points.size() == 1) return points[0].second;
        size_t k = 1;
        while (k + 1 < points.size() && n > points[k].first) ++k;
        auto [x0, y0] = points[k - 1];
        auto [x1, y1] = points[k];
        return y0 + (y1 - y0) * (n - x0) / (x1 - x0);
    }

    void print_table(std::ostream& out) const {
        char line[256];
        out << "\nFamily x size: time per call, stitches per second, ratio to the floor at the same\n"
               "stitch count, growth from 5000 to 20000 (goal: at most 4.5)\n\n";
        std::snprintf(line, sizeof line, "%-15s %6s %7s %11s %9s %8s %6s %8s %s\n", "family", "size", "stitches",
                      "us/call", "Mst/s", "x floor", "goal", "growth", "verdict");
        out << line;
        for (int size : kSizes) {
            auto it = results_.find("floor/" + std::to_string(size));
            if (it == results_.end()) continue;
            std::snprintf(line, sizeof line, "%-15s %6d %7.0f %11.1f %9.1f %8s %6s %8s\n", "floor", size,
                          it->second.stitches, it->second.us, it->second.rate / 1e6, "1.00", "", "");
            out << line;
        }
        for (const FamilyInfo& f : all_families) {
            const Result* mid = find(framed_name(f.name, 5000));
            const Result* big = find(framed_name(f.name, 19000));
            double growth = (mid && big && !mid->skipped && !big->skipped) ? big->us / mid->us : 0;
            for (int size : kSizes) {
                const Result* r = find(framed_name(f.name, size));
                if (!r) continue;
                if (r->skipped) {
                    std::snprintf(line, sizeof line, "%-15s %6d skipped: %s\n", f.name, size, r->why.c_str());
                    out << line;
                    continue;
                }
                double ratio = floor_at(r->stitches) > 0 ? r->us / floor_at(r->stitches) : 0;
                std::string ratio_text = ratio > 0 ? fmt("%.2f", ratio) : "-";
                std::string goal = f.floor_goal > 0 ? "<=" + std::to_string((int)f.floor_goal) : "-";
                std::string growth_text = size == 19000 && growth > 0 ? fmt("%.2f", growth) : "";
                std::string verdict;
                if (size == 19000) {
                    bool ratio_ok = f.floor_goal == 0 || ratio == 0 || ratio <= f.floor_goal;
                    bool growth_ok = growth == 0 || growth <= 4.5;
                    verdict = ratio_ok && growth_ok ? "met" : !ratio_ok ? "MISSED (ratio)" : "MISSED (growth)";
                    if (f.floor_goal == 0 && growth_ok) verdict = "reported";
                }
                std::snprintf(line, sizeof line, "%-15s %6d %7.0f %11.1f %9.2f %8s %6s %8s %s\n", f.name, size,
                              r->stitches, r->us, r->rate / 1e6, ratio_text.c_str(), goal.c_str(),
                              growth_text.c_str(), verdict.c_str());
                out << line;
            }
        }
        out << "\n(size 20000 is built to about 19000 stitches, end stitch included; with repetitions\n"
               "each figure is the fastest run)\n";
        print_element_table(out);
        print_edit_table(out);
    }

    // Each edit against the framed query on the same pattern (goal: at most
    // 3 times the query).
    void print_edit_table(std::ostream& out) const {
        char line[256];
        out << "\nEdits: time per call against the framed query on the same pattern (goal: at most 3)\n\n";
        std::snprintf(line, sizeof line, "%-12s %-20s %-15s %6s %11s %11s %7s %s\n", "group", "export", "pattern",
                      "size", "us/call", "query us", "ratio", "verdict");
        out << line;
        for (const EditCase& e : all_edits) {
            for (int size : kSizes) {
                const Result* r = find(edit_name(e, size));
                const Result* q = find(edit_query_name(e.family, size));
                if (!r || !q) continue;
                if (r->skipped || q->skipped) {
                    std::snprintf(line, sizeof line, "%-12s %-20s %-15s %6d skipped: %s\n", e.group, e.name,
                                  family_name(e.family), size, (r->skipped ? r : q)->why.c_str());
                    out << line;
                    continue;
                }
                const double ratio = q->us > 0 ? r->us / q->us : 0;
                std::snprintf(line, sizeof line, "%-12s %-20s %-15s %6d %11.1f %11.1f %7.2f %s\n", e.group, e.name,
                              family_name(e.family), size, r->us, q->us, ratio, ratio <= 3.0 ? "met" : "MISSED");
                out << line;
            }
        }
    }

    // Many short elements at about 10000 stitches: the growth of a call from
    // 1000 to 5000 records (goal: at most 5.5).
    void print_element_table(std::ostream& out) const {
        char line[256];
        out << "\nShort elements at about 10000 stitches: time per call by record count, growth from\n"
               "1000 to 5000 records (goal: at most 5.5)\n\n";
        std::snprintf(line, sizeof line, "%-20s %8s %8s %11s %8s %s\n", "kind", "records", "stitches", "us/call",
                      "growth", "verdict");
        out << line;
        for (const ShortInfo& k : all_short_kinds) {
            const Result* low = find(short_name(k.name, kElementCounts[0]));
            const Result* high = find(short_name(k.name, kElementCounts[2]));
            const double growth = low && high && !low->skipped && !high->skipped ? high->us / low->us : 0;
            for (int records : kElementCounts) {
                const Result* r = find(short_name(k.name, records));
                if (!r) continue;
                if (r->skipped) {
                    std::snprintf(line, sizeof line, "%-20s %8d skipped: %s\n", k.name, records, r->why.c_str());
                    out << line;
                    continue;
                }
                const bool last = records == kElementCounts[2];
                std::snprintf(line, sizeof line, "%-20s %8d %8.0f %11.1f %8s %s\n", k.name, records, r->stitches,
                              r->us, last && growth > 0 ? fmt("%.2f", growth).c_str() : "",
                              last ? (growth > 0 && growth <= 5.5 ? "met" : "MISSED") : "");
                out << line;
            }
        }
    }

    static std::string fmt(const char* f, double v) {
        char b[32];
        std::snprintf(b, sizeof b, f, v);
        return b;
    }

    const Result* find(const std::string& name) const {
        auto it = results_.find(name);
        return it == results_.end() ? nullptr : &it->second;
    }

    std::map<std::string, Result> results_;
};

// ---- the output check -------------------------------------------------------------

static void print_check_line(const char* name, int size, int16_t r, int records, const Host& h) {
    std::printf("%-15s %6d result %d records %d stitches %u stitches %016" PRIx64 " tags %016" PRIx64
                " words %016" PRIx64 " elements %016" PRIx64 "\n",
                name, size, r, records, h.word(PW_STITCH_COUNT), fnv1a(h.stitches.data(), h.stitches.size()),
                fnv1a(h.tags.data(), h.tags.size()), fnv1a(h.params.data(), h.params.size()),
                fnv1a(h.elements.data(), h.elements.size()));
}

static int run_check() {
    for (const FamilyInfo& f : all_families) {
        for (int n : kSizes) {
            const Built& b = pattern_for(f.family, n);
            if (!b.ok) {
                std::printf("%-15s %6d skipped: %s\n", f.name, n, b.why.c_str());
                continue;
            }
            Host h;
            h.load(b.elements);
            int16_t r = h.stno2gno(0);
            print_check_line(f.name, n, r, b.records, h);
        }
    }
    for (const ShortInfo& k : all_short_kinds) {
        for (int records : kElementCounts) {
            const Built& b = short_pattern_for(k.kind, records);
            Host h;
            h.load(b.elements);
            print_check_line(k.name, records, h.stno2gno(0), b.records, h);
        }
    }
    // What each benchmarked edit leaves, so that a speed-up of an edit is
    // proven to change no byte either.
    for (const EditCase& e : all_edits) {
        for (int n : kSizes) {
            const Built& b = pattern_for(e.family, n);
            if (!b.ok) continue;
            EditHost eh(b);
            const int16_t r = eh.run(e);
            print_check_line(e.name, n, r, b.records, eh.hosts[eh.turn & 1]);
        }
    }
    return 0;
}

// The framed call on one pattern, `calls` times, for a profiler.
static int run_profile(const char* family, int size, int calls) {
    for (const FamilyInfo& f : all_families) {
        if (std::strcmp(f.name, family) != 0) continue;
        const Built& b = pattern_for(f.family, size);
        if (!b.ok) {
            std::fprintf(stderr, "%s %d: %s\n", family, size, b.why.c_str());
            return 1;
        }
        Host h;
        h.load(b.elements);
        int16_t r = 0;
        for (int k = 0; k < calls; ++k) r = h.stno2gno(0);
        std::printf("%s %d: %d calls, result %d, %u stitches\n", family, size, calls, r, h.word(PW_STITCH_COUNT));
        return 0;
    }
    std::fprintf(stderr, "no family %s\n", family);
    return 1;
}

int main(int argc, char** argv) {
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0) return run_check();
        if (std::strcmp(argv[i], "--profile") == 0 && i + 3 < argc)
            return run_profile(argv[i + 1], std::atoi(argv[i + 2]), std::atoi(argv[i + 3]));
        if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0 && std::strcmp(argv[i] + 19, "console") != 0)
            json = true;
    }
    register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (json) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        TableReporter table;
        benchmark::RunSpecifiedBenchmarks(&table);
    }
    benchmark::Shutdown();
    return 0;
}
