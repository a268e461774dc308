// VTBankDoc::SendMessage: the bank document's message dispatcher.
#include "bank/BankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"

LRESULT VTBankDoc::SendMessage(int, WPARAM, LPARAM) { return 0; }
LRESULT VTBankDoc::KLMessage_MoveTo(Message*) { return 0; }
LRESULT VTBankDoc::KLBankFromEdit(Message*, WPARAM) { return -1; }
void VTBankDoc::VstSetParameter(int, float) {}
void VTBankDoc::VstAutomation(int, float) {}
void VTBankDoc::DisplayParentChildLine(int) {}
void VTBankDoc::SetParentChildString(const char*) {}
