// The request that carries one report: signed in, "/feedback" with the user's
// access token; anonymous, "/feedback_email" with the configured token. Both are
// POSTs of JSON that give up after 60 seconds.
#pragma once

#include "app/feedback/feedbackservice.h"

#include <QNetworkRequest>

#include <optional>

inline constexpr int feedbackTimeoutMilliseconds = 60'000;

// None when the base address gives no usable http or https address.
std::optional<QNetworkRequest> feedbackRequest(FeedbackService const& service,
                                               std::optional<QString> const& accessToken);
