// The shapes and OCCT work of the modelling rows, in millimetres like the layer: used
// as the in-process reference of morvel_bench and run alone by morvel_occt_bench, so
// the same rows can also be compared across separate processes.
#pragma once

#include <TopoDS_Shape.hxx>

#include <array>
#include <string>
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

// A 10 mm block perforated by 20 x 15 blind holes of 1.5 mm radius and a pocket into
// its top face: the shapes of the pocket preview family.
inline constexpr int kPerforatedX = 20, kPerforatedY = 15;
inline constexpr double kPerforatedZ = 0.01, kPerforatedRadius = 0.0015, kPocketDepth = 0.005;
inline constexpr double kDeepHole = 0.008, kShallowHole = 0.003;

// How the pocket meets the holes. Across: a 5 mm deep square whose sides cross holes.
// Around: a 5 mm deep rectangle whose walls clear every hole, the holes inside it
// swallowed. Slot: a strip one spacing wide from side face to side face round one row
// of 20 holes, 5 mm deep. Through: the rectangle round 16 holes through the block.
enum class PocketKind { across, around, slot, through };

struct PerforatedPocket {
    double spacing;    // metres between neighbouring hole centres
    int holes;         // across: holes its sides cross, 1 or 4 (n - 1) round n by n
                       // holes; otherwise holes inside it: around 1, 4, 16 or 40
                       // (8 by 5), the slot 20, through 16
    bool deeperHoles;  // holes deeper than a 5 mm pocket, else shallower
    PocketKind kind = PocketKind::across;
};

// Every shape of the family: holes 5, 10 and 20 mm apart, deeper and shallower than
// the pocket; pockets across 1, 4, 16 and 40 of them, around as many, the slot and
// the pocket through.
std::vector<PerforatedPocket> perforatedPockets();
// The shape's row name under `row`: row/spacing mm/holes crossed/deep or shallow for
// the pockets across, row/spacing mm/around holes/..., row/spacing mm/slot/... and
// row/spacing mm/through/...
std::string perforatedRowName(const std::string& row, const PerforatedPocket& shape);
// The block's size and the base point of each hole's cylinder, (x, y, z) triples in
// metres; each cylinder rises from its base through the top face.
std::array<double, 3> perforatedBlockSize(const PerforatedPocket& shape);
std::vector<double> perforatedHoleBases(const PerforatedPocket& shape);
double perforatedHoleHeight(const PerforatedPocket& shape);
// The pocket's rectangle on the top face: x0, y0, x1, y1 in metres.
std::array<double, 4> perforatedPocketSquare(const PerforatedPocket& shape);
// How far the pocket goes down from the top face, metres.
double perforatedPocketDepth(const PerforatedPocket& shape);
TopoDS_Shape occtPerforatedBlock(const PerforatedPocket& shape);
// The pocket into the block: prism, cut and faces on one surface merged.
TopoDS_Shape occtPocketIntoPerforatedBlock(const TopoDS_Shape& block, const PerforatedPocket& shape);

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
// The same with each cylinder a prism of a circle face, as the extrude tool makes it.
TopoDS_Shape occtSubtract247CirclePrisms();
// The pocket into the block: prism, cut and faces on one surface merged.
TopoDS_Shape occtPocketIntoBlock(const TopoDS_Shape& block);

}  // namespace bench::modelling
