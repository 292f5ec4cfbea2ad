// A face-heavy part as electronic parts come from their makers' STEP files: a moulded
// package with gull-wing pins on all four sides and dimples in its top, one solid of
// small faces. Built with OCCT and written to STEP, so that the layer and OCCT called
// directly, in one process or in two, read the same file.
#pragma once

#include <TopoDS_Shape.hxx>

#include <string>

namespace bench {

// Millimetres.
TopoDS_Shape electronicPart();
// The part's STEP file, written to the path; false when it could not be written.
bool writeElectronicPartStep(const std::string& path);

}  // namespace bench
