// The program's scroll bars as a Linux desktop draws them: a faint track and a solid,
// rounded handle that stands out from it, so the handle, not the track, is what the eye
// follows. The platform style draws its handle lighter than its track, which reads as a
// handle at the wrong end. Everything else, the bars' layout included, is the platform style's.
#pragma once

#include <QProxyStyle>

class ScrollBarStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Over the style the application has now.
    ScrollBarStyle();

    // Puts the style under every widget of the application, once.
    static void install();

    void drawComplexControl(ComplexControl control, QStyleOptionComplex const* option, QPainter* painter,
                            QWidget const* widget = nullptr) const override;
};
