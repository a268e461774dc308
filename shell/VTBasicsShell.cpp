// The services object's slots that the shell fills: the save prompt and the configuration of
// the single instrument.
#include "core/VTBasics.h"
#include "shell/SharedDialogs.h"
#include "shell/VTApp.h"

int VTBasics::VerifySave(CWnd* parent, char* name) { return RunVerifySave(parent, name); }

int VTBasics::MainConfigMonotrack() { return ConfigMonotrack(this); }
