// Web links: only http and https URLs are handed to the desktop; nothing else is opened.
#include <gtest/gtest.h>

#include "hostshim/FreeFunctions.h"

TEST(OpenUrl, RefusesEverythingButWebLinks)
{
    for (const char* url : {static_cast<const char*>(nullptr), "", "file:///etc/passwd",
                            "javascript:alert(1)", "ftp://example.org/", "/usr/bin/xterm",
                            "HTTP:/", "httpx://example.org"}) {
        SCOPED_TRACE(url != nullptr ? url : "null");
        EXPECT_FALSE(HsOpenUrl(url));
    }
}
