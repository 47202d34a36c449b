/*
 * Defines the constant power-of-ten tables from included entry lists.
 */
#include "pow10_table.h"

#include "ldbl_format.h"

namespace qefgcvt_detail {

const Pow10Entry kPow10Table[kPow10Count] = {
#include QEFGCVT_TABLES(pow10_table.inc)
};

// Entry i must hold 10^(kShortPow10MinExp + i).
const ShortPow10Entry kShortPow10Table[kShortPow10Count] = {
#include "pow10_short_table.inc"
};

}  // namespace qefgcvt_detail
