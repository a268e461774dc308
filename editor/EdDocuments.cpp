#include "editor/EdDocuments.h"

#include <atomic>

namespace {
std::atomic<VTDocSendFn> g_send{nullptr};
}

void SetDocSender(VTDocSendFn send) { g_send = send; }

LRESULT DocSendMessage(VTDoc* doc, UINT message, WPARAM wParam, LPARAM lParam)
{
    VTDocSendFn send = g_send;
    return doc && send ? send(doc, message, wParam, lParam) : 0;
}
