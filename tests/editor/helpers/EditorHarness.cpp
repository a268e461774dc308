/*
 * Builds the zero-filled patch file and connects the editor objects over it. The constructor's
 * callback ties window, extras, data and template together; the destructor undoes this by hand
 * where member order is not enough.
 */
#include "EditorHarness.h"

#include <cstring>

#include "core/DataFile.h"

namespace tvtest {

namespace {


}  // namespace

PatchFile::PatchFile() : file(AllocDataFile())
{
    Synth header = {};
    // 8 + 128 = 136 bytes, the same as the stride and the body's size.
    header.m_dataLength = kPatchHeader + kPatchSize;
    header.m_headerSize = kPatchHeader;
    header.m_paramCount = kPatchSize;
    header.m_patchStride = kPatchHeader + kPatchSize;
    header.m_channel = 0x10;
    header.m_portOut = 2;
    header.m_instrumentId = 0x1234;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof header, &header);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, kPatchHeader + kPatchSize);
    std::memset(file->m_pBody, 0, file->m_bodyLen);
}

PatchFile::~PatchFile() { FreeDataFile(file); }

EditorHarness::EditorHarness(bool withWindow)
{
    basics.SetDoc(current.AsDoc());
    extras->m_pBackup = backup.patch();
    if (withWindow)
        window = std::make_unique<TVTEdit>(extras.get(), &doc, &owner);
    // Without a window both window arguments are null.
    callback = std::make_unique<VTCallback>(window.get(), window.get(), extras.get(), data.file,
                                            &basics);
    callback->SetTemplate(&templ);
}

EditorHarness::~EditorHarness()
{
    // The controls go while the callback still exists, because they are built with a reference to
    // one.
    templ.m_controls.DeleteAll();
    callback.reset();
    // The harness owns its services; the document would delete them.
    doc.basics = nullptr;
}

}  // namespace tvtest
