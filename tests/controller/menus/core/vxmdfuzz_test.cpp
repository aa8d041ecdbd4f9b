// A bounded fuzz of the reader: every prefix of the authored descriptions, seeded mutations of
// them, deep nesting and huge numbers. Each reading ends, and either succeeds without a message
// or fails with its last message "Parsing the source failed!" (the building of those that read is
// fuzzed under Xvfb in the window tests).
#include "controller/menus/core/vxmdesc.h"
#include "tests/controller/menus/authored.h"

#include <gtest/gtest.h>

#include <random>

using namespace yrk;

namespace
{

// The ASSERT macros need a void function and leave only this one, so callers wrap it in
// ASSERT_NO_FATAL_FAILURE to stop at the first bad text.
void ExpectSound(const std::string& text)
{
    VXMDesc desc;
    const bool ok = desc.Parse(text);
    if (ok)
    {
        ASSERT_TRUE(desc.GetMessages().empty());
    }
    else
    {
        // back() on an empty list is undefined, so emptiness is ruled out first.
        ASSERT_FALSE(desc.GetMessages().empty());
        ASSERT_EQ(desc.GetMessages().back(), "Parsing the source failed!");
        ASSERT_EQ(desc.GetTop(), nullptr);
    }
}

std::string Mutate(const std::string& text, std::mt19937& random)
{
    // The characters with a meaning in the language, next to digits, letters, a double quote, a
    // control character and a byte outside ASCII.
    static const std::string kAlphabet = "=' #\n\t;-0123456789AZaz@\"\r\x01\xff";
    std::string out = text;
    const int edits = 1 + int(random() % 4);
    // An erase can empty the text; the loop then ends, as the modulo by its size would divide by
    // zero.
    for (int e = 0; e < edits && !out.empty(); ++e)
    {
        const size_t at = random() % out.size();
        const char c = kAlphabet[random() % kAlphabet.size()];
        switch (random() % 4)
        {
        case 0:
            out[at] = c;
            break;
        case 1:
            out.insert(at, 1, c);
            break;
        case 2:
            out.erase(at, 1 + random() % 8);
            break;
        default:
            // Copies a piece of up to 40 characters to another place, which can repeat IDs or
            // whole elements.
            out.insert(at, out.substr(random() % out.size(), 1 + random() % 40));
            break;
        }
    }
    return out;
}

} // namespace

TEST(VXMDFuzz, EveryPrefixOfTheAuthoredDescriptions)
{
    for (const auto& authored : menustest::AuthoredDescriptions())
    {
        SCOPED_TRACE(authored.name);
        // The bound is inclusive, so both the empty text and the whole one are read.
        for (size_t n = 0; n <= authored.text.size(); ++n)
            ASSERT_NO_FATAL_FAILURE(ExpectSound(authored.text.substr(0, n))) << n;
    }
}

TEST(VXMDFuzz, MutationsOfTheAuthoredDescriptions)
{
    // The fixed seed repeats the same numbers in each run. One generator serves the whole test, so
    // a mutation depends on those made before it.
    std::mt19937 random(29);
    for (const auto& authored : menustest::AuthoredDescriptions())
    {
        SCOPED_TRACE(authored.name);
        for (int i = 0; i < 400; ++i)
            ASSERT_NO_FATAL_FAILURE(ExpectSound(Mutate(authored.text, random))) << i;
    }
}

TEST(VXMDFuzz, HostileShapes)
{
    std::vector<std::string> texts = {
        std::string(100000, 'B'),
        "BOXSIZER CHILDREN=4294967296\nTEXT",
        "BOXSIZER CHILDREN=99999999999999999999999 W=-99999999999999999999",
        "GRIDSIZER COLS=2147483647 ROWS=-2147483648 GROWCOLS=2147483646 CHILDREN=1\nTEXT",
        "BOXSIZER AFFECTS='" + std::string(250, ';') + "'",
        "BOXSIZER " + std::string(100000, 'a') + "=1",
        "BOXSIZER CHILDREN=1\nTEXT LABEL='" + std::string(100000, 'x'),
        "BOXSIZER CHILDREN=1\nNOTEBOOK ACTIVE=0 CHILDREN=1\nNBPAGE CHILDREN=1\n" +
            std::string("BOXSIZER CHILDREN=1\n") + "CHOICE ACTIVE=-1 CHILDREN=1\nOPTION ID=12766",
    };
    // Each sizer is the only child of the one before, 100000 levels down, to show that depth is
    // cut off rather than followed.
    std::string nested;
    for (int i = 0; i < 100000; ++i)
        nested += "GRIDSIZER COLS=1 CHILDREN=1\n";
    texts.push_back(nested);
    // IDs run from 1 to 12766, then 0, then from 1 again, so child 12768 is the first to repeat an
    // ID.
    std::string wide = "BOXSIZER CHILDREN=20000\n";
    for (int i = 1; i <= 20000; ++i)
        wide += "TEXT ID=" + std::to_string(i % 12767) + "\n";
    texts.push_back(wide);
    for (const auto& text : texts)
        ASSERT_NO_FATAL_FAILURE(ExpectSound(text)) << text.substr(0, 60);
}
