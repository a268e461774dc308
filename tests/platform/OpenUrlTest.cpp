// Web links: only http and https URLs are handed to the desktop; nothing else is opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

// A link or file nothing opens is answered false, and the caller's box tells the user: the
// standard error stream stays quiet unless the debug trace is asked for.
TEST(OpenUrl, AFailureIsAnsweredWithoutALineOnStandardError)
{
    unsetenv("TONEVAULT_DEBUG");
    const char* manual = "/nonexistent-tonevault-folder/Manual.pdf";
    testing::internal::CaptureStderr();
    const BOOL file = HsOpenFile(manual);
    const BOOL page = HsOpenFileAtPage(manual, 3);
    const BOOL link = HsOpenUrl("https://www.orvane.example/");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(file);
    EXPECT_FALSE(page);
    EXPECT_FALSE(link) << "the test command's HOME sets no web browser";
    EXPECT_EQ(errors, "");
}
