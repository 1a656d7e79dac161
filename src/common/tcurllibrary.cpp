/*
 * Opens libcurl at run time and fills a table of its functions for callers, who get the complete
 * table or null from Get().
 */
#include "tcurllibrary.h"
#include "tsharedlibrary.h"

namespace Quorvel {

const TCurlLibrary *TCurlLibrary::Get()
{
    // The outcome is settled once: after a failed load each later call returns null without
    // another try.
    static const TCurlLibrary *const library = [] {
        static TCurlLibrary loaded;
        return loaded.Load() ? &loaded : nullptr;
    }();
    return library;
}

// curl_global_init is not thread-safe: the function-local static above makes
// this run once.
bool TCurlLibrary::Load()
{
    const TSharedLibrary library("libcurl.so.4");
    decltype(&::curl_global_init) global_init = nullptr;
    // The chain stops at the first missing function, so curl is initialised only when all were
    // found.
    const bool complete =
        library.Resolve("curl_global_init", global_init) && library.Resolve("curl_easy_init", easy_init) &&
        library.Resolve("curl_easy_setopt", easy_setopt) && library.Resolve("curl_easy_perform", easy_perform) &&
        library.Resolve("curl_easy_getinfo", easy_getinfo) && library.Resolve("curl_easy_cleanup", easy_cleanup) &&
        library.Resolve("curl_easy_strerror", easy_strerror) &&
        library.Resolve("curl_slist_append", slist_append) && library.Resolve("curl_slist_free_all", slist_free_all);
    return complete && global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

} // namespace Quorvel
