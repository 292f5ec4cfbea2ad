// The info bar and the geometry readout on the real engine and bridge: the engine
// measures the selected edge, the bridge formats it in the current unit, and the
// unit menu sends the engine a new unit, which empties the selection and comes
// back in the grid label and the next measurement.
#include "app/commands/geometryinfoview.h"
#include "app/commands/gridsizeview.h"
#include "app/commands/infoview.h"
#include "bridge/control/zephancontrol.h"
#include "bridge/engineforwarder.h"
#include "bridge/qtbridge.h"
#include "engine/engine.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/tools/selection.h"
#include "tests/support/toolfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

namespace {

class BarsOnTheEngine : public zp::test::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        engine().bridge = std::make_shared<zp::QtBridge>();
    }

    // The measurements of each edge in turn, as the readout shows them.
    std::set<QString> edgeReadouts(int body, unsigned elementId, GeometryInfoView const& readout) {
        std::set<QString> shown;
        for (int edge : zp::parasolid::bodyEdges(body)) {
            engine().selection->select(zp::ZephanId(zp::ZephanId::Type::Edge, elementId, edge), false);
            EXPECT_TRUE(readout.isVisible());
            shown.insert(readout.text());
        }
        return shown;
    }
};

TEST_F(BarsOnTheEngine, TheReadoutMeasuresInTheUnitTheBarChooses) {
    EngineForwarder calls;
    ZephanControl control(calls);
    ColorSchemeWatcher scheme;
    QWidget window;
    auto* bar = new InfoView(control, scheme, &window);
    auto* readout = new GeometryInfoView(control, scheme, 1.0, &window);
    bar->move(300, 300);
    window.resize(600, 400);
    window.show();
    QApplication::processEvents();

    auto settings = engine().configuration;
    settings.units.length = zp::UnitLength::Millimeter;
    calls.setConfiguration(settings);
    EXPECT_EQ(bar->gridSizeView()->unitLabel()->text(), "mm");

    auto box = addBox({0, 0, 0}, {0.02, 0.01, 0.03});
    EXPECT_EQ(edgeReadouts(box->bodyTag, box->zephanId.elementId, *readout),
              (std::set<QString>{"Length: 10.00 mm", "Length: 20.00 mm", "Length: 30.00 mm"}));

    QGuiApplication::clipboard()->setText("before");
    QTest::mouseClick(readout, Qt::LeftButton, {}, readout->rect().center());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(" mm"));
    EXPECT_FALSE(QGuiApplication::clipboard()->text().startsWith("Length"));

    bar->unitButton()->click();
    QTest::mouseClick(bar->unitMenu()->row(zp::UnitLength::Inch), Qt::LeftButton);
    EXPECT_EQ(engine().configuration.units.length, zp::UnitLength::Inch);
    EXPECT_FALSE(control.geometryInfo()) << "a new unit empties the selection";
    EXPECT_FALSE(readout->isVisible());
    EXPECT_EQ(bar->gridSizeView()->unitLabel()->text(), "in");
    EXPECT_TRUE(bar->unitMenu()->isVisible());
    EXPECT_EQ(edgeReadouts(box->bodyTag, box->zephanId.elementId, *readout),
              (std::set<QString>{"Length: 0.39 in", "Length: 0.79 in", "Length: 1.18 in"}));

    // The unit already chosen, chosen again: sent again, and the selection empties again.
    QTest::mouseClick(bar->unitMenu()->row(zp::UnitLength::Inch), Qt::LeftButton);
    EXPECT_FALSE(control.geometryInfo());
    EXPECT_EQ(bar->gridSizeView()->unitLabel()->text(), "in");
}

}  // namespace
