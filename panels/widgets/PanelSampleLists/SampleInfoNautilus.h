// The catalogue that answers from the device's built-in sample tables and never asks the device:
// its requests and replies do nothing.
#pragma once

#include "panels/widgets/PanelSampleLists/SampleInfo.h"

namespace Nautilus {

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
    void ReceiveInstalledEXs(VTAccess*, const unsigned char*, int) override {}
    void ReceiveSampleBankInfo(VTAccess*, int, const unsigned char*, int) override {}
    void ReceiveRAMSampleNames(VTAccess*, const unsigned char*, int, bool, bool) override {}
    void ReceiveListOfCurrentlyLoadedEXs(VTAccess*, const unsigned char*, int) override {}
    void ReceiveListOfCurrentlyLoadedMultisamples(VTAccess*, int, const unsigned char*, int) override {}
};

}  // namespace Nautilus
