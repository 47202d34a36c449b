#include "pow10_table.h"

namespace qefgcvt_detail {

const Pow10Entry kPow10Table[kPow10Count] = {
#include "pow10_table.inc"
};

}  // namespace qefgcvt_detail
