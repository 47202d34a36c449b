#include "pow5_table.h"

#include "ldbl_format.h"

namespace qefgcvt_detail {

#include QEFGCVT_TABLES(pow5_table.inc)

}  // namespace qefgcvt_detail
