#pragma once

#include <libsmbclient.h>

namespace Quorvel::Update {

// libsmbclient, opened the first time a share is reached over SMB. Linked
// like any other library it brings in a hundred-odd further libraries at
// every program start, though most starts never reach a share over SMB.
// Each member has the type and name of the library function it points to.
class TSmbClientLibrary
{
public:
    // Null when the library cannot be opened or lacks one of the functions.
    static const TSmbClientLibrary *Get();

    decltype(&::smbc_new_context) smbc_new_context = nullptr;
    decltype(&::smbc_init_context) smbc_init_context = nullptr;
    decltype(&::smbc_free_context) smbc_free_context = nullptr;
    decltype(&::smbc_setDebug) smbc_setDebug = nullptr;
    decltype(&::smbc_setLogCallback) smbc_setLogCallback = nullptr;
    decltype(&::smbc_setOptionUserData) smbc_setOptionUserData = nullptr;
    decltype(&::smbc_getOptionUserData) smbc_getOptionUserData = nullptr;
    decltype(&::smbc_setFunctionAuthDataWithContext) smbc_setFunctionAuthDataWithContext = nullptr;
    decltype(&::smbc_setTimeout) smbc_setTimeout = nullptr;
    decltype(&::smbc_setOptionUseKerberos) smbc_setOptionUseKerberos = nullptr;
    decltype(&::smbc_setOptionFallbackAfterKerberos) smbc_setOptionFallbackAfterKerberos = nullptr;
    decltype(&::smbc_setOptionUseCCache) smbc_setOptionUseCCache = nullptr;
    decltype(&::smbc_setOptionNoAutoAnonymousLogin) smbc_setOptionNoAutoAnonymousLogin = nullptr;
    decltype(&::smbc_getFunctionOpendir) smbc_getFunctionOpendir = nullptr;
    decltype(&::smbc_getFunctionClosedir) smbc_getFunctionClosedir = nullptr;
    decltype(&::smbc_getFunctionStat) smbc_getFunctionStat = nullptr;
    decltype(&::smbc_getFunctionOpen) smbc_getFunctionOpen = nullptr;
    decltype(&::smbc_getFunctionRead) smbc_getFunctionRead = nullptr;
    decltype(&::smbc_getFunctionClose) smbc_getFunctionClose = nullptr;

private:
    TSmbClientLibrary() = default;
    bool Load();
};

} // namespace Quorvel::Update
