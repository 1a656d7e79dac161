#pragma once

#include <curl/curl.h>

namespace Quorvel {

// libcurl, opened the first time a mail is sent or a version is fetched over
// HTTPS. Linked like any other library it brings in some thirty further
// libraries (TLS, Kerberos, LDAP, SSH) at every start of both programs,
// though most starts send nothing.
// Each member points to the library function of the same name without its
// "curl_" prefix: curl's header defines some of those names as macros.
class TCurlLibrary
{
public:
    // Null when the library cannot be opened, lacks one of the functions or
    // cannot be initialised. The first call initialises it for the whole run.
    static const TCurlLibrary *Get();

    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;

private:
    TCurlLibrary() = default;
    bool Load();
};

} // namespace Quorvel
