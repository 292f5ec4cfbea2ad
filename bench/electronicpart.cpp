/*
 * Models a chip package in millimetres with OCCT and writes it to a STEP file. A chamfered box is
 * fused with 80 bent pins, made for the +x side and turned about z for the others, and 16 shallow
 * round marks are then cut into its top. The order matters: the cut takes the fused shape as its
 * argument. The STEP writer builds the part afresh on each call and silences OCCT's shared
 * messenger while it works.
 */
#include "bench/electronicpart.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPControl_Writer.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

namespace bench {

namespace {

constexpr double kBody = 12, kHeight = 1.6;
constexpr int kPinsPerSide = 20;
constexpr double kPitch = 0.5, kPinWidth = 0.22, kPinThickness = 0.15, kReach = 1.6, kFoot = 0.6;

// One pin leaving the body's +x side at y, as a bent strip: in from the side, out,
// down to the board and out along it.
TopoDS_Shape pin(double y) {
    // The strip starts 0.3 inside the body, at x = 5.7, so that pin and body overlap in volume and
    // do not merely touch. It drops at x1 = 7.0 and the foot ends at x2 = 7.6.
    const double x0 = kBody / 2 - 0.3, x1 = kBody / 2 + kReach - kFoot, x2 = kBody / 2 + kReach;
    const double top = kHeight / 2, t = kPinThickness;
    BRepBuilderAPI_MakePolygon outline;
    for (auto [x, z] : {std::pair{x0, top}, {x1, top}, {x1, t}, {x2, t}, {x2, 0.0}, {x1 - t, 0.0}, {x1 - t, top - t},
                        {x0, top - t}})
        outline.Add(gp_Pnt(x, y - kPinWidth / 2, z));
    outline.Close();
    return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(outline.Wire(), true).Face(), gp_Vec(0, kPinWidth, 0)).Shape();
}

}  // namespace

TopoDS_Shape electronicPart() {
    // The body stands off the board by the pins' thickness, its top edges chamfered.
    TopoDS_Shape body =
        BRepPrimAPI_MakeBox(gp_Pnt(-kBody / 2, -kBody / 2, 0.1), kBody, kBody, kHeight - 0.1).Shape();
    BRepFilletAPI_MakeChamfer chamfer(body);
    // The explorer walks the edges of the whole box, so the sides and the bottom get the same 0.2
    // as the top.
    for (TopExp_Explorer it(body, TopAbs_EDGE); it.More(); it.Next()) chamfer.Add(0.2, TopoDS::Edge(it.Current()));
    body = chamfer.Shape();

    TopTools_ListOfShape arguments, pins, dimples;
    arguments.Append(body);
    for (int side = 0; side < 4; ++side) {
        gp_Trsf turn;
        turn.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), side * M_PI / 2);
        for (int i = 0; i < kPinsPerSide; ++i) {
            // Centres the row on the side: i = 0 gives -4.75 and i = 19 gives 4.75, within the
            // body's half width of 6.
            const double y = (i - (kPinsPerSide - 1) / 2.0) * kPitch;
            pins.Append(BRepBuilderAPI_Transform(pin(y), turn, true).Shape());
        }
    }
    BRepAlgoAPI_Fuse fuse;
    fuse.SetArguments(arguments);
    // All the pins go in as tools of one fuse, so the body is not rebuilt 80 times.
    fuse.SetTools(pins);
    fuse.Build();

    // The pin-one mark and the mould's ejector marks.
    TopTools_ListOfShape withPins;
    withPins.Append(fuse.Shape());
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double r = i == 0 && j == 0 ? 0.5 : 0.25;
            // Centres fall at -4.5, -1.5, 1.5 and 4.5 both ways. The cylinder starts 0.1 below the
            // top and is 1 high, so it sticks out above and leaves a mark 0.1 deep with no
            // coincident top faces.
            const gp_Pnt base(-kBody / 2 + 1.5 + i * 3, -kBody / 2 + 1.5 + j * 3, kHeight - 0.1);
            dimples.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(base, gp_Dir(0, 0, 1)), r, 1).Shape());
        }
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(withPins);
    cut.SetTools(dimples);
    cut.Build();
    return cut.Shape();
}

bool writeElectronicPartStep(const std::string& path) {
    const TopoDS_Shape part = electronicPart();
    if (part.IsNull()) return false;
    // The writer's reports would land in the rows' output; the printers come back after.
    const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
    // A copy, not a reference: the clear below would otherwise empty the saved list too.
    const Message_SequenceOfPrinters printers = messenger->Printers();
    messenger->ChangePrinters().Clear();
    STEPControl_Writer writer;
    // A failed transfer skips the write, and either way the result is held until the printers are
    // back.
    const bool written =
        writer.Transfer(part, STEPControl_AsIs) == IFSelect_RetDone && writer.Write(path.c_str()) == IFSelect_RetDone;
    messenger->ChangePrinters() = printers;
    return written;
}

}  // namespace bench
