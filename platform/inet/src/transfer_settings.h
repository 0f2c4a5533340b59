#pragma once

// The process-wide settings every transfer starts from: the diagnostics of
// inet.h as last set.

#include <memory>
#include <string>

#include "platform/inet.h"

namespace fernwick::platform {

struct TransferSettings {
    InternetDiagnostics diagnostics;
    // The bundle that takes the place of the system's bundle file: the extra
    // certificates, behind the system's own when libcurl has no certificate
    // directory to find those in; null when there are no extra ones and the
    // system's store serves alone.
    std::shared_ptr<const std::string> trusted_certificates;
};

TransferSettings current_transfer_settings();

} // namespace fernwick::platform
