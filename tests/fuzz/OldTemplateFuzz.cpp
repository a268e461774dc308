// Fuzzes the conversion of older editor definitions ("FORM" files) into a template's controls.
#include <cstdint>
#include <string>

#include "ControlFuzzSupport.h"
#include "DiskFuzzSupport.h"
#include "templates/OldTemplate.h"
#include "templates/VTTemplate.h"

namespace {

std::string g_dir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_dir = diskfuzz::SetUp("oldtemplate");
    tvfuzz::ControlFuzzCallback();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    diskfuzz::WriteBytes(g_dir + "/in.kld", data, size);
    VTTemplate target;
    // The parity of the input's length picks the last argument, so both settings are reached
    // without spending a byte of the file on it.
    const bool ok = ConvertOldTemplate(target, tvfuzz::ControlFuzzCallback(), (g_dir + "/in.kld").c_str(), size % 2 == 0);
    // A failure must leave the control array empty; a success may leave it empty too.
    diskfuzz::Check(ok || target.m_controls.GetSize() == 0, "a failed conversion made controls");
    target.m_controls.DeleteAll();
    return 0;
}
