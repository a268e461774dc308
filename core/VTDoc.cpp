// VTDoc: the document base.
#include "core/VTDoc.h"

#include <cstring>

#include "core/DataFile.h"
#include "core/VTBasics.h"

VTDoc::VTDoc(VTBasics* basics, VTDoc* parent, VTDoc* owner)
    : basics(basics), parentDoc(parent), ownerDoc(owner)
{
    // A document made under a set makes that set the group document of its own services object.
    // The parent's type is read now, so the set must have its type before its members are created.
    if (parent != nullptr && basics != nullptr && parent->GetDocType() == kDocTypeSet)
        basics->SetGrpDoc(parent);
}

// The parent, the owner and the window are borrowed and left alone. A services object must not be
// given to two documents, or it would be deleted twice.
VTDoc::~VTDoc() { delete basics; }

VTBasics* VTDoc::GetBasics() { return basics; }
void VTDoc::SetWnd(CWnd* window) { wnd = window; }
int VTDoc::Save() { return 0; }
int VTDoc::SaveAs() { return 0; }
int VTDoc::Load() { return 0; }
LRESULT VTDoc::SendMessage(int, WPARAM, LPARAM) { return 0; }
void VTDoc::SetDocType(int type) { docType = type; }
int VTDoc::GetDocType() { return docType; }
void VTDoc::SetParentDoc(VTDoc* parent) { parentDoc = parent; }
VTDoc* VTDoc::GetParentDoc() { return parentDoc; }
void VTDoc::SetOwnerDoc(VTDoc* owner) { ownerDoc = owner; }
VTDoc* VTDoc::GetOwerDoc() { return ownerDoc; }
void VTDoc::SetDataFile(DataFile*) {}
int VTDoc::GetDirty() { return 0; }
VTDoc* VTDoc::Duplicate() { return nullptr; }
DataFile* VTDoc::GetDataFile() { return nullptr; }
DataFile* VTDoc::GetDataFile(int) { return nullptr; }
DataFile* VTDoc::GetDataFileCopy() { return nullptr; }
DataFile* VTDoc::GetDataFileCopy(int) { return nullptr; }
int VTDoc::GetDataFileCount() { return 0; }
void VTDoc::ClearDirty() {}
int VTDoc::CanClose() { return 0; }
void VTDoc::OnTimer(unsigned int) {}
int VTDoc::CanCloseVerified() { return closeVerified; }
void VTDoc::SetCloseVerified(bool verified) { closeVerified = verified ? 1 : 0; }
void VTDoc::RemoveReferencesToDF(DataFile*) {}
CWnd* VTDoc::GetDocWnd() { return wnd; }

int DocInstrumentId(VTDoc* doc)
{
    if (doc == nullptr)
        return -1;
    const Synth* synth = GetSynth(doc->GetDataFile());
    // GetVTDrvParmSync reports 0 for a missing synth where this gives -1, so the two answers can't
    // be compared directly.
    return synth != nullptr ? synth->m_instrumentId : -1;
}

void TellCollectionChanged(VTDoc* doc)
{
    VTDoc* parent = doc != nullptr ? doc->GetParentDoc() : nullptr;
    // Only the direct parent is looked at. The call returns after the collection has handled the
    // message, so doc need only live that long.
    if (parent != nullptr && parent->GetDocType() == kDocTypeCollection)
        parent->SendMessage(32972, 0, reinterpret_cast<LPARAM>(doc));
}

BackupData::BackupData(DataFile* copy, const char* text) : file(copy)
{
    if (text != nullptr)
        std::strncpy(label, text, sizeof label - 1);
}

BackupData::~BackupData() { FreeDataFile(file); }
