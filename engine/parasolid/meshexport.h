// Writing the document's bodies and meshes as triangles: STL (text or binary, in
// the chosen unit) and 3MF packages (millimetres). Bodies are tessellated with the
// export limits; meshes are written as stored. Results: 0 written, 1 failed; a
// failure leaves no file at the target.
#pragma once

#include "engine/base/simd.h"
#include "engine/basetriangle.h"
#include "engine/exportrefusal.h"
#include "engine/parasolid/exportoptions.h"

#include <memory>
#include <string>
#include <vector>

namespace zp {

using TriangleList = std::vector<BaseTriangle<float3>>;

// What an export writes, collected under the document lock in document order.
struct ExportSources {
    std::vector<int> bodies;
    std::vector<std::shared_ptr<const TriangleList>> meshes;
};

namespace parasolid {

ExportSources collectExportSources(bool onlyVisibleEntities);
// Why nothing was written goes to `refusal` when asked; nothing to write is a failure.
int exportFile(std::string const& path, ExportOptions::STL const& options, ExportRefusal* refusal = nullptr);
int exportFile(std::string const& path, ExportOptions::ThreeMF const& options, ExportRefusal* refusal = nullptr);

}  // namespace parasolid
}  // namespace zp
