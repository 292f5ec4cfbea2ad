/*
 * Gives single buttons their dialog look through style sheets whose colours come from the palette,
 * so no colour is fixed here.
 */
#include "app/projects/dialogstyle.h"

#include <QPushButton>

void styleProminent(QPushButton& button) {
    button.setProperty("prominent", true);
    // The focus ring must not resize the button: its 2px border is taken from the padding, 5 - 2 =
    // 3 and 16 - 2 = 14.
    button.setStyleSheet(QStringLiteral(
        "QPushButton { background: palette(highlight); color: palette(highlighted-text); border: none;"
        " border-radius: 5px; padding: 5px 16px; }"
        "QPushButton:pressed { background: palette(dark); }"
        "QPushButton:disabled { background: palette(midlight); color: palette(mid); }"
        "QPushButton:focus { border: 2px solid palette(dark); padding: 3px 14px; }"));
}

void styleBorderless(QPushButton& button) {
    // A flat button of the platform style shows no focus; this one keeps its room for the ring.
    button.setStyleSheet(QStringLiteral(
        "QPushButton { background: transparent; border: 2px solid transparent; border-radius: 5px;"
        " padding: 3px 8px; }"
        "QPushButton:pressed { background: palette(midlight); }"
        "QPushButton:focus { border-color: palette(highlight); }"));
}
