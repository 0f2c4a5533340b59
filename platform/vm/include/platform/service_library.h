#pragma once

// Offering services the way 32-bit Windows offers them: a library named
// kernel32.dll, present in the loaded-module list, whose export table names
// each service. A loader that finds a service's address there calls it
// through ModuleServices::call, which runs the service that lives at that
// address. The library is an image built in low memory; its exported
// addresses hold no code.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/module_services.h"

namespace fernwick::platform {

enum class Service { VirtualAlloc, VirtualFree, LoadLibraryA, FreeLibrary, GetProcAddress, GetModuleHandleA };

std::span<const Service> all_services();
std::string_view service_name(Service service);

// Runs one service of `services` with 32-bit arguments as a caller that
// found it in an export table passes them; 0 when the count is wrong.
std::uint32_t call_service(ModuleServices& services, Service service, std::span<const std::uint32_t> arguments);

// A library image in low memory exporting the given services by name.
class ServiceLibraryImage {
public:
    explicit ServiceLibraryImage(std::span<const Service> services);
    ~ServiceLibraryImage();
    ServiceLibraryImage(const ServiceLibraryImage&) = delete;
    ServiceLibraryImage& operator=(const ServiceLibraryImage&) = delete;

    Address base() const { return base_; }
    // The service exported at `function`, if any.
    std::optional<Service> service_at(Address function) const;

private:
    Address base_ = 0;
    std::vector<Service> services_;
};

// Services whose loaded-module list holds one library, the service library,
// under `module_name` (kernel32.dll unless a test names it otherwise).
class ServicesThroughKernel32 : public ModuleServices {
public:
    explicit ServicesThroughKernel32(std::u16string module_name = u"kernel32.dll",
                                     std::span<const Service> offered = all_services());

    const LoadedModuleEntry* loaded_modules() override;
    std::uint32_t call(Address function, std::span<const std::uint32_t> arguments) override;

    Address kernel32_base() const { return kernel32_.base(); }
    std::optional<Service> service_at(Address function) const { return kernel32_.service_at(function); }

private:
    std::u16string module_name_;
    ServiceLibraryImage kernel32_;
    LoadedModuleEntry list_[2];
};

} // namespace fernwick::platform
