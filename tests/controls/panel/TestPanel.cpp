// A panel library for the custom control's tests. It exports both factories and writes each
// step of its life (factory, initialise with or without the host object, calls, delete, unload)
// as a line to the file named by TV_TEST_PANEL_LOG, so that a test can read the order back.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/VTCustomInterface.h"

namespace {

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

void Log(const char* format, ...)
{
    const char* path = std::getenv("TV_TEST_PANEL_LOG");
    if (!path)
        return;
    FILE* file = std::fopen(path, "a");
    if (!file)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
    std::fputc('\n', file);
    std::fclose(file);
}

// Unloading the library runs this object's destructor.
struct UnloadNotice {
    ~UnloadNotice() { Log("unload"); }
} g_unload;

class TestPanel : public VTCustomInterface {
public:
    explicit TestPanel(const char* name) { std::snprintf(m_name, sizeof m_name, "%s", name); }
    ~TestPanel() override { Log("delete %s", m_name); }
    void Initialize() override { Log("initialize %s access=%s", m_name, m_pAccess ? "set" : "none"); }
    void Paint(CDC* dc, void* context, int width, int height) override
    {
        Log("paint %dx%d context=%s", width, height, context ? "set" : "none");
    }
    void LButtonDown(int flags, _VTPoint& point) override
    {
        Log("lbuttondown %d %d,%d", flags, point.x, point.y);
    }
    unsigned long SaveSize() override { return 12; }
    void Save(unsigned char* buffer, unsigned long size) override
    {
        std::memcpy(buffer, m_state, size < sizeof m_state ? size : sizeof m_state);
    }
    void Load(unsigned char* buffer, unsigned long size) override
    {
        std::memcpy(m_state, buffer, size < sizeof m_state ? size : sizeof m_state);
        Log("load %lu", size);
    }
    long Fn(int function, long a, long b, long c, long d) override
    {
        Log("fn %d", function);
        // The local integers reach the library through its host object.
        return function == 7 ? m_pAccess->GetLocalInt(3) : function * 100 + a + b + c + d;
    }
    void SetVal(long value) override { m_value = value; }
    long GetVal() override { return m_value; }

    char m_name[64];
    unsigned char m_state[12] = {'s', 't', 'a', 't', 'e', ' ', 'b', 'y', 't', 'e', 's', '!'};
    long m_value = 0;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) VTCustomInterface* GetCustomInterface()
{
    Log("factory single");
    return new TestPanel("single");
}

extern "C" __attribute__((visibility("default"))) VTCustomInterface* GetMultiCustomInterface(
    const char* name)
{
    Log("factory multi %s", name);
    // A name the library does not serve gets no object.
    return std::strcmp(name, "Unknown") == 0 ? nullptr : new TestPanel(name);
}
