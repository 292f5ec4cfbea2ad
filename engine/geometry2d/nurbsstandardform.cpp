// Standard forms between the engine's value type and the kernel's record.
#include "engine/geometry2d/nurbsstandardform.h"

#include "engine/parasolid/frustrum.h"

#include <algorithm>
#include <cstring>

namespace zp::nurbsform {

namespace {

// A stored code is the distance from the unset token, so the conversions below need the six tokens
// after it to be consecutive.
constexpr int kFormUnset = pkx::token::bcurve_form_unset;
constexpr int kKnotTypeUnset = pkx::token::knot_type_unset;

// A copy in memory the kernel's free function hands back to the frustrum.
template <class T> T* frustrumCopy(std::vector<T> const& values) {
    // Null stands for an empty list as well as for a failed allocation; freeStandardForm skips
    // null arrays.
    if (values.empty()) return nullptr;
    void* memory = nullptr;
    int code = 0;
    frustrumAllocate(int64_t(values.size() * sizeof(T)), &memory, &code);
    if (code != 0 || !memory) return nullptr;
    std::memcpy(memory, values.data(), values.size() * sizeof(T));
    return static_cast<T*>(memory);
}

}  // namespace

// Code 3 becomes kFormUnset + 3, and formCode turns that back into 3. Codes outside 1 to 6 become
// unset, so an unknown value never reaches the kernel as a token.
int formToken(uint8_t code) { return code >= 1 && code <= 6 ? kFormUnset + code : kFormUnset; }
uint8_t formCode(int token) { return token >= kFormUnset + 1 && token <= kFormUnset + 6 ? uint8_t(token - kFormUnset) : 0; }
int knotTypeToken(uint8_t code) { return code >= 1 && code <= 6 ? kKnotTypeUnset + code : kKnotTypeUnset; }
uint8_t knotTypeCode(int token) {
    return token >= kKnotTypeUnset + 1 && token <= kKnotTypeUnset + 6 ? uint8_t(token - kKnotTypeUnset) : 0;
}
// These codes are matched one by one instead of by distance: 1 is yes, 2 is no, and other values
// count as unset.
int selfIntersectionToken(uint8_t code) {
    return code == 2 ? pkx::token::self_int_false : code == 1 ? pkx::token::self_int_true : pkx::token::self_int_unset;
}
uint8_t selfIntersectionCode(int token) {
    return token == pkx::token::self_int_false ? 2 : token == pkx::token::self_int_true ? 1 : 0;
}

// The arrays are fresh copies, so the record stays valid when the form changes or goes away.
PK_BCURVE_sf_s toKernel(NurbsStandardForm const& form) {
    PK_BCURVE_sf_s record;
    record.degree = form.degree;
    record.vertex_dim = form.vertexDim;
    // The count is derived from the numbers held: 12 numbers with a vertexDim of 4 make 3
    // vertices, and a vertexDim of 0 makes none.
    record.n_vertices = form.vertexCount();
    record.is_rational = form.isRational;
    record.vertex = frustrumCopy(form.vertex);
    record.form = formToken(form.form);
    // The knot count follows the knots themselves, whatever nKnots says.
    record.n_knots = int(form.knot.size());
    // Knots and multiplicities share the one count n_knots, so both arrays must have that length.
    // The list is cut or filled up with zeros to match: {3, 1} beside 4 knots becomes {3, 1, 0,
    // 0}.
    std::vector<int32_t> mults = form.knotMult;
    mults.resize(form.knot.size(), 0);
    record.knot_mult = frustrumCopy(mults);
    record.knot = frustrumCopy(form.knot);
    record.knot_type = knotTypeToken(form.knotType);
    record.is_periodic = form.isPeriodic;
    record.is_closed = form.isClosed;
    record.self_intersecting = selfIntersectionToken(form.selfIntersecting);
    return record;
}

NurbsStandardForm fromKernel(PK_BCURVE_sf_s const& record) {
    NurbsStandardForm form;
    form.degree = record.degree;
    form.vertexDim = record.vertex_dim;
    form.isRational = record.is_rational;
    // Negative counts are taken as 0, so that two of them cannot multiply into a positive length.
    // 4 vertices of dimension 3 give 12 numbers to copy.
    int numbers = std::max(record.n_vertices, 0) * std::max(record.vertex_dim, 0);
    if (record.vertex && numbers > 0) form.vertex.assign(record.vertex, record.vertex + numbers);
    form.form = formCode(record.form);
    form.nKnots = record.n_knots;
    // A null array leaves its list empty, although nKnots still holds the record's count.
    if (record.n_knots > 0 && record.knot_mult) form.knotMult.assign(record.knot_mult, record.knot_mult + record.n_knots);
    if (record.n_knots > 0 && record.knot) form.knot.assign(record.knot, record.knot + record.n_knots);
    form.knotType = knotTypeCode(record.knot_type);
    form.isPeriodic = record.is_periodic;
    form.isClosed = record.is_closed;
    form.selfIntersecting = selfIntersectionCode(record.self_intersecting);
    return form;
}

// The record is const and keeps its pointers afterwards, so call this once per record and do not
// read its arrays again.
void freeStandardForm(PK_BCURVE_sf_s const& record) {
    if (record.vertex) PK_MEMORY_free(record.vertex);
    if (record.knot_mult) PK_MEMORY_free(record.knot_mult);
    if (record.knot) PK_MEMORY_free(record.knot);
}

}  // namespace zp::nurbsform
