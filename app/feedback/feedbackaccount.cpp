#include "app/feedback/feedbackaccount.h"

#include "bridge/control/zephancontrol.h"

FeedbackAccount feedbackAccountOf(ZephanControl& control) {
    FeedbackAccount account;
    account.refreshTokensIfNeeded = [](std::function<void()> done) { done(); };
    account.accessToken = [] { return std::optional<QString>(); };
    account.userId = [&control] { return control.userId().value; };
    return account;
}
