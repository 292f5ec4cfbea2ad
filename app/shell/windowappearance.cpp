#include "app/shell/windowappearance.h"

#include "app/services/analytics.h"
#include "app/services/serviceline.h"
#include "app/services/userid.h"

void reportWindowAppearance(const UserId& user, Analytics& analytics) {
    if (user.newUser()) analytics.sendUserActivation(user.userId());
    analytics.sendAppActivation(user.userId());
    printServiceLine(QStringLiteral("UserID ") + user.userId());
}
