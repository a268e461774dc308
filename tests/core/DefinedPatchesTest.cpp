// Defined-patch bits: BDEF indexing, the whole-file flag and the all/none answers.
#include <gtest/gtest.h>

#include "core/DefinedPatches.h"
#include "helpers/CoreFixtures.h"

using coretest::FilePtr;
using coretest::MakeBank;

namespace {

TEST(DataFileDefinedBits, WithoutBitsTheWholeFileFlagDecides)
{
    // The last argument leaves out the BDEF bits, so only m_notDefined can say anything about the
    // four patches.
    FilePtr bank = MakeBank(100, 4, 8, false);
    VTBankNotDefined view(bank.get());
    // The two queries differ when there are no bits: isPatchDefined answers false, while the
    // static GetPatchDefined follows the flag and answers true as long as it is 0.
    EXPECT_FALSE(view.isPatchDefined(0));
    EXPECT_FALSE(view.isAllDefined());
    EXPECT_TRUE(view.isNoneDefined());
    EXPECT_TRUE(VTBankNotDefined::GetPatchDefined(bank.get(), 2));
    bank->m_pXtra->m_notDefined = 1;
    EXPECT_FALSE(VTBankNotDefined::GetPatchDefined(bank.get(), 2));
    // Defining a single patch clears the whole-file flag, even though there is no bit to record
    // which patch it was.
    view.SetPatchDefined(2);
    EXPECT_EQ(bank->m_pXtra->m_notDefined, 0);
}

TEST(DataFileDefinedBits, PatchNineIsBitOneOfByteOne)
{
    FilePtr bank = MakeBank(100, 16, 8, true);
    // A set bit means not defined. Patch 9 is in byte 9 / 8 = 1 at bit 9 % 8 = 1, which is 0x02.
    VTBankNotDefined::SetPatchDefined(bank.get(), 9, false);
    EXPECT_EQ(bank->m_pBdef[0], 0x00);
    EXPECT_EQ(bank->m_pBdef[1], 0x02);
    EXPECT_FALSE(VTBankNotDefined(bank.get()).isPatchDefined(9));
    EXPECT_TRUE(VTBankNotDefined(bank.get()).isPatchDefined(8));
}

TEST(DataFileDefinedBits, NotDefinedLeavesTheWholeFileFlagAlone)
{
    FilePtr bank = MakeBank(100, 16, 8, true);
    bank->m_pXtra->m_notDefined = 1;
    // Only defining a patch touches the flag. Marking patch 3 as not defined sets bit 3, 0x08, and
    // nothing else.
    VTBankNotDefined::SetPatchDefined(bank.get(), 3, false);
    EXPECT_EQ(bank->m_pBdef[0], 0x08);
    EXPECT_EQ(bank->m_pXtra->m_notDefined, 1);
    VTBankNotDefined::SetPatchDefined(bank.get(), 3, true);
    EXPECT_EQ(bank->m_pBdef[0], 0x00);
    EXPECT_EQ(bank->m_pXtra->m_notDefined, 0);
}

TEST(DataFileDefinedBits, AllAndNoneFollowTheBitsOfThePatchCount)
{
    FilePtr bank = MakeBank(100, 16, 8, true);
    bank->m_pBdef[0] = bank->m_pBdef[1] = 0xFF;
    VTBankNotDefined view(bank.get());
    EXPECT_TRUE(view.isNoneDefined());
    EXPECT_FALSE(view.isAllDefined());
    // With one of 16 patches defined, neither answer holds.
    view.SetPatchDefined(5);
    EXPECT_FALSE(view.isNoneDefined());
    EXPECT_FALSE(view.isAllDefined());
    bank->m_pBdef[0] = bank->m_pBdef[1] = 0;
    EXPECT_TRUE(view.isAllDefined());
    bank->m_pXtra->m_notDefined = 1;
    EXPECT_TRUE(view.isNoneDefined());  // the whole-file flag wins

    // Bits past the patch count do not count.
    FilePtr odd = MakeBank(100, 9, 8, true);  // 2 bytes of bits for 9 patches
    // Bit 0 of this byte belongs to patch 8 and is clear. The seven set bits lie past the last
    // patch.
    odd->m_pBdef[1] = 0xFE;
    EXPECT_TRUE(VTBankNotDefined(odd.get()).isAllDefined());
}

TEST(DataFileDefinedBits, EmptyBanksAreBothAllAndNoneDefined)
{
    FilePtr bank = MakeBank(100, 0, 8, false);
    VTBankNotDefined view(bank.get());
    // With no patches, no patch contradicts either answer, so callers cannot treat the two as
    // opposites.
    EXPECT_TRUE(view.isAllDefined());
    EXPECT_TRUE(view.isNoneDefined());
}

TEST(DataFileDefinedBits, IndicesOutsideTheBitsChangeNothing)
{
    FilePtr bank = MakeBank(100, 16, 8, true);
    bank->m_pXtra->m_notDefined = 1;
    // Index 16 is the first one past the two bytes of bits.
    for (int i : {-1, 16, 1000}) {
        SCOPED_TRACE(i);
        VTBankNotDefined::SetPatchDefined(bank.get(), i, false);
        VTBankNotDefined::SetPatchDefined(bank.get(), i, true);
        EXPECT_FALSE(VTBankNotDefined(bank.get()).isPatchDefined(i));
        EXPECT_FALSE(VTBankNotDefined::GetPatchDefined(bank.get(), i));
    }
    EXPECT_EQ(bank->m_pBdef[0] | bank->m_pBdef[1], 0);
    // Defining a patch that does not exist must not clear the whole-file flag either.
    EXPECT_EQ(bank->m_pXtra->m_notDefined, 1);
    // A view on a null bank can be used: it reports nothing as defined and ignores changes.
    VTBankNotDefined none(nullptr);
    EXPECT_FALSE(none.isPatchDefined(0));
    none.SetPatchDefined(0);
}

}  // namespace
