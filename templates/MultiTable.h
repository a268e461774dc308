// MultiTable and MultiStringList: a template's numbered tables of integers and lists of
// strings, each filled on first use from the compiled INI (read when the template loads) or a
// "Table %d" / "StringList %d" section of the instrument's INI file.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CProgressCtrl;
class VTCustomInterface;

// What a Custom control offers the tables and lists: its panel library's object, null while
// none is loaded. The Custom control type derives from it as well as from VTControl.
class VTLibraryOwner {
public:
    virtual VTCustomInterface* LibraryObject() = 0;

protected:
    ~VTLibraryOwner() = default;
};

// Table and list numbers above this are refused as none, so that a damaged number cannot make
// an array of billions of entries.
constexpr int kMultiMaxNumber = 65535;
class VTTemplate;

// The bytes of a compiled INI file being read: little-endian numbers, every read checked.
class MemFile {
public:
    MemFile(const unsigned char* data, size_t length) : m_data(data), m_length(length) {}
    bool Byte(unsigned& out);
    bool Long(int& out);
    bool Text(std::string& out);  // an 8-bit length, then the characters
    bool AtEnd() const { return m_at >= m_length; }

private:
    const unsigned char* m_data;
    size_t m_length;
    size_t m_at = 0;
};

// The INI a table or string list reads: a path given, or the owner's instrument INI, asked for
// at the first read.
class MultiIniPath {
public:
    explicit MultiIniPath(VTTemplate* owner) : m_owner(owner) {}
    void Set(const char* path);
    void Later();
    const std::string& Get();

private:
    VTTemplate* m_owner;
    std::string m_path;
    bool m_pending = false;
};

class MultiTable {
public:
    explicit MultiTable(VTTemplate* owner = nullptr) : m_owner(owner), m_ini(owner) {}

    void SetIniFile(const char* path) { m_ini.Set(path); }
    // The owner's instrument INI, asked for at the first read: most documents never read one.
    void SetIniFileLater() { m_ini.Later(); }
    // Table n, made empty when n lies past the array; null for n < 0 or one not loaded.
    std::vector<int>* GetTable(int n);
    int GetEntry(int n, int index, int defaultValue);
    int GetTableIndex(int n, int value);
    int GetTableSize(int n);
    bool isInTable(int n, int value) { return n >= 0 && GetTableIndex(n, value) >= 0; }
    void Init(int n);
    void AutoLoad();
    // A kind-2 record of a compiled INI; 1 to stop the reading (the record was cut off).
    int AddCompiledIniTable(MemFile& file);
    void RemoveAll();

private:
    void Grow(int n);
    // The first Custom control's library that has table n; false when none has it.
    bool LoadFromLibrary(int n, int defaultValue);
    void LoadFromIni(int n, int defaultValue);

    const std::string& IniFile() { return m_ini.Get(); }

    VTTemplate* m_owner;
    std::vector<std::unique_ptr<std::vector<int>>> m_tables;
    std::vector<int> m_defaults;
    MultiIniPath m_ini;
};

class MultiStringList {
public:
    explicit MultiStringList(VTTemplate* owner = nullptr) : m_owner(owner), m_ini(owner) {}

    void SetIniFile(const char* path) { m_ini.Set(path); }
    // The owner's instrument INI, asked for at the first read: most documents never read one.
    void SetIniFileLater() { m_ini.Later(); }
    std::vector<std::string>* GetStringList(int n);
    // Entry index of list n into out (at most 255 characters and the zero).
    void GetEntry(int n, int index, char* out, const char* defaultText);
    int GetTableSize(int n);
    void Clear(int n);
    void AutoLoad(CProgressCtrl* progress);
    int AddCompiledIniStringList(MemFile& file);
    void RemoveAll();

private:
    void Grow(int n);
    bool LoadFromLibrary(int n);

    const std::string& IniFile() { return m_ini.Get(); }

    VTTemplate* m_owner;
    std::vector<std::unique_ptr<std::vector<std::string>>> m_lists;
    MultiIniPath m_ini;
};
