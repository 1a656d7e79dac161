/*
 * Loads the SMB client library at run time and looks up its functions by name, so the program also
 * starts on a system without it. Callers go through Get and must be ready for null, which means
 * that the library or one of the functions is absent.
 */
#include "tsmbclientlibrary.h"

#include <dlfcn.h>

namespace Quorvel {

namespace {

template <typename Function> bool resolve(void *handle, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    return function != nullptr;
}

} // namespace

const TSmbClientLibrary *TSmbClientLibrary::Get()
{
    // Initialised once, even with several threads calling. A failure is kept too: later calls
    // return null without another attempt.
    static const TSmbClientLibrary *const library = [] {
        static TSmbClientLibrary loaded;
        return loaded.Load() ? &loaded : nullptr;
    }();
    return library;
}

// The library stays open for the rest of the run: contexts may outlive any
// one caller.
bool TSmbClientLibrary::Load()
{
    // RTLD_NOW makes unresolved symbols fail here instead of at the first call.
    void *handle = ::dlopen("libsmbclient.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
// One spelling serves as symbol name and as member, so the two cannot differ.
#define QUORVEL_RESOLVE(name) resolve(handle, #name, name)
    const bool complete =
        QUORVEL_RESOLVE(smbc_new_context) && QUORVEL_RESOLVE(smbc_init_context) &&
        QUORVEL_RESOLVE(smbc_free_context) && QUORVEL_RESOLVE(smbc_setDebug) &&
        QUORVEL_RESOLVE(smbc_setLogCallback) && QUORVEL_RESOLVE(smbc_setOptionUserData) &&
        QUORVEL_RESOLVE(smbc_getOptionUserData) && QUORVEL_RESOLVE(smbc_setFunctionAuthDataWithContext) &&
        QUORVEL_RESOLVE(smbc_setTimeout) && QUORVEL_RESOLVE(smbc_setOptionUseKerberos) &&
        QUORVEL_RESOLVE(smbc_setOptionFallbackAfterKerberos) && QUORVEL_RESOLVE(smbc_setOptionUseCCache) &&
        QUORVEL_RESOLVE(smbc_setOptionNoAutoAnonymousLogin) && QUORVEL_RESOLVE(smbc_getFunctionOpendir) &&
        QUORVEL_RESOLVE(smbc_getFunctionClosedir) && QUORVEL_RESOLVE(smbc_getFunctionStat) &&
        QUORVEL_RESOLVE(smbc_getFunctionOpen) && QUORVEL_RESOLVE(smbc_getFunctionRead) &&
        QUORVEL_RESOLVE(smbc_getFunctionClose);
#undef QUORVEL_RESOLVE
    return complete;
}

} // namespace Quorvel
