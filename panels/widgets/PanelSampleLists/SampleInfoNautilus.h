// The catalogue that answers from the device's built-in sample tables and never asks the device:
// its requests and replies do nothing.
#pragma once

#include "panels/widgets/PanelSampleLists/SampleInfo.h"

namespace Nautilus {

// Lets a caller that knows only SampleInfo fill the wave sequence, STR1 and drum pop-ups and set
// up the start offset controls, with no pass of requests to run first. The Build and Configure
// overrides do the work; the Request and Receive overrides have empty bodies, so calling them in
// any order changes nothing. The class adds no fields of its own.
class SampleInfoNautilus : public SampleInfo {
public:
    void RequestInstalledEXs(VTAccess*) override {}
    void RequestLoadedEXs(VTAccess*) override {}
    void RequestSampleInfo(VTAccess*, unsigned int) override {}
    void RequestSampleInfo(VTAccess*, const unsigned char*) override {}
    void RequestEXsMultiSampleNames(VTAccess*, int) override {}
    void RequestMultiSampleLoadState(VTAccess*, int) override {}
    void RequestRAMSampleNames(VTAccess*, bool) override {}
    void RequestRestart(VTAccess*) override {}
    void RequestAllPt1(VTAccess*) override {}
    // The data pointer and the length are not looked at, so a reply of any size leaves the object
    // as it was.
    void ReceiveInstalledEXs(VTAccess*, const unsigned char*, int) override {}
    void ReceiveSampleBankInfo(VTAccess*, int, const unsigned char*, int) override {}
    void ReceiveRAMSampleNames(VTAccess*, const unsigned char*, int, bool, bool) override {}
    void ReceiveListOfCurrentlyLoadedEXs(VTAccess*, const unsigned char*, int) override {}
    void ReceiveListOfCurrentlyLoadedMultisamples(VTAccess*, int, const unsigned char*, int) override {}
    void BuildWaveSequenceSampleBankList(VTAccess* access, int control, bool stereo) override;
    void BuildWaveSequenceSampleList(VTAccess* access, int control, int bankValue) override;
    void ConfigureWaveSequenceStartOffset(VTAccess* access, int step) override;
    void BuildSTR1SampleBankList(VTAccess* access, int control) override;
    void BuildSTR1SampleList(VTAccess* access, int control, int bankValue) override
    {
        // STR1 shares the wave sequence's sample list: control and bank value go on unchanged, so
        // a bank value has to mean the same bank in both. The bank lists remain separate
        // overrides.
        BuildWaveSequenceSampleList(access, control, bankValue);
    }
    void ConfigureSTR1StartOffset(VTAccess* access, int type) override;
    void BuildDrumSampleBankList(VTAccess* access, int slot) override;
    void BuildDrumSampleList(VTAccess* access, int control, int bankValue) override;
    void ConfigureDrumStartOffset(VTAccess* access, int slot) override;
    void ConfigureHD1StartOffset(VTAccess* access, int oscillator, int zone) override;
    void ConfigureMOD7StartOffset(VTAccess* access, int type) override;
};

}  // namespace Nautilus
