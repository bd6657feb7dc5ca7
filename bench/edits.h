// edits.h -- the editing calls the benchmarks time, one per group of
// exports, each on a pattern of one family.
#pragma once
#include <cstdint>
#include <vector>

#include "bench/patterns.h"

struct EditCase {
    const char* group;
    const char* name;  // the export
    Family family;     // the pattern it edits
    int16_t (*run)(Host& h, uint16_t cursor);
};

extern const std::vector<EditCase> all_edits;

// Two hosts holding one pattern, laid back before every call so that each
// call edits the same pattern; the query runs under the same conditions.
struct EditHost {
    explicit EditHost(const Built& b);
    int16_t run(const EditCase& e);
    int16_t query();
    Host& next_host();  // the other host, the pattern laid back into it

    Host pristine, hosts[2];
    uint16_t cursor = 0;  // a needle drop near the middle
    unsigned turn = 0;
};
