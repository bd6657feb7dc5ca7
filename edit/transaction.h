// transaction.h -- the editing subsystem's common edit transaction and the
// byte copy it and the host share.
//
// The byte copy is exported as pgx_memcpy (declared in the public header);
// it runs no call frame and touches only the two ranges it is given.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"
