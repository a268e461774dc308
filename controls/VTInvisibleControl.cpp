/*
 * Gives controls that show nothing to the user their shared behaviour: a binding owned from
 * constructor to destructor, clicks that select, and painting of frames alone. Derived classes
 * build copying and record size on CopyBase and HeadSize. The binding can be null, so it is tested
 * before use.
 */
#include "controls/VTInvisibleControl.h"

#include "controls/ControlShared.h"
#include "controls/VTCommon.h"
#include "editor/VTCallback.h"

VTInvisibleControl::VTInvisibleControl(VTCallback& callback, int type) : VTControl(callback)
{
    m_type = static_cast<WORD>(type);
    m_style = 1;
    m_pCommon = callback.CreateCommon(this);
    // A host never automates these.
    if (m_pCommon)
        m_pCommon->m_pluginId = -1;
}

VTInvisibleControl::~VTInvisibleControl() { delete m_pCommon; }

void VTInvisibleControl::LButtonDown(int flags, CPoint&)
{
    m_pCallback->CloseEditWindow();
    // Flag 0x10 toggles this control's selection and leaves the current gadget as it is.
    if (flags & 0x10) {
        SetSelected(GetSelected() ? 0 : 1);
        return;
    }
    SetSelected(1);
    if ((flags & 1) || (static_cast<unsigned>(flags) & 0x80000000u))
        return;
    if (m_pCallback->GetCurrentGadget() != this) {
        m_pCallback->SetCurrentGadget(this);
        Invalidate(false);
    }
}

void VTInvisibleControl::Paint(CDC& dc)
{
    if (GetHide())
        return;
    m_pCallback->FrameGadget(&dc, this);
    if (m_selected)
        m_pCallback->DrawActiveFrame(&dc, this);
}

void VTInvisibleControl::CopyCommon(VTCommon& block, int n)
{
    if (n == 0 && m_pCommon)
        m_pCommon->Copy(block);
}

bool VTInvisibleControl::CopyBase(VTControl& source, bool newId)
{
    VTControl::Copy(source, newId, false);
    // The source fills this binding through its own CopyCommon, so a source of another type can
    // supply one too.
    if (m_pCommon)
        source.CopyCommon(*m_pCommon, 0);
    return source.m_type == m_type;
}

unsigned VTInvisibleControl::HeadSize()
{
    return VTControl::SaveSize() + (m_pCommon ? m_pCommon->SaveSize() : 0);
}
