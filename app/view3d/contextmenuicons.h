// The 16-point monochrome icons of the 3D view's context menu, drawn here in the
// palette's text colour so they follow light and dark themes.
#pragma once

#include <QIcon>

enum class ContextMenuIcon { showAll, hide, hideOthers, zoomToElement, sketch, zoomToFitContent };

QIcon contextMenuIcon(ContextMenuIcon kind);
