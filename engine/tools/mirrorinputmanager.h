// The mirror tool: chosen bodies and meshes reflected about a chosen plane, shown at
// once as a preview and committed in place, optionally leaving a copy behind.
#pragma once

#include "engine/base/simd.h"
#include "engine/tools/inputmanagerwithselection.h"
#include "engine/zephanid.h"

#include <map>
#include <memory>
#include <vector>

namespace zp {

class DrawableGeometry;
class Element;

class MirrorInputManager : public InputManagerWithSelection {
public:
    static constexpr int64_t kCopyOptionId = 18;

    struct Entry {
        std::shared_ptr<Element> source;
        ZephanId previewId;
    };

    MirrorInputManager();
    ~MirrorInputManager() override;
    static std::shared_ptr<InputManager> create();

    // The reflection about the plane through origin with the unit normal.
    static double4x4 reflectionAbout(double3 origin, double3 normal);

    void activate() override;
    void cancel() override;
    bool commit() override;
    void updateOption(int64_t optionId) override;
    void showPreview() override;
    void selectionDidUpdate() override;
    void showInputPanel() override;

    double4x4 reflection = double4x4::identity();
    std::vector<Entry> bodyEntries;
    std::vector<Entry> meshEntries;
    std::shared_ptr<DrawableGeometry> preview;
    double3 planeNormal{0, 0, 1};
    double3 planeOrigin{0, 0, 0};
    bool hasPlane = false;
    std::map<ZephanId, double4x4, ZephanIdOrder> meshUndoTransforms;

private:
    void updatePreview();
};

}  // namespace zp
