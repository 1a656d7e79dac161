/*
 * Opens libsmbclient at run time and resolves the functions that the SMB session calls into typed
 * pointers. The outcome of the first request is kept for the whole process, so callers test one
 * pointer for null and may then use each member.
 */
#include "tsmbclientlibrary.h"
#include "tsharedlibrary.h"

namespace Quorvel::Update {

const TSmbClientLibrary *TSmbClientLibrary::Get()
{
    // The static initialiser runs once, even with several threads calling. A failed load is
    // remembered as null and not tried again.
    static const TSmbClientLibrary *const library = [] {
        static TSmbClientLibrary loaded;
        return loaded.Load() ? &loaded : nullptr;
    }();
    return library;
}

bool TSmbClientLibrary::Load()
{
    const TSharedLibrary library("libsmbclient.so.0");
// The member's name doubles as the symbol name, so both must be spelled alike. The && chain stops
// at the first function not found.
#define QUORVEL_RESOLVE(name) library.Resolve(#name, name)
    return QUORVEL_RESOLVE(smbc_new_context) && QUORVEL_RESOLVE(smbc_init_context) &&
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
}

} // namespace Quorvel::Update
