#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/GlRenderer.h"

namespace engine {
namespace {
bool isGlDriver(const char* path) {
    // DRI drivers live in a "dri" directory and end in "_dri.so" (swrast_dri.so, iris_dri.so ...).
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    size_t n = std::strlen(name);
    return n > 7 && std::strcmp(name + n - 7, "_dri.so") == 0;
}
}  // namespace

void keepGlDriverLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && isGlDriver(info->dlpi_name))
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    // RTLD_NOLOAD takes another reference only to what is loaded already; RTLD_NODELETE keeps it.
    for (const auto& d : drivers) dlopen(d.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace engine
