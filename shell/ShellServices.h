// Installs the services of the MIDI transport, the studio and the shell that the core reaches
// through installed interfaces; the program calls it once, first thing at start-up.
#pragma once

void InstallLayerServices();
