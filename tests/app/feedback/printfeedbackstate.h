// Readable test failures for submission states.
#pragma once

#include "app/feedback/feedbackstate.h"

#include <ostream>

// Lets GoogleTest print a submission state by its name, followed by the quoted text when the state
// is an answer.
inline void PrintTo(FeedbackState const& state, std::ostream* out) {
    // Indexed by the kind's number, so the order must follow the enum's.
    const char* names[] = {"success", "failure", "idle", "loading"};
    *out << names[int(state.kind)];
    if (state.isAnswer()) *out << " \"" << state.text.toStdString() << '"';
}
