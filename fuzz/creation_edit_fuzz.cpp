// creation_edit_fuzz.cpp -- fuzz target of the editing exports of one family:
// element creation and block moves (the six creations, the closure and arc
// checks, the two block moves).
// Any bytes as a host's buffers; byte 0 picks the export, byte 1 seeds its
// arguments, the properties are those of every editing call
// (edit_harness.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/edit_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::family_input(data, size, edit_exports::CREATION);
}
