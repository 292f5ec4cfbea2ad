// The Qt bridge's conversions: what each engine operation hands the delegates.
#include "bridge/bridgerelay.h"
#include "bridge/qtbridge.h"
#include "engine/element.h"
#include "tests/support/recordingdelegates.h"

#include <gtest/gtest.h>

#include <memory>

namespace zp::test {
namespace {

// An element whose constructor fills in the id, visibility and name that the element list carries,
// so a test can state them without any geometry.
class NamedElement : public Element {
public:
    NamedElement(ZephanId id, VisibilityMode mode, std::string name) {
        zephanId = id;
        visibility = mode;
        elementName = std::move(name);
    }
};

class QtBridgeTest : public ::testing::Test {
protected:
    // The relay is shared by the whole process, while gtest builds a new fixture for every test,
    // so each test hands in the addresses of its own recorders.
    void SetUp() override {
        BridgeRelay::shared().setMeshDelegate(&mesh);
        BridgeRelay::shared().setControlDelegate(&control);
    }
    // Takes the recorders out before the fixture is destroyed; the relay lives on and would
    // otherwise be left with the addresses of dead objects.
    void TearDown() override {
        BridgeRelay::shared().setMeshDelegate(nullptr, nullptr);
        BridgeRelay::shared().setControlDelegate(nullptr, nullptr);
    }
    RecordingMeshDelegate mesh;
    RecordingControlDelegate control;
    QtBridge bridge;
};

TEST_F(QtBridgeTest, NullAndEmptyVectors) {
    // Address-and-count kinds send one message with count 0; per-record kinds send none.
    bridge.triangleVertices(nullptr);
    bridge.transparentTriangleVertices(std::make_shared<std::vector<TransparentMeshElementTriangle>>());
    bridge.text(nullptr);
    bridge.contourVertices(nullptr);
    bridge.polyline(nullptr);
    bridge.polyline(std::make_shared<std::vector<DrawablePolyline>>());
    bridge.symbol(nullptr);
    bridge.tooltip(std::make_shared<std::vector<MeshToolTip>>());
    bridge.temporarySymbol(nullptr);
    bridge.temporaryTooltip(nullptr);
    bridge.temporaryPolyline(nullptr);
    // The whole log is compared, so a message from any of the other calls would show up as an
    // extra entry.
    EXPECT_EQ(mesh.log, (std::vector<std::string>{"triangleVertices 0", "transparentTriangleVertices 0", "text 0",
                                                  "contourVertices 0"}));
}

TEST_F(QtBridgeTest, OneMessagePerPolylineSymbolAndTooltip) {
    auto lines = std::make_shared<std::vector<DrawablePolyline>>();
    lines->emplace_back(ZephanId(3, 1, 1), float4{}, 1.0f, 0, std::vector<float3>{{0, 0, 0}, {1, 0, 0}});
    // The number logged is the polyline's point count. A polyline without points still gets its
    // own message, with 0, whereas a null or empty vector of polylines sends nothing.
    lines->emplace_back(ZephanId(3, 1, 2), float4{}, 1.0f, 0, std::vector<float3>{});
    bridge.temporaryPolyline(lines);
    bridge.symbol(std::make_shared<std::vector<MeshSymbolVertex>>(
        std::vector<MeshSymbolVertex>{{{0, 0, 0}, 2}, {{1, 1, 1}, 5}}));
    // The length 8 is given because construction from a plain literal would stop at the NUL: 3
    // characters, the NUL, 4 characters. The last text ends in the first byte of a two-byte UTF-8
    // sequence, which makes the whole text invalid.
    bridge.tooltip(std::make_shared<std::vector<MeshToolTip>>(std::vector<MeshToolTip>{
        {{0, 0, 0}, "12.50 mm"}, {{0, 0, 0}, std::string("cut\0here", 8)}, {{0, 0, 0}, "bad \xc3"}}));
    EXPECT_EQ(mesh.log, (std::vector<std::string>{"temporaryPolyline 2", "temporaryPolyline 0", "symbol 2", "symbol 5",
                                                  "tooltip 12.50 mm", "tooltip cut", "tooltip "}));
    // In the log a refused text looks like an empty one; isNull() tells them apart. The record
    // itself is still sent.
    EXPECT_TRUE(mesh.tooltips[2].isNull());
}

TEST_F(QtBridgeTest, TextsAreCutAtNulAndRefusedWhenNotUtf8) {
    // 15 characters, the NUL and 4 more make the 20; only the part before the NUL may arrive.
    bridge.setUIErrorMessage(std::string("Face not planar\0junk", 20));
    EXPECT_EQ(control.lastError, QString("Face not planar"));
    // The first two bytes of a three-byte sequence. The call before left a text in lastError, so
    // finding none now shows that the refused text was delivered as no value and replaced the old
    // one.
    bridge.setUIErrorMessage(std::string("\xe2\x82"));
    EXPECT_FALSE(control.lastError.has_value());
    bridge.setUIErrorMessage(std::nullopt);
    EXPECT_FALSE(control.lastError.has_value());
    bridge.setLongOperationProgressMessage(std::string("Opening…"));
    EXPECT_EQ(control.lastProgress, QString::fromUtf8("Opening…"));
}

TEST_F(QtBridgeTest, MessagesNeedBothTitleAndText) {
    struct Case {
        std::optional<std::string> title, message;
        bool sent;
    };
    // The rows share one recorder and their order matters: the first leaves both values set, so
    // the second passes only if a half-filled message clears them. The byte 0xFF occurs nowhere in
    // UTF-8, so the last row's text counts as absent and takes its valid title with it.
    const Case cases[] = {{"Title", "Message", true},
                          {"Title", std::nullopt, false},
                          {std::nullopt, "Message", false},
                          {std::nullopt, std::nullopt, false},
                          {"Title", std::string("\xff"), false}};
    for (auto const& c : cases) {
        bridge.setUIMessage(c.title, c.message);
        EXPECT_EQ(control.lastMessage.has_value(), c.sent);
        EXPECT_EQ(control.lastTitle.has_value(), c.sent);
    }
    // The loop checks only whether values are present; this call checks what they hold.
    bridge.setUIMessage(std::string("Title"), std::string("Message"));
    EXPECT_EQ(control.lastMessage, QString("Message"));
    EXPECT_EQ(control.lastTitle, QString("Title"));
}

TEST_F(QtBridgeTest, GeometryInfoWithAndWithoutIcon) {
    bridge.setGeometryInfo(GeometryInfo{"Length 12.50 mm", std::nullopt, "12.5"});
    EXPECT_EQ(control.lastInfo, QString("Length 12.50 mm"));
    EXPECT_FALSE(control.lastIcon.has_value());
    EXPECT_EQ(control.lastTextToCopy, QString("12.5"));
    // An empty text to copy is still a value: the optional equals QString("") only when it holds
    // something, unlike the absent icon above.
    bridge.setGeometryInfo(GeometryInfo{"Area", "area-icon", ""});
    EXPECT_EQ(control.lastIcon, QString("area-icon"));
    EXPECT_EQ(control.lastTextToCopy, QString(""));
    // No info at all clears the three values that the call before had set.
    bridge.setGeometryInfo(std::nullopt);
    EXPECT_FALSE(control.lastInfo || control.lastIcon || control.lastTextToCopy);
}

TEST_F(QtBridgeTest, PanelIsSentAsJsonOrNotAtAll) {
    bridge.showInputPanel(InputPanel{{{"Draft Angle °", FormatterType::Angle, 8}}, 4});
    // The expected text fixes the format: no spaces, keys in alphabetical order rather than the
    // initializer's, the formatter type as a number, and the degree sign as itself, not as an
    // escape.
    EXPECT_EQ(control.lastPanel,
              QString::fromUtf8(R"({"fields":[{"formatterType":2,"label":"Draft Angle °","uniqueInputID":8}],"uniqueID":4})"));
    control.log.clear();
    // 0xC0 0xAF is an overlong form that UTF-8 forbids. One bad label holds back the whole panel,
    // not just its field; the log was cleared first so that the earlier panel's entry can't hide
    // this.
    bridge.showInputPanel(InputPanel{{{"\xc0\xaf", FormatterType::Length, 1}}, 5});
    EXPECT_TRUE(control.log.empty());
}

TEST_F(QtBridgeTest, OptionsElementsAndIds) {
    bridge.showOptionsIcons({OptionIcon{"Symmetric", "", 3}, OptionIcon{"Flip", "flip", 4}});
    ASSERT_EQ(control.lastOptions.size(), 2);
    EXPECT_EQ(control.lastOptions[0]->label(), "Symmetric");
    EXPECT_TRUE(control.lastOptions[0]->icon().isEmpty());
    EXPECT_EQ(control.lastOptions[1]->uniqueId(), 4);

    bridge.setInputPanelOptions({{1, 2}, {3, -4}});
    EXPECT_EQ(control.lastPanelOptions, (QMap<qint64, qint64>{{1, 2}, {3, -4}}));

    auto visible = std::make_shared<NamedElement>(ZephanId(7, 3, 0), Element::Visible, "Sketch 1");
    auto hidden = std::make_shared<NamedElement>(ZephanId(6, 12, 0), Element::Hidden, "Body");
    bridge.elementDatabaseUpdateToObj({visible, hidden});
    visible->elementName = "renamed later";  // the list was read at the call
    ASSERT_EQ(control.lastElements.size(), 2);
    // The id's three parts are joined with hyphens here, while the recorder's log below prints
    // them with colons.
    EXPECT_EQ(control.lastElements[0]->identifier(), "7-3-0");
    EXPECT_EQ(control.lastElements[0]->name(), "Sketch 1");
    EXPECT_EQ(control.lastElements[0]->visibilityMode(), 1);
    EXPECT_EQ(control.lastElements[1]->identifier(), "6-12-0");
    EXPECT_EQ(control.lastElements[1]->visibilityMode(), 0);

    std::vector<ZephanId> ids{{4, 1, 2}, {6, 1, 0}};
    bridge.selectElements(ids);
    bridge.highlightElements({});
    EXPECT_EQ(control.lastSelected, ids);
    EXPECT_TRUE(control.lastHighlighted.empty());
    // A default id is passed on like any other and logged as three zeros.
    bridge.activeSketch(ZephanId());
    EXPECT_EQ(control.log.back(), "activeSketch 0:0:0");
}

TEST_F(QtBridgeTest, ViewFromANullWorkplaneIsDropped) {
    bridge.setViewFromWorkplane(nullptr, double2{});
    bridge.setViewFromWorkplane(std::make_shared<Workplane>(), double2{1, 2});
    // Two calls but one entry: the null workplane sent nothing, and the call after it was
    // unaffected.
    EXPECT_EQ(control.log, std::vector<std::string>{"setViewFromWorkplane"});
}

}  // namespace
}  // namespace zp::test
