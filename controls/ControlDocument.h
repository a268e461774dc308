// What a control, its parameter blocks and a panel library's host object ask of their editor
// document, of the set document and of the editor window's owner. The editor document installs
// these when it opens; without them nothing is sent and no control is held back.
#pragma once

#include "hostshim/Types.h"

class VTCallback;

struct VTControlDocument {
    // The editor document's dispatcher.
    LRESULT (*sendMessage)(VTCallback& callback, UINT message, WPARAM wParam, LPARAM lParam);
    // True while the document mixes, blends, generates or morphs: controls transmit nothing.
    bool (*busy)(VTCallback& callback);
    // A command for the document's automation ring, taken out on its own thread.
    void (*addAutomationCmd)(VTCallback& callback, int command, int value);
    // A message to the editor window's owner window (the plug-in wrapper's notices).
    LRESULT (*ownerMessage)(VTCallback& callback, UINT message, WPARAM wParam, LPARAM lParam);
    // The dispatcher of the set document the editor belongs to.
    LRESULT (*setMessage)(VTCallback& callback, UINT message, WPARAM wParam, LPARAM lParam);
    // The path of the template's editor INI file (learned controller and NRPN assignments);
    // false when the document or the file does not exist.
    bool (*editorIniFile)(VTCallback& callback, char* path, int size);
};

// Installs the document services (null removes them).
void SetControlDocument(const VTControlDocument* document);
LRESULT ControlDocumentMessage(VTCallback& callback, UINT message, WPARAM wParam, LPARAM lParam);
bool ControlDocumentBusy(VTCallback& callback);
void ControlDocumentAutomation(VTCallback& callback, int command, int value);
LRESULT ControlOwnerMessage(VTCallback& callback, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ControlSetMessage(VTCallback& callback, UINT message, WPARAM wParam, LPARAM lParam);
bool ControlEditorIniFile(VTCallback& callback, char* path, int size);
