// MoveInfo: a list of patch moves between banks that the set window applies to its parent/child
// references (message 33175). The set window hands out new lists (message 33135); whoever asked
// for one deletes it.
#pragma once

#include <string>
#include <vector>

#include "hostshim/Types.h"

class CWnd;

class MoveInfo {
public:
    struct Move {
        std::string name;
        DWORD sourceBank;
        int sourcePatch;
        CWnd* setWnd;
        DWORD destinationBank;
        int destinationId;
    };
    virtual ~MoveInfo() = default;
    void Add(const char* name, DWORD sourceBank, int sourcePatch, CWnd* setWnd, DWORD destinationBank,
             int destinationId)
    {
        moves.push_back({name != nullptr ? name : "", sourceBank, sourcePatch, setWnd, destinationBank,
                         destinationId});
    }
    int GetCount() const { return static_cast<int>(moves.size()); }

    std::vector<Move> moves;
};
