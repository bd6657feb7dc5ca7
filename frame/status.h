// status.h -- the mapping of internal status codes to API codes.
#pragma once
#include <cstdint>

int16_t err_map(int16_t status);  // also keeps every non-zero result in last_error
