/*
 * Shows one engine option as a side-bar toggle whose on and disabled states are looked up in the
 * controller's sets by uniqueId. A click asks the controller for the opposite state, and a change
 * of the disabled set re-evaluates whether the button is enabled.
 */
#include "app/toolbar/optiontoggle.h"

#include "bridge/control/zephancontrol.h"

zpOptionToogleItem::zpOptionToogleItem(QString image, QString tooltip, int64_t uniqueId, ZephanControl& control,
                                       ColorSchemeWatcher& scheme, QWidget* parent)
    : StyledButton(std::make_unique<ZPSideBarButtonOptionToogleStyle>(uniqueId, tooltip, control), scheme, control,
                   parent),
      tooltip_(std::move(tooltip)), uniqueId_(uniqueId), control_(control),
      tip_(new OverlayToolTip(*this, tooltip_, OverlayToolTip::Orientation::side, scheme)),
      confirmation_(new OverlayConfermationTip(*this, tooltip_, OverlayConfermationTip::Orientation::side, scheme)) {
    setObjectName(tooltip_);
    setAccessibleName(tooltip_);
    setImage(std::move(image), 20);
    confirmation_->setShown(showConfirmationTooltip_);
    connect(&control_, &ZephanControl::optionIconDisableChanged, this, &zpOptionToogleItem::followDisabled);
    // The signal reports only later changes, so the starting state is read once here.
    followDisabled();
    connect(this, &StyledButton::hoverChanged, this, &zpOptionToogleItem::setHovering);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Read from the controller at click time, so a switch made by the engine since the last
        // click counts.
        const bool on = control_.optionIconActive().contains(uniqueId_);
        setHovering(false);
        control_.toggleOptionIcon(uniqueId_, !on);
    });
}

void zpOptionToogleItem::setHovering(bool hovering) {
    isHovering_ = hovering;
    tip_->setShown(hovering);
}

void zpOptionToogleItem::followDisabled() { setEnabled(!control_.optionIconDisable().contains(uniqueId_)); }
