#include "diagnostic_options.h"

namespace fernwick::cli {

void DiagnosticOptions::declare(CLI::App& command)
{
    command
        .add_option("--connect-to", diagnostics_.connect_to,
                    "Send the requests for HOST:PORT to HOST2:PORT2 instead")
        ->type_name("HOST:PORT:HOST2:PORT2")
        ->allow_extra_args(false);
    command
        .add_option("--cacert", diagnostics_.extra_ca_files,
                    "Trust the certificates in FILE besides the system's")
        ->type_name("FILE")
        ->allow_extra_args(false);
    command.add_flag("--no-connection-reuse", no_connection_reuse_,
                     "Open a new connection for every request (for measuring what reuse gains)");
}

void DiagnosticOptions::apply() const
{
    platform::InternetDiagnostics diagnostics = diagnostics_;
    if (no_connection_reuse_)
        diagnostics.reuse_connections = false;
    platform::set_internet_diagnostics(diagnostics);
}

} // namespace fernwick::cli
