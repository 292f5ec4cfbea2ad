// Presents a fresh feedback sheet over the window, whatever it shows, while the
// controller asks for it, and sets the request back when the sheet closes.
#pragma once

#include "app/feedback/feedbackservice.h"

#include <QObject>
#include <QPointer>

class FeedbackView;
class QWidget;
class ZephanControl;

class FeedbackPresenter : public QObject {
    Q_OBJECT
public:
    // window: what the sheet belongs to. Until a service is set, reports go nowhere
    // and end in the form's failure alert.
    FeedbackPresenter(ZephanControl& control, QWidget& window);

    void setService(FeedbackService service) { service_ = std::move(service); }
    // The sheet while it is up, else none.
    FeedbackView* view() const;

private:
    void present();

    ZephanControl& control_;
    QWidget& window_;
    FeedbackService service_;
    QPointer<FeedbackView> view_;
};
