#include "diagnostic_options.h"

#include <fstream>
#include <string_view>

namespace fernwick::cli {
namespace {

// A certificate file's first certificate begins with this line.
constexpr std::string_view kPemCertificate = "-----BEGIN CERTIFICATE-----";
// Further than the first certificate of any bundle of trusted certificates.
constexpr std::size_t kLongestSearch = 4 * 1024 * 1024;

// Why FILE cannot serve as certificates to trust (missing, unreadable, or
// holding no PEM certificate), or an empty text when it can.
std::string certificate_file_problem(const std::string& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return "cannot read the certificate file " + file;
    std::string seen;
    std::string chunk(64 * 1024, '\0');
    while (seen.size() < kLongestSearch && stream.read(chunk.data(), static_cast<std::streamsize>(chunk.size()))
                                                   .gcount() > 0) {
        seen.append(chunk, 0, static_cast<std::size_t>(stream.gcount()));
        if (seen.find(kPemCertificate) != std::string::npos)
            return {};
    }
    if (stream.bad())
        return "cannot read the certificate file " + file;
    return "no PEM certificate in " + file;
}

} // namespace

void DiagnosticOptions::declare(CLI::App& command)
{
    command
        .add_option("--connect-to", diagnostics_.connect_to,
                    "Send the requests for HOST:PORT to HOST2:PORT2 instead")
        ->type_name("HOST:PORT:HOST2:PORT2")
        ->allow_extra_args(false);
    command
        .add_option("--cacert", diagnostics_.extra_ca_files,
                    "Trust the certificates in FILE, PEM certificates, besides the system's")
        ->type_name("FILE")
        ->check(CLI::Validator(certificate_file_problem, ""))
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
