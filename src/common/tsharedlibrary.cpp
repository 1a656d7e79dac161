/*
 * Opens a library with dlopen and looks symbols up, giving null if opening failed.
 */
#include "tsharedlibrary.h"

#include <dlfcn.h>

namespace Quorvel {

TSharedLibrary::TSharedLibrary(const char *fileName) : handle_(::dlopen(fileName, RTLD_NOW | RTLD_LOCAL))
{
}

void *TSharedLibrary::symbol(const char *name) const
{
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}

} // namespace Quorvel
