// The parent/child library's texts and child searches run on the set window's worker threads,
// several at once: eight threads sharing out every patch of a bank of each kind of the shipped
// set, in a scattered order, get the texts and children one thread gets. Also built with
// ThreadSanitizer by the test command.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/panels/helpers/NautilusReferences.h"

namespace {

using namespace pcref;

// One bank of each kind the library names, with references between them. The set lists stop at
// 16 (every set list's slots are read for each combination's, program's and song's text).
constexpr WORD kBanks[] = {9886, 9888, 9903, 10435, 9935, 9938, 9954, 10455, 10003, 9968};

struct Asked {
    int id;
    int patch;
};

struct Answer {
    std::string text;
    std::vector<DWORD> children;
    bool operator==(const Answer& o) const { return text == o.text && children == o.children; }
};

Answer Ask(ParentChildDll* library, const Asked& a)
{
    Answer answer;
    std::vector<char> text(tvtest::kNamesBuffer, 0);
    library->GetNamesFor(a.id, a.patch, text.data());
    answer.text = text.data();
    CDWordArray children;
    library->GetChildReferences(a.id, a.patch, &children);
    for (int i = 0; i < children.GetSize(); ++i)
        answer.children.push_back(children[i]);
    return answer;
}

TEST(ParentChildThreads, EightThreadsGetTheTextsAndChildrenOfOne)
{
    NautilusSetWindow set{9886, 9888, 9903, 10435, 9935, 9938, 9954, 10455, 10003, 9968};
    ASSERT_TRUE(set.read) << TV_NAUTILUS_SET;
    ParentChildDll* library = set.Library();
    ASSERT_NE(library, nullptr);
    set.basics->MainProgramType(3);
    set.MakeHD1(10435);
    constexpr int kSetLists = 16;
    DataFile* setLists = set.Bank(9886);
    const DWORD allSetLists = setLists->m_pShdr->m_patchCount;
    setLists->m_pShdr->m_patchCount = kSetLists;
    char name[32];
    for (int p = 0; p < 128; ++p) {
        std::snprintf(name, sizeof name, "Combi %d", p);
        set.Name(9888, p, name);
        Timbre(set, 9888, p, p % 16, 0, p);
        Timbre(set, 9888, p, (p + 5) % 16, 31, 127 - p);
        CombiArp(set, 9888, p, p % 4, p % 2, 2053 + p);
        std::snprintf(name, sizeof name, "Program %d", p);
        set.Name(9903, p, name);
        ProgramArp(set, 9903, p, p % 4, 2053 + 2 * p);
        std::snprintf(name, sizeof name, "UserAA %d", p);
        set.Name(10435, p, name);
        OscMode(set, 10435, p, p % 2 == 0 ? 1 : 5);
        Zone(set, 10435, p, 1, p % 8, 150 + p % 32);
        Zone(set, 10435, p, 2, (p + 3) % 8, 598 + p % 32);
        Kit(set, 10435, p, 1, 40 + p % 16);
    }
    for (int p = 0; p < kSetLists; ++p) {
        std::snprintf(name, sizeof name, "List %d", p);
        set.Name(9886, p, name);
        for (int slot = 0; slot < 128; slot += 3) {
            pcref::Slot(set, 9886, p, slot, kProgram, 31, (p + slot) % 128);
            pcref::Slot(set, 9886, p, slot + 1, kSong, 0, (p * 7 + slot) % 200);
        }
    }
    for (int s = 0; s < 200; ++s) {
        std::snprintf(name, sizeof name, "Song %d", s);
        set.Name(9935, s, name);
        Timbre(set, 9935, s, s % 16, 0, s % 128);
    }

    std::vector<Asked> asked;
    for (WORD id : kBanks)
        for (int p = 0; p < static_cast<int>(set.Bank(id)->m_pShdr->m_patchCount); ++p)
            asked.push_back({id, p});
    std::vector<Answer> once;
    for (const Asked& a : asked)
        once.push_back(Ask(library, a));
    // The references above show in the texts: combination 4's, program 123 of USER-AA's.
    const auto text = [&](int id, int patch) {
        for (size_t i = 0; i < asked.size(); ++i)
            if (asked[i].id == id && asked[i].patch == patch)
                return once[i].text;
        return std::string();
    };
    EXPECT_NE(text(9888, 4).find("Program 4, UserAA 123; "), std::string::npos) << text(9888, 4);
    EXPECT_NE(text(10435, 123).find("used by Combis: Combi 4; used by SetLists: List 0 Slot 123, List 3 Slot 120, "),
              std::string::npos)
        << text(10435, 123);

    // Eight threads take the patches in turn, in a scattered order.
    constexpr int kThreads = 8;
    std::vector<Answer> answers(asked.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            const size_t n = asked.size();
            for (size_t k = next++; k < n; k = next++) {
                const size_t i = k * 7919 % n;
                answers[i] = Ask(library, asked[i]);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    setLists->m_pShdr->m_patchCount = allSetLists;
    for (size_t i = 0; i < asked.size(); ++i)
        if (!(answers[i] == once[i]))
            ADD_FAILURE() << "bank " << asked[i].id << " patch " << asked[i].patch;
}

}  // namespace
