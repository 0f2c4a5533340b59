#include "transfer_settings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "curl_handles.h"

namespace fernwick::platform {

namespace {

std::mutex settings_mutex;
TransferSettings settings;

std::string file_text(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Where libcurl finds the system's trust store on this build: a bundle
// file, or a directory of hashed certificate files, or both.
std::string default_trust_location(CURLINFO which)
{
    ensure_curl_started();
    const EasyHandle easy(curl_easy_init());
    char* path = nullptr;
    if (!easy || curl_easy_getinfo(easy.get(), which, &path) != CURLE_OK || path == nullptr)
        return {};
    return path;
}

bool is_directory(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

// The extra certificates travel as the bundle libcurl reads instead of the
// system's bundle file. With a certificate directory, which libcurl keeps
// consulting, the system's store stays trusted through it, read one
// certificate at a time as a connection needs it; without one, the whole
// system bundle goes in front of the extra certificates, and every new
// connection parses all of it.
std::shared_ptr<const std::string> trusted_certificates(const std::vector<std::string>& extra_files)
{
    if (extra_files.empty())
        return nullptr;
    std::string bundle;
    if (!is_directory(default_trust_location(CURLINFO_CAPATH)))
        bundle = file_text(default_trust_location(CURLINFO_CAINFO));
    for (const std::string& file : extra_files)
        bundle += "\n" + file_text(file);
    return std::make_shared<const std::string>(std::move(bundle));
}

} // namespace

void set_internet_diagnostics(const InternetDiagnostics& diagnostics)
{
    TransferSettings next{diagnostics, trusted_certificates(diagnostics.extra_ca_files)};
    next.diagnostics.connect_timeout_seconds = std::max(1, diagnostics.connect_timeout_seconds);
    next.diagnostics.stall_timeout_seconds = std::max(1, diagnostics.stall_timeout_seconds);
    const std::lock_guard lock(settings_mutex);
    settings = std::move(next);
}

InternetDiagnostics internet_diagnostics()
{
    const std::lock_guard lock(settings_mutex);
    return settings.diagnostics;
}

TransferSettings current_transfer_settings()
{
    const std::lock_guard lock(settings_mutex);
    return settings;
}

} // namespace fernwick::platform
