// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/CodecModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace {

struct TLoaded {
    const TCodecEntries *Entries = nullptr;
    std::string Error;
};

// The folder of the running executable, from the kernel's link: the program finds its module
// wherever it is installed or built. Empty when the link cannot be read: a path relative to the
// current folder would load whatever module lies there.
std::string ExecutableFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || length >= ssize_t(sizeof path))
        return {};
    const std::string text(path, std::size_t(length));
    return text.substr(0, text.rfind('/'));
}

TLoaded Load()
{
    TLoaded loaded;
    const std::string folder = ExecutableFolder();
    if (folder.empty()) {
        loaded.Error = "the program's own folder cannot be read from /proc/self/exe";
        return loaded;
    }
    // The module's folder relative to the executables' (bin and lib side by side, installed or
    // in the build tree).
    const std::string path = folder + "/" QUILLMARK_CODEC_MODULE_PATH;
    void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        loaded.Error = dlerror();
        return loaded;
    }
    // Never closed: the decoders may run until the process ends.
    using TEntriesFunction = const TCodecEntries *(*)();
    const auto entries = reinterpret_cast<TEntriesFunction>(dlsym(module, CodecEntriesSymbol));
    if (!entries) {
        loaded.Error = dlerror();
        return loaded;
    }
    loaded.Entries = entries();
    return loaded;
}

} // namespace

const TCodecEntries *LoadCodecModule(std::string &error)
{
    static const TLoaded loaded = Load();
    if (!loaded.Entries)
        error = loaded.Error;
    return loaded.Entries;
}
