#include "app/shell/windowappearance.h"

#include "app/services/analytics.h"
#include "app/services/userid.h"

#include <cstdio>

void reportWindowAppearance(const UserId& user, Analytics& analytics) {
    if (user.newUser()) analytics.sendUserActivation(user.userId());
    analytics.sendAppActivation(user.userId());
    // The one line the program itself writes to standard output; diagnostics go to the log.
    std::printf("UserID %s\n", user.userId().toUtf8().constData());
    std::fflush(stdout);
}
