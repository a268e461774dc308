// TestWnd: a window object that records each MessageMap and DefWindowProc call and answers
// MessageMap from a table of results or from a handler the test sets.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "hostshim/Wnd.h"

namespace tvtest {

struct MsgCall {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class TestWnd : public CWnd {
public:
    // MessageMap's answer by message number; 0 for messages not listed.
    std::map<UINT, int> answers;
    // When set, answers instead of the table (the call is recorded first).
    std::function<int(TestWnd& self, UINT message, WPARAM wParam, LPARAM lParam)> onMessage;

    std::vector<MsgCall> calls;         // every MessageMap call, in order
    std::vector<UINT> defaultCalls;     // the message of every DefWindowProc call

    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        calls.push_back({message, wParam, lParam});
        if (onMessage)
            return onMessage(*this, message, wParam, lParam);
        auto it = answers.find(message);
        return it == answers.end() ? 0 : it->second;
    }

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        defaultCalls.push_back(message);
        return CWnd::DefWindowProc(message, wParam, lParam);
    }

    // The message numbers MessageMap saw, in order.
    std::vector<UINT> Messages() const
    {
        std::vector<UINT> out;
        for (const MsgCall& call : calls)
            out.push_back(call.message);
        return out;
    }

    int Count(UINT message) const
    {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [&](const MsgCall& c) { return c.message == message; }));
    }
};

}  // namespace tvtest
