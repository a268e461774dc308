// A bank window's generator run over the shipped set's program editor, without a window: the
// working editor document and the source documents are windowless editor documents of copies
// of the program editor's patch, as the bank window makes them, and the new bank is a bank
// document that keeps each program handed to it. The job goes to the working document as the
// bank window's generation thread sends it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bank/VTBankDoc.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "hostshim/Arrays.h"
#include "tests/support/panels/EditorObject.h"
#include "tests/support/panels/NautilusSet.h"

namespace tvtest {

// A new bank that keeps the programs handed to it, by position.
class KeepingBank : public VTBankDoc {
public:
    KeepingBank(VTBasics* basics, DataFile* file) : VTBankDoc(basics, file, nullptr, nullptr) {}
    struct Program {
        int position;
        std::vector<BYTE> body;
    };
    LRESULT SendMessage(int message, WPARAM wParam, LPARAM lParam) override
    {
        auto* record = reinterpret_cast<Message*>(lParam);
        if (message == 0x8000 && record != nullptr && record->m_code == 35) {
            auto* file = static_cast<DataFile*>(record->m_args[0]);
            programs.push_back({static_cast<int>(reinterpret_cast<intptr_t>(record->m_args[2])),
                                std::vector<BYTE>(file->m_pBody, file->m_pBody + file->m_bodyLen)});
            FreeDataFile(file);
            return 1;
        }
        return VTBankDoc::SendMessage(message, wParam, lParam);
    }
    std::vector<Program> programs;
};

class ProgramRandomRun {
public:
    // The engines' templates and the program type byte each reads.
    struct Engine {
        const char* templateName;
        const char* text;
        int programType;
    };
    static constexpr Engine kHD1{"Nautilus/Program HD-1.klt", "HD-1", 0x07};
    static constexpr Engine kEXi{"Nautilus/Program.klt", "EXi", 0x03};

    ProgramRandomRun(NautilusSet& set, const Engine& engine, int sources)
    {
        DataFile* program = set.Entry(9902)->m_pDataFile;
        std::snprintf(program->m_pShdr->m_defn, sizeof program->m_pShdr->m_defn, "%s", engine.templateName);
        std::snprintf(program->m_pShdr->m_dataType, sizeof program->m_pShdr->m_dataType, "%s", engine.text);
        SetEditorObjectByte(program, 2552, engine.programType);
        for (int d = 0; d <= sources; ++d) {
            DataFile* copy = set.basics->AllocDataDup(program);
            VTEditDoc* doc = copy ? CreateVTEditDoc(nullptr, copy, set.basics, nullptr, nullptr) : nullptr;
            if (!doc)
                return;
            doc->m_ownsDataFile = 1;
            doc->SendMessage(33223, 0, 0);
            docs.emplace_back(doc);
        }
        DataFile* bankFile = set.basics->AllocDataDup(set.Bank(9903));
        auto* services = new VTBasics;
        services->InitBasics(set.basics);
        bank = std::make_unique<KeepingBank>(services, bankFile);
        made = docs.size() == static_cast<size_t>(sources + 1) && docs[0]->m_controls.GetSize() > 0;
    }

    VTEditDoc& Working() const { return *docs[0]; }
    VTEditDoc& Source(int s) const { return *docs[static_cast<size_t>(s + 1)]; }

    // A control's value in a document, and one set into it unsent.
    static int Value(VTEditDoc& doc, int id)
    {
        VTControl* control = doc.GetControlByID(id);
        return control ? doc.Callback()->GetData(control->GetCommon(0)) : -1;
    }
    static void Set(VTEditDoc& doc, int id, int value)
    {
        if (VTControl* control = doc.GetControlByID(id))
            doc.Callback()->SetDataOnly(control->GetCommon(0), value, false);
    }
    // Control `id`'s value in program `n` (0 on) handed to the bank, read through the working
    // document.
    int MadeValue(size_t n, int id) const
    {
        DataFile* working = docs[0]->Callback()->GetDataFile();
        const std::vector<BYTE>& body = bank->programs.at(n).body;
        std::memcpy(working->m_pBody, body.data(), std::min<size_t>(body.size(), working->m_bodyLen));
        return Value(*docs[0], id);
    }

    // Mix (blend false) and Blend of sources 0 and 1, `count` programs from weight w.
    LRESULT MixOrBlend(bool blend, int w, int count)
    {
        void* job[6] = {bank.get(), &Source(0), &Source(1), Entry(w), Entry(count), Entry(blend ? 1 : 0)};
        return Working().SendMessage(33224, 0, reinterpret_cast<LPARAM>(job));
    }
    LRESULT Morph(int count)
    {
        void* job[6] = {bank.get(), &Source(0), &Source(1), Entry(0), Entry(count), Entry(2)};
        return Working().SendMessage(33227, 0, reinterpret_cast<LPARAM>(job));
    }
    // Mix All of every source.
    LRESULT MixAll(int count)
    {
        std::vector<void*> job = {Entry(count), bank.get(), &Working()};
        for (size_t d = 1; d < docs.size(); ++d)
            job.push_back(docs[d].get());
        job.push_back(nullptr);
        return Working().SendMessage(33225, job.size() - 1, reinterpret_cast<LPARAM>(job.data()));
    }
    // Gen4 of the four sources, one point (u, v, mode) per program.
    struct Point {
        DWORD u, v, mode;
    };
    LRESULT Gen4(const std::vector<Point>& points)
    {
        CDWordArray us, vs, modes;
        for (const Point& p : points) {
            us.Add(p.u);
            vs.Add(p.v);
            modes.Add(p.mode);
        }
        void* job[10] = {Entry(static_cast<intptr_t>(points.size())), &us, &vs, &modes, bank.get(), &Working(),
                         &Source(0), &Source(1), &Source(2), &Source(3)};
        return Working().SendMessage(33226, 0, reinterpret_cast<LPARAM>(job));
    }

    std::vector<std::unique_ptr<VTEditDoc>> docs;
    std::unique_ptr<KeepingBank> bank;
    bool made = false;

private:
    static void* Entry(intptr_t n) { return reinterpret_cast<void*>(n); }
};

}  // namespace tvtest
