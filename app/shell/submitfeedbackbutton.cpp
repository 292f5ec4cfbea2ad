/*
 * A toolbar button that runs the feedback command on the control it was given, which must outlive
 * it.
 */
#include "app/shell/submitfeedbackbutton.h"

#include "app/projects/bubbleandpencilicon.h"
#include "app/shell/assets.h"
#include "app/shell/colorscheme.h"
#include "bridge/control/commandtable.h"
#include "engine/localization.h"

SubmitFeedbackButton::SubmitFeedbackButton(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent)
    : QToolButton(parent) {
    setObjectName(QStringLiteral("submitFeedback"));
    setText(QString::fromStdString(Localization::localized("Submit Feedback")));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(18, 18));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    // The icon is drawn in a fixed colour, so it is made again for each scheme; the first call
    // below covers the scheme already in force.
    auto tint = [this](ColorScheme s) { setIcon(bubbleAndPencilIcon(Assets::color(AssetColor::mvlForeground, s), 18)); };
    tint(scheme.scheme());
    connect(&scheme, &ColorSchemeWatcher::schemeChanged, this, tint);
    // Looked up at each click; a command without an action does nothing.
    connect(this, &QToolButton::clicked, this, [&control] {
        if (auto action = ZPCommand::command(ZPCommandKey::Feedback).action) action(control);
    });
}
