/*
 * Binds the three account functions to one controller by reference, so each call reads the sign-in
 * state of that moment, not that of the binding.
 */
#include "app/feedback/feedbackaccount.h"

#include "bridge/control/zephancontrol.h"

FeedbackAccount feedbackAccountOf(ZephanControl& control) {
    FeedbackAccount account;
    account.refreshTokensIfNeeded = [&control](std::function<void()> done) {
        control.authViewModel().asyncRefreshTokensIfNeeded(std::move(done));
    };
    account.accessToken = [&control] { return control.authViewModel().accessToken(); };
    account.userId = [&control] { return control.userId().userId(); };
    return account;
}
