// Kernel transforms from engine matrices: the kernel's record is row by row.
#include "engine/parasolid/transformation.h"

#include "engine/parasolid/parasolidlog.h"
#include "kernel/pk.h"

namespace zp::parasolid {

int createTransf(double4x4 const& m) {
    pkx::TransfSf sf;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) sf.matrix[row][column] = m.columns[column][std::size_t(row)];
    int transf = 0;
    if (PK_TRANSF_create(&sf, &transf) != 0) {
        logError(__FILE__, __LINE__);
        return 0;
    }
    return transf;
}

}  // namespace zp::parasolid
