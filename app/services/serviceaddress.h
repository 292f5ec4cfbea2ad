// The addresses that tokens, grants and reports are sent to: https only, plain
// http only to this computer (a local test server). Anything else would send
// credentials in the clear.
#pragma once

#include <QUrl>

bool isSecureServiceAddress(const QUrl& url);
