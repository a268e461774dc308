// Banks, instrument folders and a recording bank window for the bank document tests.
#pragma once

#include <string>
#include <vector>

#include "bank/BankWindow.h"
#include "core/DataFile.h"

namespace banktest {

struct BankShape {
    unsigned count = 4;
    unsigned stride = 8;
    unsigned voiceBytes = 8;
    unsigned header = 0;
    bool perPatchBits = false;
    const char* defn = "Demo Synth";
    const char* model = "Demo Bank";
    int instrumentId = 7000;
    const char* type = "DemoBank";
};

// A bank of the shape with zeroed data, a BDEF marking every patch not defined, a TDEF and a
// DFXtra. Free it with FreeDataFile (or hand it to a document).
DataFile* MakeBank(const BankShape& shape);

// A fresh instruments folder (the services' instrument path and resource path point into it)
// with an INI for definition and model holding text. Returns the folder.
std::string MakeInstrumentFolder();
void WriteIni(const std::string& instruments, const char* defn, const char* model,
              const std::string& text);

bool BdefBit(const DataFile* file, unsigned n);

// A bank window that records what the document asks of it.
class FakeBank : public TVTBank {
public:
    struct Call {
        std::string what;
        long long a = 0;
        long long b = 0;
    };

    BOOL PostToWindow(UINT message, WPARAM wParam, LPARAM, HsPostRelease) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Redisplay() override { Record("Redisplay"); }
    void GridSelect(int n, bool select) override;
    void GridDeselectAll() override;
    bool GridIsSelected(int n) override;
    void ListBoxSelChange() override { Record("ListBoxSelChange"); }
    void RealListBoxSelChange() override { Record("RealListBoxSelChange"); }
    void AssignBankStat() override { Record("AssignBankStat"); }
    void PostToOwner(UINT message, WPARAM wParam, LPARAM) override;
    bool IsShown() override { return shown; }

    void Record(const std::string& what, long long a = 0, long long b = 0);
    std::vector<std::string> Names() const;

    std::vector<Call> calls;
    std::vector<bool> selected = std::vector<bool>(64, false);
    bool shown = true;
};

}  // namespace banktest
