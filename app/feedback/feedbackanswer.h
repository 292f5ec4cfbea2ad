// The server's answer to a report as the form shows it: any 2xx status is a
// success; otherwise the JSON body's non-empty "message" is shown as written,
// and anything else gives the fixed fallback. These texts are not looked up.
#pragma once

#include "app/feedback/feedbackstate.h"

#include <QByteArray>

inline constexpr char feedbackSubmitted[] = "Feedback submitted successfully!";
inline constexpr char feedbackUnexpectedError[] = "Unexpected error. Please try again later...";

// status: the HTTP status, 0 when the answer was not HTTP. A body that is not JSON
// prints "Failed to parse JSON: " and the reason.
FeedbackState feedbackStateForAnswer(int status, QByteArray const& body);
