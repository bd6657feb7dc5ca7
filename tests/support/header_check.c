/* Compiled as C: the public header must stand on its own in a C host. */
#include "vrn32_g2.h"

int vrn_header_check_c(void) { return (int)sizeof(stitch_record) + (int)sizeof(element_record); }
