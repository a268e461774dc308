// An instrument definition file held as lines, with the edits that replace the blocks and
// definition lines the program owns and keep everything else.
#pragma once

#include <string>
#include <vector>

class BankSelectNames;

class MasterIns {
public:
    MasterIns(BankSelectNames& list, std::string title, bool nameServer);

    // Reads lines of any length; false when the file cannot be read.
    bool LoadIns(const std::string& path);
    // Takes the file's bytes (for the reader's own tests and the fuzzer).
    void LoadText(const std::string& text);
    // The lines joined with the file's own line break.
    std::string Text() const;
    bool SaveIns(const std::string& path) const;

    int FindChunkStart(const char* title) const;
    int FindChunkEnd(int start) const;
    int FindBlockStart(int first, int end, const std::string& title) const;
    int FindBlockEnd(int first, int end) const;
    int DeleteBlock(const std::string& title, int start, int end);
    void AddBlock(int start, int bank, bool keyNames, int program);
    std::string CreateBlockName(int bank, bool keyNames, int program) const;
    void UpdateInstrumentDefn(int bank, int kind, int program);
    void AddControllerBlock();
    void AddNRPNBlock();
    // The whole update; false when a needed section is missing (nothing is to be saved).
    bool Update();

    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    void AddNamesBlock(const char* section, const std::string& title,
                       const std::vector<std::string>& names, int kind);

    BankSelectNames& m_list;
    std::string m_title;
    bool m_nameServer;
    std::vector<std::string> m_lines;
    bool m_crlf = false;
};

// The bank number of a bank's patch line by the bank-select method: "*" for none, "" when the
// method writes no patch line.
std::string InsBankNumber(int method, int msb, int lsb);
