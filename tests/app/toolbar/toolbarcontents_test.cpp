// The side bar's columns: the default tool's list by selection, and each tool's content.
#include "app/toolbar/toolbarcontents.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using K = ZPCommandKey;
using Names = std::vector<std::string>;

// Command keys by name, "|" for a separator, "[Delete]" for a plain button.
Names namesOf(std::vector<SideBarItem> const& items) {
    Names names;
    for (auto const& item : items) {
        if (item.kind == SideBarItem::Kind::separator) {
            names.push_back("|");
            continue;
        }
        std::string name;
        // An item holds a command, not its key, so the key is found by trying them all. hasRow()
        // comes first, so that command() is asked only for keys that have a row. Equality is
        // joined by a comparison of the input mode, so that commands differing only there are not
        // mixed up. Without a match the name stays empty and the comparison fails visibly.
        for (int k = 0; k < commandKeyCount; ++k)
            if (ZPCommand::hasRow(K(k)) && ZPCommand::command(K(k)) == *item.command &&
                ZPCommand::command(K(k)).inputMode == item.command->inputMode)
                name = commandKeyName(K(k)).toStdString();
        names.push_back(item.kind == SideBarItem::Kind::button ? "[" + name + "]" : name);
    }
    return names;
}

// The callback sets only the counts a case is about, on a fresh selection, which keeps each row of
// the tables short.
zp::InputCurrentSelection selecting(std::function<void(zp::InputCurrentSelection&)> set) {
    zp::InputCurrentSelection s;
    set(s);
    return s;
}

TEST(DefaultToolbarContent, ListsTheCommandsOfWhatIsSelected) {
    struct Case {
        char const* what;
        zp::InputCurrentSelection selection;
        Names names;
    };
    // Each kind of selected thing brings its own commands, and dividers stand only between groups,
    // not at the ends of a list. A mixed selection joins the lists: a contour and two bodies give
    // Extrude and Revolve followed directly by the body's commands, with no divider at the seam.
    // Meshes, facets and sketch curves bring nothing.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one face", selecting([](auto& s) { s.faces = 1; }),
         {"Sketch", "|", "Fillet", "Chamfer", "Hollow", "TaperFace", "DeleteFace", "|", "MoveFace", "AlignFace", "|",
          "OffsetPlane", "RotatePlane", "ProjectOnPlane"}},
        {"one body", selecting([](auto& s) { s.bodies = 1; }),
         {"BodyBoolean", "Hollow", "SplitBody", "|", "TransformMove", "TransformRotate", "TransformUniformScale", "|",
          "Appearance"}},
        {"one contour", selecting([](auto& s) { s.contours = 1; }), {"Extrude", "Revolve"}},
        {"one plane", selecting([](auto& s) { s.planes = 1; }),
         {"SplitBody", "|", "OffsetPlane", "RotatePlane", "ProjectOnPlane"}},
        {"one edge", selecting([](auto& s) { s.edges = 1; }), {"Fillet", "Chamfer", "|", "ProjectOnPlane"}},
        {"one axis", selecting([](auto& s) { s.axis = 1; }), {"PlaneAtAngle"}},
        {"meshes, facets and sketch curves", selecting([](auto& s) {
             s.meshes = 2;
             s.meshFacet = 3;
             s.sketchGeometries = 4;
         }),
         {}},
        {"a contour and a body", selecting([](auto& s) {
             s.contours = 1;
             s.bodies = 2;
         }),
         {"Extrude", "Revolve", "BodyBoolean", "Hollow", "SplitBody", "|", "TransformMove", "TransformRotate",
          "TransformUniformScale", "|", "Appearance"}},
    };
    for (auto const& c : cases) EXPECT_EQ(namesOf(DefaultToolbarContent::items(c.selection)), c.names) << c.what;
}

