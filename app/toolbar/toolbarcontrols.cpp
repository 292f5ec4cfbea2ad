/*
 * Builds the toolbar's command row once, in the constructor: a Sketch toggle, three drop-down
 * menus filled from a local table, and an Appearance toggle. Every widget is handed the same
 * controller and colour scheme and has this row as its parent.
 */
#include "app/toolbar/toolbarcontrols.h"

#include "app/toolbar/commandtoggles.h"
#include "app/toolbar/dropdownmenu.h"
#include "engine/localization.h"

#include <QHBoxLayout>

namespace {

using Localization::textKey;

using K = ZPCommandKey;

std::vector<ZPCommand> commandsOf(std::initializer_list<K> keys) {
    std::vector<ZPCommand> commands;
    for (K key : keys) commands.push_back(ZPCommand::command(key));
    return commands;
}

// The text is looked up at the time of the call, so the menus get their tooltips in the language
// current at construction.
QString translated(char const* key) { return QString::fromStdString(Localization::localized(key)); }

}  // namespace

ToolbarControls::ToolbarControls(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ToolbarControls"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(new zpToogleItemToolbar(ZPCommand::command(K::Sketch), control, scheme, this));
    struct Group {
        char const* image;
        char const* tooltip;
        std::vector<ZPCommand> commands;
    };
    // The order here is the order in the row and in menus(). These lists do not depend on the
    // selection, and also hold ConvertMeshToBody and Mirror, which the side bar's default column
    // does not offer.
    const Group groups[] = {
        {"main-modelling", textKey("Modelling"),
         commandsOf({K::Extrude, K::Revolve, K::Fillet, K::Chamfer, K::BodyBoolean, K::Hollow, K::SplitBody,
                     K::TaperFace, K::DeleteFace, K::ConvertMeshToBody})},
        {"main-transform", textKey("Transform"),
         commandsOf({K::TransformMove, K::TransformRotate, K::TransformUniformScale, K::Mirror, K::MoveFace,
                     K::AlignFace})},
        {"main-construction", textKey("Construction"),
         commandsOf({K::OffsetPlane, K::RotatePlane, K::PlaneAtAngle, K::ProjectOnPlane})},
    };
    for (auto const& group : groups) {
        auto* menu = new zpDropDownMenuCommand(QString::fromLatin1(group.image), translated(group.tooltip),
                                               group.commands, zpDropDownMenuCommand::Edge::bottom, control, scheme,
                                               this);
        // menus_ only points to the menus; the parent widget owns and deletes them.
        menus_.push_back(menu);
        row->addWidget(menu);
    }
    row->addWidget(new zpToogleItemToolbar(ZPCommand::command(K::Appearance), control, scheme, this));
}
