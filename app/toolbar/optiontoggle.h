// A tool's own on/off option in the side bar. Its state lives in the controller's
// set of active options, which the engine reads back; the engine may also switch
// or disable the option itself, and the toggle follows at once.
#pragma once

#include "app/toolbar/buttonstyles.h"
#include "app/toolbar/overlaytips.h"

class zpOptionToogleItem : public StyledButton {
    Q_OBJECT
public:
    // image: the name of the option's picture; tooltip: its label as the engine sent it.
    zpOptionToogleItem(QString image, QString tooltip, int64_t uniqueId, ZephanControl& control,
                       ColorSchemeWatcher& scheme, QWidget* parent = nullptr);

    int64_t uniqueId() const { return uniqueId_; }
    QString const& tooltip() const { return tooltip_; }
    bool isHovering() const { return isHovering_; }
    OverlayToolTip& tip() { return *tip_; }

private:
    void setHovering(bool hovering);
    void followDisabled();

    QString tooltip_;
    int64_t uniqueId_;
    ZephanControl& control_;
    bool isHovering_ = false;
    bool showConfirmationTooltip_ = false;
    OverlayToolTip* tip_;
    OverlayConfermationTip* confirmation_;
};
