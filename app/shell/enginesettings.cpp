/*
 * Builds the engine's configuration as a plain value from asset colours of one scheme plus fixed
 * widths, units and tolerances. The measurement system comes in as a number, read separately from
 * the user settings, so a later change of theme or units takes effect only through a newly built
 * record.
 */
#include "app/shell/enginesettings.h"

#include "app/services/usersettings.h"
#include "app/shell/assets.h"
#include "app/shell/hexcolor.h"


#include <numbers>

zp::ZephanConfiguration makeEngineSettings(ColorScheme scheme, int measurementSystem) {
    auto c4 = [scheme](AssetColor name) { return float4Of(Assets::color(name, scheme)); };
    // The mesh and the construction line keep their dark look in both schemes.
    auto dark4 = [](AssetColor name) { return float4Of(Assets::color(name, ColorScheme::Dark)); };
    // Forces alpha to 1: (0.2, 0.4, 0.6, 0.5) becomes (0.2, 0.4, 0.6, 1). The default body and the
    // mesh go through it; the other colours keep the alpha of their asset.
    auto c3 = [](zp::float4 v) { return zp::float4{v.x, v.y, v.z, 1}; };

    zp::ZephanConfiguration settings;
    settings.gridMode = 0;
    settings.bodyDefaultColor = c3(c4(AssetColor::mvlBodyDefault));
    settings.bodySelectedColor = c4(AssetColor::mvlBodySelected);
    settings.edgeColor = c4(AssetColor::mvlEdge);
    settings.edgeSelectedColor = c4(AssetColor::mvlEdgeSelected);
    settings.planeColor = c4(AssetColor::mvlPlane);
    settings.meshColor = c3(dark4(AssetColor::mvlMesh));
    settings.edgeLineWidth = 1.5f;
    settings.contourColor = c4(AssetColor::mvlContour);
    settings.contourHighlightColor = c4(AssetColor::mvlContourHighlight);
    settings.contourSelectedColor = c4(AssetColor::mvlContourSelected);
    settings.sketchColor = c4(AssetColor::mvlSketch);
    settings.sketchConstructionColor = c4(AssetColor::mvlSketchConstrution);
    settings.sketchConstructionLineColor = dark4(AssetColor::mvlSketchConstrutionLine);
    settings.sketchTextColor = c4(AssetColor::mvlSketchText);
    settings.lineWidth = 1.5f;
    settings.gridColor = c4(AssetColor::mvlGrid);
    // No value is refused: 2 gives millimetres as 0 does, 3 inches as 1 does.
    settings.units.length = (measurementSystem & 1) ? zp::UnitLength::Inch : zp::UnitLength::Millimeter;
    settings.units.degree = zp::UnitAngle::Degree;
    // In radians, 6 degrees or a sixtieth of a turn, though the unit set above is degrees.
    settings.maxMeshAngleError = std::numbers::pi / 30;
    settings.maxMeshChordalError = 0.0001;
    return settings;
}

int storedMeasurementSystem() { return int(UserSettings::standard().measurementSystem()); }
