// The shapes and OCCT work of the modelling rows, in millimetres like the layer: used
// as the in-process reference of morvel_bench and run alone by morvel_occt_bench, so
// the same rows can also be compared across separate processes.
#pragma once

#include <TopoDS_Shape.hxx>

#include <vector>

namespace bench::modelling {

inline constexpr double kMm = 1000;

// 494 holes of 3 mm radius in a 400 x 300 x 10 mm plate: 500 faces.
inline constexpr int kHolesX = 26, kHolesY = 19;
inline constexpr double kX = 0.4, kY = 0.3, kZ = 0.01, kRadius = 0.003;
// A 40 mm square centred between the 3rd and 4th holes each way: four holes lie
// inside it and twelve cross its sides.
inline constexpr double kSide = 0.04, kDepth = 0.005;
inline constexpr double kSquareX = 3.5 * kX / (kHolesX + 1) - kSide / 2,
                        kSquareY = 3.5 * kY / (kHolesY + 1) - kSide / 2;

// 247 blind holes: a 19 x 13 grid of cylinders of 3 mm radius sunk 10 mm into a
// 400 x 300 x 20 mm block; the block with the holes has 500 faces.
inline constexpr int kCylindersX = 19, kCylindersY = 13;
inline constexpr double kBlockZ = 0.02, kSink = 0.01;
// A 40 mm square pocket, 5 mm deep, into the block's top face: its sides cross eight
// of the blind holes and a ninth lies inside it.
inline constexpr double kPocketX = 0.041, kPocketY = 0.044;

// A grid of nx by ny holes of radius r spread evenly over the plate.
struct HoleGrid {
    int nx = kHolesX, ny = kHolesY;
    double r = kRadius;
};

// (x, y, radius) triples in metres.
std::vector<double> plateHoles(HoleGrid grid = {});
// The base point of each cylinder, (x, y, z) triples in metres.
std::vector<double> cylinderBases();

TopoDS_Shape occtPlate(HoleGrid grid = {});
// The square on the plate's top face swept by `height` (metres; negative: into the plate).
TopoDS_Shape occtSquarePrism(double height);
// The pocket or boss of the square on the plate: prism and cut or fuse.
TopoDS_Shape occtSquareOnPlate(const TopoDS_Shape& plate, double height);
// The block and its 247 cylinders made and cut in one boolean.
TopoDS_Shape occtSubtract247Cylinders();
// The pocket into the block: prism, cut and faces on one surface merged.
TopoDS_Shape occtPocketIntoBlock(const TopoDS_Shape& block);

}  // namespace bench::modelling
