// Reads the flattening tolerances from the engine's settings record.
#include "engine/geometry2d/flatteningtolerances.h"

#include "engine/engine.h"

namespace zp {

FlatteningTolerances currentFlatteningTolerances() {
    const auto& configuration = Engine::shared().configuration;
    return {configuration.maxMeshChordalError, configuration.maxMeshAngleError};
}

}  // namespace zp
