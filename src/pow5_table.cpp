#include "pow5_table.h"

namespace qefgcvt_detail {

#include "pow5_table.inc"

}  // namespace qefgcvt_detail
