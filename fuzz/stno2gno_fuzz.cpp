// stno2gno_fuzz.cpp -- fuzz target: any bytes as a host's buffers, asked
// which element produced a stitch.  The properties live in harness.cpp.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::one_input(data, size, fuzz::Query::stitch_to_element);
}
