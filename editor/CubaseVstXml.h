// CubaseVstXml: rewrites the host's parameter description (".vstxml") beside an instrument's
// VST plug-in from the instrument's editor templates, so that the host names, groups and shows
// the values of the parameters as the editor does for host automation.
#pragma once

#include <string>
#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/CString.h"

class VTBasics;
class VTCommon;
class VTDrvList;
class VTTemplate;
struct DataFile;

class CubaseVstXml {
public:
    CubaseVstXml(VTBasics* services, VTDrvList* instrument, const char* path, int extra);
    ~CubaseVstXml();
    CubaseVstXml(const CubaseVstXml&) = delete;
    CubaseVstXml& operator=(const CubaseVstXml&) = delete;

    // Writes the file at the path (to a temporary file renamed over it); 1 when written.
    int DoIt();

    void LoadTemplates();
    void PrintHeader();
    void PrintValueTypeList(const CDWordArray& automation);
    void PrintValueTypeList();
    void PrintParamList(const CDWordArray& automation);
    void PrintParamList();
    void PrintHeirarchicalParamList(VTTemplate& templ);
    void PrintGroup(const char* name, const std::vector<VTCommon*>& bindings);
    void PrintParam(VTCommon* binding, bool byIndex, int k);
    void PrintTail();

    // The text with '"', '&', '<' and '>' written as entities.
    static std::string ValidateString(const std::string& text);
    // The short name of a parameter: lowercase vowels removed from the end towards the start
    // while it is longer than 8 characters, then escaped and trimmed of blanks.
    static std::string ShortName(const std::string& name);

    VTBasics* services;
    std::vector<VTTemplate*> templates;
    CPtrArray made;
    std::vector<DataFile*> dataFiles;
    VTDrvList* instrument;
    CString name;
    std::string out;  // the file's text while it is made
    char path[256] = {};

private:
    // The binding of automation entry id, or null.
    VTCommon* AutomationBinding(DWORD id);
    void PrintValues(int number, VTCommon& binding);
};

// The hook the studio window calls for each ".vstxml" it rewrites.
int WriteCubaseVstXml(VTBasics* services, VTDrvList* instrument, const char* path);
