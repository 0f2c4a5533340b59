#pragma once

// The module services of this build: memory below 4 GiB that is never
// executable, and no Windows libraries. The loaded-module list is empty, no
// library loads, no routine of a mapped image can be called and calling an
// entry point reports failure, so an image that needs any of these is
// refused and nothing foreign ever runs in this process.

#include "platform/module_services.h"

namespace fernwick::platform {

ModuleServices& native_module_services();

} // namespace fernwick::platform
