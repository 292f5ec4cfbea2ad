// The tool current whenever no modelling or sketch tool is: selecting, deleting,
// colouring by drag and drop, and undo on the document history.
#pragma once

#include "engine/tools/inputmanagerwithselection.h"

namespace zp {

class DefaultInputManager : public InputManagerWithSelection {
public:
    static constexpr uint16_t Filter = SelectionFilter::Multiple | SelectionFilter::Contour | SelectionFilter::Axis |
                                       SelectionFilter::Face | SelectionFilter::Edge | SelectionFilter::SketchCurve |
                                       SelectionFilter::MeshFacet;

    DefaultInputManager() : InputManagerWithSelection(Filter, true) {}
    ~DefaultInputManager() override = default;

    void activate() override;
    void configureUndo() override;
};

}  // namespace zp
