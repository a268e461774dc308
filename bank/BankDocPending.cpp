// Placeholders for the bank converters until their definitions are linked in; each definition
// replaces its placeholder at link time. Delete this file once both exist.
#include "bank/VTBankDoc.h"

#define TV_PENDING __attribute__((weak))

TV_PENDING int BankFromEditConvert(DataFile*, DataFile*, int) { return 0; }
TV_PENDING int BankYamahaBankFromEd(DataFile*, DataFile*, short) { return 0; }
