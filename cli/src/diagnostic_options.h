#pragma once

// The diagnostic options of every command that makes requests:
//   --connect-to HOST:PORT:HOST2:PORT2   (repeatable) send HOST:PORT's requests to HOST2:PORT2
//   --cacert FILE                        trust the certificates in FILE besides the system's
//   --no-connection-reuse                a new connection for every request (for measuring)

#include <CLI/CLI.hpp>

#include "platform/inet.h"

namespace fernwick::cli {

class DiagnosticOptions {
public:
    // Declares the options on a command; parsing stores their values here.
    void declare(CLI::App& command);
    // Makes the options the internet layer's settings for this process.
    void apply() const;

private:
    platform::InternetDiagnostics diagnostics_ = platform::internet_diagnostics();
    bool no_connection_reuse_ = false;
};

} // namespace fernwick::cli
