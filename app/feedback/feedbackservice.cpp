/*
 * Fills the form's service from the settings.
 */
#include "app/feedback/feedbackservice.h"

#include "app/services/devicesysteminfo.h"
#include "app/services/onlinesettings.h"
#include "app/services/serviceaddress.h"

// The same test guards feedbackRequest, so the form and the request agree on which addresses can
// be used.
bool FeedbackService::canSend() const { return isSecureServiceAddress(api); }

FeedbackService feedbackServiceFrom(OnlineSettings const& settings, QString revision) {
    FeedbackService service;
    service.api = settings.api;
    service.serviceToken = settings.serviceToken;
    service.revision = std::move(revision);
    // Stored as a function, so nothing is gathered here.
    service.deviceDescription = [] { return DeviceSystemInfo::gather().toJson(); };
    return service;
}
