// PanelSampleLists: the device's sample catalogue as a custom control. The global editor's
// control 8 drives it (requests, replies, time-outs, the cache file); the editors that show
// sample pop-ups host one too, and all share the library's one catalogue of each class.
#pragma once

#include <cstdint>

#include "panels/frame/PanelFrame.h"

namespace Nautilus {
class SampleBank;
class SampleInfo;
}  // namespace Nautilus

class PanelSampleLists : public VTCustomInterface {
public:
    PanelSampleLists();
    ~PanelSampleLists() override;

    void Initialize() override;
    // Reply time-out (2,000 ms), the scheduled restart and the scheduled notice of the sample
    // editors.
    void OnTimer(unsigned long now) override;
    void SysXFlow(unsigned char* data, unsigned long length, int port) override;
    long Fn(int selector, long a, long b, long c, long d) override;
    int SetText(const char* text) override;
    void GetText(char* out, int size) override;
    // The text of a sample bank or sample, as selector 50 set it up (SampleTexts.cpp).
    void GetTextForValue(char* out, long value, int size) override;
    void SetVal(long value) override;
    long GetVal() override;

    // Tells the editors that show sample pop-ups to build them again.
    void NotifySampleSetupChange();
    // Writes the sample reference file of the set (SampleReferences.cpp).
    void CreateSampleLookup();
    // The catalogue the version selects; virtual, so that whoever holds the object reaches the
    // library's own catalogue.
    virtual Nautilus::SampleInfo* GetSampleInfo() const;

    int32_t m_value = 0;
    // 0 the built-in tables, 1 the first device protocol, others the second.
    int32_t m_version = 3;
    // The editor whose library object drives the catalogue.
    int32_t m_editorType = 9884;
    // Deadlines in the catalogue's clock (ms), 0 when none.
    uint32_t m_restartTime = 0;
    uint32_t m_notifyTime = 0;
    // What the next value text describes (selector 50): the text mode, whether samples not
    // loaded are named, drum-sample banks in place of multisamples, and a bank list's position
    // in place of a bank value.
    int32_t m_textMode = 0;
    int32_t m_textShowAll = 0;
    int32_t m_textDrums = 0;
    int32_t m_textBankList = 0;

private:
    struct SetReader;
    void LogHD1SampleRef(const SetReader& set, Nautilus::SampleInfo& info, int driverId, int offset, int patch,
                         const Synth* synth, int kindIndex);
    void LogSTR1SampleRef(const SetReader& set, Nautilus::SampleInfo& info, int driverId, int offset, int patch,
                          const Synth* synth);
    void GetTextForValueOS1(char* out, long value, int size);
    void GetTextForValueOS2(char* out, long value, int size);
    VTCallback* Callback() const { return panelframe::CallbackOf(m_pAccess); }
    bool Qualifies() const;
    void Restart();
    long SampleCount(int selector, long bankValue, long number);
    long ListedSampleLoaded(int selector, long position, long number, long str1);
};
