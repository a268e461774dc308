// VTDoc: the fixed order of its virtual operations and what the base answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "tests/platform/helpers/VtableSlot.h"

namespace {

using tvtest::SlotOf;


// One row of the order check: slot is the position written by hand, actual is the one SlotOf
// reports for the member, and name labels a failure.
struct DocSlotCase {
    std::ptrdiff_t slot;
    std::ptrdiff_t actual;
    const char* name;
};

// The cast to an exact member pointer type picks one overload, so GetDataFile() and
// GetDataFile(int) get separate rows. A changed return type or parameter list then stops the build
// instead of shifting a slot unnoticed.
#define SLOT(slot, result, name, ...) \
    { slot, SlotOf(static_cast<result (VTDoc::*)(__VA_ARGS__)>(&VTDoc::name)), #name }

TEST(VTDocSlots, KeepTheirFixedOrder)
{
    // The destructor pair takes slots 0 and 1.
    const DocSlotCase cases[] = {
        SLOT(2, VTBasics*, GetBasics),
        SLOT(3, void, SetWnd, CWnd*),
        SLOT(4, int, Save),
        SLOT(5, int, SaveAs),
        SLOT(6, int, Load),
        SLOT(7, LRESULT, SendMessage, int, WPARAM, LPARAM),
        SLOT(8, void, SetDocType, int),
        SLOT(9, int, GetDocType),
        SLOT(10, void, SetParentDoc, VTDoc*),
        SLOT(11, VTDoc*, GetParentDoc),
        SLOT(12, void, SetOwnerDoc, VTDoc*),
        SLOT(13, VTDoc*, GetOwerDoc),
        SLOT(14, void, SetDataFile, DataFile*),
        SLOT(15, int, GetDirty),
        SLOT(16, VTDoc*, Duplicate),
        SLOT(17, DataFile*, GetDataFile),
        SLOT(18, DataFile*, GetDataFile, int),
        SLOT(19, DataFile*, GetDataFileCopy),
        SLOT(20, DataFile*, GetDataFileCopy, int),
        SLOT(21, int, GetDataFileCount),
        SLOT(22, void, ClearDirty),
        SLOT(23, int, CanClose),
        SLOT(24, void, OnTimer, unsigned int),
        SLOT(25, int, CanCloseVerified),
        SLOT(26, void, SetCloseVerified, bool),
        SLOT(27, void, RemoveReferencesToDF, DataFile*),
        SLOT(28, CWnd*, GetDocWnd),
    };
    // The counter checks the table itself, apart from the class: if the row for slot 9 were
    // dropped, expected would be 9 when the row for slot 10 comes up, and that row and those after
    // it would fail.
    std::ptrdiff_t expected = 2;
    for (const DocSlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.slot, expected++);
        EXPECT_EQ(c.actual, c.slot);
    }
}

#undef SLOT

TEST(VTDoc, BaseAnswersAsAnEmptyDocument)
{
    // The parent is declared first so that it outlives doc, which keeps a pointer to it.
    VTDoc parent(nullptr, nullptr, nullptr);
    VTDoc doc(nullptr, &parent, nullptr);
    EXPECT_EQ(doc.GetParentDoc(), &parent);
    EXPECT_EQ(doc.GetOwerDoc(), nullptr);
    EXPECT_EQ(doc.GetDocType(), 0);
    EXPECT_EQ(doc.SendMessage(33012, 0, 0), 0);
    EXPECT_EQ(doc.GetDataFile(), nullptr);
    // With a count of 0, index 3 is past the end, and the answer is null just as without an index.
    EXPECT_EQ(doc.GetDataFile(3), nullptr);
    EXPECT_EQ(doc.GetDataFileCopy(), nullptr);
    EXPECT_EQ(doc.GetDataFileCount(), 0);
    EXPECT_EQ(doc.GetDirty(), 0);
    EXPECT_EQ(doc.CanClose(), 0);
    EXPECT_EQ(doc.CanCloseVerified(), 0);
    doc.SetCloseVerified(true);
    EXPECT_EQ(doc.CanCloseVerified(), 1);
    doc.SetCloseVerified(false);
    EXPECT_EQ(doc.CanCloseVerified(), 0);
    // A document without an instrument and a null document both give -1, so a caller cannot tell
    // them apart by the result.
    EXPECT_EQ(DocInstrumentId(&doc), -1);
    EXPECT_EQ(DocInstrumentId(nullptr), -1);
}

// The document owns its services object; a set parent is made known to it.
TEST(VTDoc, OwnsItsServicesObjectAndTellsItTheSet)
{
    VTDoc set(nullptr, nullptr, nullptr);
    // The type has to be set before a is built, because the parent is handed over in the
    // constructor and nothing later in the test passes it on.
    set.SetDocType(kDocTypeSet);
    VTDoc other(nullptr, nullptr, nullptr);
    auto* inSet = new VTBasics;
    auto* alone = new VTBasics;
    {
        // The inner block destroys a and b before their parents. After it, inSet and alone dangle
        // and must not be used.
        VTDoc a(inSet, &set, nullptr);
        VTDoc b(alone, &other, nullptr);
        EXPECT_EQ(a.GetBasics(), inSet);
        EXPECT_EQ(inSet->GetGrpDoc(), &set);
        // The parent other never had its type set to kDocTypeSet, so the services object is not
        // told of it.
        EXPECT_EQ(alone->GetGrpDoc(), nullptr);
    }  // both objects are deleted with their documents (the sanitizer checks)
}

}  // namespace
