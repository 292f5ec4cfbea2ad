// The arrow the move-face and hollow tools keep on their face selection: the faces
// regrouped by body, the bodies shown as they stand, the arrow at the first face.
#pragma once

#include "engine/base/simd.h"
#include "engine/tools/bodyfaces.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zp {

class ArrowManipulator3D;
class InputManagerWithSelection;

// Origin and direction of the arrow on a face of the first body; empty when the face has none.
using FaceArrowAnchor =
    std::function<std::optional<std::pair<double3, double3>>(BodyFaces const& first, uint32_t faceTopologyId)>;

struct FaceArrowField {
    int64_t id;
    std::string label;
};

// Regroups the selected faces into targets and shows their bodies unchanged. The arrow
// goes to the anchor (made, with a panel of its one length field, on first use); no face
// left drops it with the panel. False when the face has no anchor: the arrow stays as it was.
bool followFaceSelection(InputManagerWithSelection& tool, std::shared_ptr<ArrowManipulator3D>& arrow,
                         std::vector<BodyFaces>& targets, FaceArrowField const& field, FaceArrowAnchor const& anchorOf);

}  // namespace zp
