// The model behind the feedback form: the report being edited and where its
// submission stands. Submitting checks the title, has the sign-in model renew its
// tokens, picks the endpoint by whether an access token is present, posts the
// JSON report and turns the answer into a state. One submission runs at a time;
// a cancelled one changes nothing afterwards. Main thread only.
#pragma once

#include "app/feedback/feedbackaccount.h"
#include "app/feedback/feedbackmodel.h"
#include "app/feedback/feedbackservice.h"
#include "app/feedback/feedbackstate.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

class FeedbackViewModel : public QObject {
    Q_OBJECT
public:
    using State = FeedbackState;
    // answered: the server's answer became the state; false when the submission
    // ended before (title check, unusable address, failed transfer, cancelled).
    using Done = std::function<void(bool answered)>;

    explicit FeedbackViewModel(FeedbackService service, QObject* parent = nullptr);
    ~FeedbackViewModel() override;

    const FeedbackModel& feedback() const { return feedback_; }
    void setFeedback(FeedbackModel feedback);
    const State& state() const { return state_; }
    // False in a build without a feedback server: submitting then says so.
    bool canSend() const { return service_.canSend(); }
    // Whether a submission is running.
    bool hasSubmitTask() const { return task_ != 0; }

    // Cancels the running submission, if any, and returns to idle; the report stays.
    void cancel();
    // Checks the report and sends it with the account's identity. Cancels the one before.
    void submit(FeedbackAccount const& account, Done done = {});
    // Builds, posts and evaluates one report, signed in when a token is given.
    void sendFeedback(std::optional<QString> const& accessToken, QString const& userId, Done done = {});

signals:
    void feedbackChanged();
    void stateChanged();

private:
    quint64 begin();
    void send(quint64 task, std::optional<QString> const& accessToken, QString const& userId, Done done);
    void fail(quint64 task, Done const& done);
    void setState(State state);

    FeedbackService service_;
    FeedbackModel feedback_;
    State state_;
    QNetworkAccessManager* network_;
    quint64 task_ = 0;  // the running submission; 0 when none
    quint64 lastTask_ = 0;
    QPointer<QNetworkReply> reply_;
};
