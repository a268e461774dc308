// The library's extension-module record, which the module entry attaches and detaches.
#pragma once

namespace panelframe {

// Registers the record with the layer; false when the layer refuses it.
bool AttachModule(void* instance);
// Ends the registration; harmless before any attach and when repeated.
void DetachModule();
// Whether the record is registered (tests ask through DllMain's results only).
bool ModuleAttached();

}  // namespace panelframe
