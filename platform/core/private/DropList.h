// The list of dropped file paths that message 218 carries in wParam, valid only while the
// message is handled.
#pragma once

#include <string>
#include <vector>

struct HsDropList {
    std::vector<std::string> paths;  // POSIX paths
};
