// What a submission asks of the sign-in model and the anonymous identifier: fresh
// tokens, the current access token (none when nobody is signed in) and the user
// identifier. The controller's own are bound by feedbackAccountOf.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class ZephanControl;

struct FeedbackAccount {
    // Renews the signed-in user's tokens when they need it; done runs on the main
    // thread afterwards, at once when nothing needs renewing.
    std::function<void(std::function<void()> done)> refreshTokensIfNeeded;
    std::function<std::optional<QString>()> accessToken;
    std::function<QString()> userId;
};

// The controller's sign-in model and user identifier; the controller must outlive it.
FeedbackAccount feedbackAccountOf(ZephanControl& control);
