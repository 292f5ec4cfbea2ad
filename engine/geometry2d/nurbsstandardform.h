// The kernel's B-curve standard form held as a plain value (the whole geometry of
// a NURBS curve), its conversion to and from the kernel's record, and the release
// of a record's arrays.
#pragma once

#include "kernel/pk.h"

#include <cstdint>
#include <vector>

namespace zp {

struct NurbsStandardForm {
    int32_t degree = 0;
    int32_t vertexDim = 0;  // 3 for (x, y, z), 4 for (x·w, y·w, z·w, w)
    bool isRational = false;
    std::vector<double> vertex;
    uint8_t form = 0;  // 0 unset, 1..6 the kernel's forms
    int32_t nKnots = 0;
    std::vector<int32_t> knotMult;
    std::vector<double> knot;
    uint8_t knotType = 0;
    bool isPeriodic = false;
    bool isClosed = false;
    uint8_t selfIntersecting = 0;  // 0 unset, 1 yes, 2 no

    int32_t vertexCount() const { return vertexDim > 0 ? int32_t(vertex.size()) / vertexDim : 0; }
    bool operator==(NurbsStandardForm const&) const = default;
};

namespace nurbsform {

int formToken(uint8_t code);
uint8_t formCode(int token);
int knotTypeToken(uint8_t code);
uint8_t knotTypeCode(int token);
int selfIntersectionToken(uint8_t code);
uint8_t selfIntersectionCode(int token);

// A record owning three new arrays from the frustrum allocator; release it with freeStandardForm.
PK_BCURVE_sf_s toKernel(NurbsStandardForm const& form);
// The kernel's record as a value; the record itself is not released.
NurbsStandardForm fromKernel(PK_BCURVE_sf_s const& record);
// PK_MEMORY_free of each array that is not null.
void freeStandardForm(PK_BCURVE_sf_s const& record);

}  // namespace nurbsform
}  // namespace zp
