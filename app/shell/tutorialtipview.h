// The tutorial tip of the open project's view: while the controller offers the
// active tool's video, a tip card in the top trailing corner of the content area
// invites the user to watch it. "Watch Video" opens the video sheet; closing the
// card, or watching, retires tutorial tips for good.
#pragma once

#include "app/shell/colorscheme.h"
#include "app/shell/tipcard.h"

#include <QPointer>
#include <QWidget>

class ZephanControl;

class TutorialTipView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr int kMargin = 16;

    // Lays itself over parent's top trailing corner and follows its size.
    TutorialTipView(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget& parent);

    TipCard* card() const { return card_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void place();

    ZephanControl& control_;
    ColorSchemeWatcher& scheme_;
    QPointer<TipCard> card_;
};
