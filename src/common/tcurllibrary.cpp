#include "tcurllibrary.h"

#include <dlfcn.h>

namespace Quorvel {

namespace {

template <typename Function> bool resolve(void *handle, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    return function != nullptr;
}

} // namespace

const TCurlLibrary *TCurlLibrary::Get()
{
    static const TCurlLibrary *const library = [] {
        static TCurlLibrary loaded;
        return loaded.Load() ? &loaded : nullptr;
    }();
    return library;
}

// The library stays open for the rest of the run; curl_global_init is not
// thread-safe, which the function-local static above takes care of.
bool TCurlLibrary::Load()
{
    void *handle = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    decltype(&::curl_global_init) global_init = nullptr;
#define QUORVEL_RESOLVE(member, name) resolve(handle, #name, member)
    const bool complete =
        QUORVEL_RESOLVE(global_init, curl_global_init) && QUORVEL_RESOLVE(easy_init, curl_easy_init) &&
        QUORVEL_RESOLVE(easy_setopt, curl_easy_setopt) && QUORVEL_RESOLVE(easy_perform, curl_easy_perform) &&
        QUORVEL_RESOLVE(easy_getinfo, curl_easy_getinfo) && QUORVEL_RESOLVE(easy_cleanup, curl_easy_cleanup) &&
        QUORVEL_RESOLVE(easy_strerror, curl_easy_strerror) && QUORVEL_RESOLVE(slist_append, curl_slist_append) &&
        QUORVEL_RESOLVE(slist_free_all, curl_slist_free_all);
#undef QUORVEL_RESOLVE
    return complete && global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

} // namespace Quorvel
