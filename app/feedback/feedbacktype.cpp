/*
 * Converts a stored number to a kind and a kind to its title.
 */
#include "app/feedback/feedbacktype.h"

#include "engine/localization.h"

std::optional<FeedbackType> feedbackTypeFromRaw(int raw) {
    // Compared with the listed kinds instead of cast, so 3 gives slow while 7 gives none, not an
    // enum value without a case.
    for (FeedbackType type : allFeedbackTypes)
        if (int(type) == raw) return type;
    return std::nullopt;
}

QString feedbackTypeTitle(FeedbackType type) {
    const char* key = Localization::textKey("Other");
    switch (type) {
        case FeedbackType::other: key = Localization::textKey("Other"); break;
        case FeedbackType::unexpected: key = Localization::textKey("Unexpected Behavior"); break;
        case FeedbackType::crash: key = Localization::textKey("Application Crash"); break;
        case FeedbackType::slow: key = Localization::textKey("Application is Slow"); break;
        case FeedbackType::suggestion: key = Localization::textKey("Suggestion"); break;
    }
    // Looked up on each call; only the untranslated key is chosen above.
    return QString::fromStdString(Localization::localized(key));
}
