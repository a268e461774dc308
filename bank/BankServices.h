// What the bank editor installs in the core at start-up: its conversions between bank patches
// and single patches.
#pragma once

// Installs the converters once; later calls change nothing.
void InstallBankServices();
