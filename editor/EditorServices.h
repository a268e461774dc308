// What the editor puts in place at start-up for the controls: their editor document, the set
// document and the editor window's owner (which passes plug-in notices to the host).
#pragma once

void InstallEditorServices();
