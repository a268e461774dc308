// Which patches of a data file hold valid data: the BDEF bit set (a set bit means not defined)
// and the whole-file not-defined flag of the DFXtra extension.
#pragma once

struct DataFile;

// A view over one data file; it owns nothing. With a bit set, a patch index outside it (or
// negative) answers false and changes nothing.
class VTBankNotDefined {
public:
    explicit VTBankNotDefined(DataFile* file) : m_pFile(file) {}
    ~VTBankNotDefined() {}

    // With BDEF: bit i is clear. Without BDEF: false.
    bool isPatchDefined(int i) const;
    bool isAllDefined() const;
    bool isNoneDefined() const;
    // Clears the whole-file flag and, with BDEF, bit i.
    void SetPatchDefined(int i);

    static void SetPatchDefined(DataFile* file, int i);
    // Not defined: sets bit i (with BDEF) and leaves the whole-file flag alone.
    static void SetPatchDefined(DataFile* file, int i, bool defined);
    // With BDEF: bit i is clear. Without BDEF: the whole-file flag is clear.
    static bool GetPatchDefined(const DataFile* file, int i);

private:
    DataFile* m_pFile;
};
