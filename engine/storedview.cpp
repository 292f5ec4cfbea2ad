#include "engine/storedview.h"

#include <cmath>

namespace zp {

namespace {

bool isFinite(float4x4 const& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

double determinant(float4x4 const& f) {
    double m[4][4];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) m[r][c] = f[c][r];
    // Gaussian elimination with partial pivoting.
    double det = 1;
    for (int k = 0; k < 4; ++k) {
        int pivot = k;
        for (int r = k + 1; r < 4; ++r)
            if (std::fabs(m[r][k]) > std::fabs(m[pivot][k])) pivot = r;
        if (m[pivot][k] == 0) return 0;
        if (pivot != k) {
            for (int c = 0; c < 4; ++c) std::swap(m[k][c], m[pivot][c]);
            det = -det;
        }
        det *= m[k][k];
        for (int r = k + 1; r < 4; ++r) {
            const double factor = m[r][k] / m[k][k];
            for (int c = k; c < 4; ++c) m[r][c] -= factor * m[k][c];
        }
    }
    return det;
}

// Singular in float terms: the determinant is negligible beside the product of the
// column lengths, its largest possible size (Hadamard's bound).
bool isSingular(float4x4 const& m) {
    double bound = 1;
    for (int c = 0; c < 4; ++c) {
        double squares = 0;
        for (int r = 0; r < 4; ++r) squares += double(m[c][r]) * m[c][r];
        bound *= std::sqrt(squares);
    }
    return !(std::fabs(determinant(m)) > 1e-9 * bound);
}

}  // namespace

bool canPlaceCamera(DatabasePropertyCurrentView const& view) {
    for (float4x4 const* m : {&view.projectionMatrix, &view.viewMatrix, &view.modelMatrix})
        if (!isFinite(*m) || isSingular(*m)) return false;
    // No camera of the window projects with the identity: it is what a program without one stores.
    return !(view.projectionMatrix == float4x4::identity());
}

}  // namespace zp
