/*
 * Carries a feedback report from the form to a final state, with a task number deciding whose
 * results still count. submit() takes a number, checks the service and the title, waits for the
 * token refresh and hands over to send(), which posts the report; sendFeedback() goes to send()
 * directly. The refresh and the reply each compare their own number with task_ and, on a mismatch,
 * only report false through done. Endings set task_ to 0 before the new state is announced, so a
 * listener to stateChanged already finds no submission running.
 */
#include "app/feedback/feedbackviewmodel.h"

#include "app/feedback/feedbackanswer.h"
#include "app/feedback/feedbackpayload.h"
#include "app/feedback/feedbackrequest.h"
#include "engine/localization.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

QString localized(const char* key) { return QString::fromStdString(Localization::localized(key)); }

void finish(FeedbackViewModel::Done const& done, bool answered) {
    if (done) done(answered);
}

}  // namespace

FeedbackViewModel::FeedbackViewModel(FeedbackService service, QObject* parent)
    : QObject(parent), service_(std::move(service)), network_(new QNetworkAccessManager(this)) {}

FeedbackViewModel::~FeedbackViewModel() {
    // A reply in flight must not come back into a half-destroyed model.
    task_ = 0;
    if (reply_) {
        // Disconnecting comes first because abort() emits finished at once, which would run the
        // reply's handler on this object.
        reply_->disconnect(this);
        reply_->abort();
    }
}

void FeedbackViewModel::setFeedback(FeedbackModel feedback) {
    feedback_ = std::move(feedback);
    emit feedbackChanged();
}

void FeedbackViewModel::setState(State state) {
    state_ = std::move(state);
    emit stateChanged();
}

// Numbers come from lastTask_, which only grows, so none is reused after cancel() has put task_
// back to 0. With task 1 posted, the next call sets task_ to 2 and aborts; the handler of 1 runs
// inside abort(), sees 2 and leaves the state alone.
quint64 FeedbackViewModel::begin() {
    // The new task first: the reply aborted here finishes as a stale one.
    task_ = ++lastTask_;
    if (reply_) reply_->abort();
    return task_;
}

void FeedbackViewModel::cancel() {
    task_ = 0;
    // The aborted reply finishes as a stale task: it leaves the state alone.
    if (reply_) reply_->abort();
    setState(State::idle());
}

void FeedbackViewModel::submit(FeedbackAccount const& account, Done done) {
    const quint64 task = begin();
    setState(State::loading());
    if (!service_.canSend()) {
        task_ = 0;
        setState(State::failure(localized(feedbackNotInThisBuild)));
        return finish(done, false);
    }
    if (feedback_.title.isEmpty()) {
        task_ = 0;
        setState(State::failure(localized("Please enter a title")));
        return finish(done, false);
    }
    // The refresh may answer after this model is gone, so its callback holds a guarded pointer.
    QPointer<FeedbackViewModel> self(this);
    auto accessToken = account.accessToken;
    auto userId = account.userId;
    auto refreshed = [self, task, accessToken, userId, done] {
        if (!self || self->task_ != task) return finish(done, false);
        // Token and user id are asked for only now, to get those in force after the refresh.
        self->send(task, accessToken ? accessToken() : std::nullopt, userId ? userId() : QString(), done);
    };
    if (account.refreshTokensIfNeeded)
        account.refreshTokensIfNeeded(std::move(refreshed));
    else
        refreshed();
}

void FeedbackViewModel::sendFeedback(std::optional<QString> const& accessToken, QString const& userId, Done done) {
    send(begin(), accessToken, userId, std::move(done));
}

void FeedbackViewModel::fail(quint64 task, Done const& done) {
    if (task_ == task) task_ = 0;
    setState(State::failure(localized(feedbackUnexpectedError)));
    finish(done, false);
}

void FeedbackViewModel::send(quint64 task, std::optional<QString> const& accessToken, QString const& userId,
                             Done done) {
    setState(State::loading());
    const auto request = feedbackRequest(service_, accessToken);
    if (!request) return fail(task, done);
    // The report as it is now: edits made since the submit press go with it.
    FeedbackPayload payload;
    payload.feedback = feedback_;
    payload.userId = userId;
    payload.commit = service_.revision;
    if (service_.deviceDescription) payload.properties = service_.deviceDescription();

    QNetworkReply* reply = network_->post(*request, payload.encoded());
    reply_ = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, task, done] {
        reply->deleteLater();
        if (reply_ == reply) reply_ = nullptr;
        if (task_ != task) return finish(done, false);
        // An error status such as 500 is still an answer: feedbackStateForAnswer judges it and
        // done gets true.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status: the transfer itself failed (no connection, time-out, aborted).
        if (!status.isValid()) return fail(task, done);
        task_ = 0;
        setState(feedbackStateForAnswer(status.toInt(), reply->readAll()));
        finish(done, true);
    });
}