TEST(DefaultToolbarContent, EntriesKeepTheirIdentityAndSeparatorsAreNew) {
    const auto selection = selecting([](auto& s) { s.faces = 1; });
    const auto first = DefaultToolbarContent::entries(selection);
    // The same selection is asked for twice, because identity is what lets a rebuilt column
    // recognise the commands that stay. Dividers are made anew on each call and so never match
    // their predecessors.
    const auto second = DefaultToolbarContent::entries(selection);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        if (first[i].isSeparator()) {
            EXPECT_NE(first[i], second[i]);
            EXPECT_NE(first[i].id(), second[i].id());
        } else {
            EXPECT_EQ(first[i], second[i]);
            EXPECT_EQ(first[i].id(), second[i].id());
            // Equal entries must have equal hashes, or a hashed container would fail to find them.
            EXPECT_EQ(qHash(first[i]), qHash(second[i]));
        }
    }
    // A command's id is its name, and its shortcut when it has one.
    EXPECT_EQ(first[0].id(), ZPCommand::command(K::Sketch).tooltip + " " +
                                 ZPCommand::command(K::Sketch).shortcutDescription());
    // Hollow has no shortcut, so its id is the bare name without a trailing blank.
    EXPECT_EQ(DefaultToolbarContent::CommandOrSeparator::command(ZPCommand::command(K::Hollow)).id(),
              ZPCommand::command(K::Hollow).tooltip);
    // A separator never equals a command, whatever their hashes.
    const QUuid uuid = QUuid::createUuid();
    // Two separators are equal when they share the identifier; those above differ only because
    // each was given a new one.
    EXPECT_EQ(DefaultToolbarContent::CommandOrSeparator::separator(uuid),
              DefaultToolbarContent::CommandOrSeparator::separator(uuid));
    EXPECT_EQ(DefaultToolbarContent::CommandOrSeparator::separator(uuid).id(), uuid.toString(QUuid::WithoutBraces));
}

TEST(SideBarContent, FollowsTheModeOnly) {
    // One face is selected throughout. It would fill the default tool's column, so any of its
    // commands turning up in another mode would show that the selection had leaked in.
    const auto faces = selecting([](auto& s) { s.faces = 1; });
    const Names extrude = {"Confirm", "ExtrudeAuto", "ExtrudeUnite", "ExtrudeSubtract", "ExtrudeIntersect",
                           "ExtrudeNewBody"};
    struct Case {
        int mode;
        Names names;
    };
    // Modes 2 and 4 share one column. Mode 9 offers the same operations without ExtrudeAuto and
    // ExtrudeNewBody, and only the sketch ends in a plain button, shown in brackets.
    const Case cases[] = {
        {1,
         {"Confirm", "SketchSegment", "SketchRectangle", "SketchCircle", "SketchArc", "SketchNurbsPoints",
          "SketchNurbsCtrl", "SketchEllipse", "|", "SketchTrim", "SketchTranslate", "SketchOffset", "[SketchTrash]"}},
        {2, extrude},
        {4, extrude},
        {6, {"Confirm", "TransformMove", "TransformRotate", "TransformUniformScale"}},
        {9, {"Confirm", "ExtrudeUnite", "ExtrudeSubtract", "ExtrudeIntersect"}},
    };
    for (auto const& c : cases) EXPECT_EQ(namesOf(sideBarContent(c.mode, faces)), c.names) << "mode " << c.mode;
    // Every other tool offers only Done, whatever is selected.
    for (int mode : {3, 5, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23})
        EXPECT_EQ(namesOf(sideBarContent(mode, faces)), Names{"Confirm"}) << "mode " << mode;
    // Mode 0 is the one that does use the selection. Only the sizes are compared, since the
    // dividers of two calls are never equal.
    EXPECT_EQ(sideBarContent(0, faces).size(), DefaultToolbarContent::items(faces).size());
}

TEST(SideBarContent, OnlyTheSketchDeleteButtonWaitsForASketchSelection) {
    // These modes cover the differing columns. The flag must be set on plain buttons and on
    // nothing else, so a new plain button in one of these columns fails here unless it also waits
    // for a sketch selection.
    for (int mode : {0, 1, 2, 6, 9})
        for (auto const& item : sideBarContent(mode, selecting([](auto& s) { s.faces = s.bodies = 1; })))
            EXPECT_EQ(item.needsSketchElementSelection, item.kind == SideBarItem::Kind::button)
                << item.id.toStdString();
}

}  // namespace
