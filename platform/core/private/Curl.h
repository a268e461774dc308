// What the transfers over libcurl share: one easy handle with libcurl's global state, and the
// percent-encoding of URL parts.
#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

// libcurl's global state and one easy handle, for one transfer.
class HsCurlEasy {
public:
    HsCurlEasy()
    {
        curl_global_init(CURL_GLOBAL_ALL);
        m_curl = curl_easy_init();
    }
    ~HsCurlEasy()
    {
        if (m_curl != nullptr)
            curl_easy_cleanup(m_curl);
        curl_global_cleanup();
    }
    HsCurlEasy(const HsCurlEasy&) = delete;
    HsCurlEasy& operator=(const HsCurlEasy&) = delete;

    CURL* Handle() const { return m_curl; }

private:
    CURL* m_curl;
};

// The bytes of text percent-encoded, all but letters, digits, "-", ".", "_", "~" (and "/" when
// keepSlashes is set).
std::string HsPercentEncoded(std::string_view text, bool keepSlashes);
