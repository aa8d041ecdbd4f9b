// Reading report templates: encodings, INI lines and the order the report walks them in.
#include "controller/device/report/template/reporttemplate.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using yrk::ReportTemplate;
using yrk::TemplateGroup;

// The mark goes through the same put as the text, so 0xFEFF becomes FF FE in little-endian order
// and FE FF in big-endian order. A character beyond 0xFFFF arrives here already split into two
// units.
std::string Utf16(const std::u16string& text, bool bigEndian, bool bom = true)
{
    std::string bytes;
    auto put = [&](char16_t u)
    {
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    };
    if (bom)
        put(0xFEFF);
    for (char16_t u : text)
        put(u);
    return bytes;
}

std::string Utf32Le(const std::u32string& text)
{
    // The length is given because a literal alone would end at its first zero byte and lose half
    // of the mark. Its first two bytes equal the UTF-16 LE mark, so a decoder has to look at all
    // four.
    std::string bytes = std::string("\xFF\xFE\0\0", 4);
    // The lowest byte goes first: U+20AC becomes AC 20 00 00.
    for (char32_t c : text)
        for (int k = 0; k < 4; ++k)
            bytes.push_back(char((c >> (8 * k)) & 0xFF));
    return bytes;
}

TEST(ReportTemplateText, EncodingComesFromTheByteOrderMark)
{
    // The literal is split after \x9F because a hex escape takes in every hex digit that follows,
    // and the e would become part of it.
    const wxString expected = wxString::FromUTF8("[Gr\xC3\xBC\xC3\x9F"
                                                 "e]\nK\xC3\xA4=v \xE2\x82\xAC");
    const std::u16string text16 = u"[Gr\u00FC\u00DFe]\nK\u00E4=v \u20AC";
    const std::pair<const char*, std::string> cases[] = {
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + std::string(expected.utf8_str())},
        {"UTF-8 without BOM", std::string(expected.utf8_str())},
        {"UTF-16 LE", Utf16(text16, false)},
        {"UTF-16 BE", Utf16(text16, true)},
        {"UTF-32 LE", Utf32Le(U"[Gr\u00FC\u00DFe]\nK\u00E4=v \u20AC")},
    };
    for (const auto& [name, bytes] : cases)
        EXPECT_EQ(ReportTemplate::DecodeText(bytes), expected) << name;
    // Bytes that are no UTF-8 are read as ISO-8859-1.
    EXPECT_EQ(ReportTemplate::DecodeText("K\xE4=1"), wxString::FromUTF8("K\xC3\xA4=1"));
    // A character outside the basic plane in UTF-16, and a lone surrogate.
    EXPECT_EQ(ReportTemplate::DecodeText(Utf16(u"a\U0001F600b\xD800", false)),
              wxString::FromUTF8("a\xF0\x9F\x98\x80"
                                 "b\xEF\xBF\xBD"));
}

TEST(ReportTemplateText, GroupsEntriesAndLinesThatAreNoIni)
{
    ReportTemplate tpl;
    tpl.ParseBytes("top = root entry\r\n"
                   "; a comment\n"
                   "# another\n"
                   "this line is no INI\n"
                   "[Settings]\n"
                   "  Range :: x  =  RNG? 1  \n"
                   "[Settings/Inner|Part]\n"
                   "a=1\n"
                   "[unclosed\n"
                   "b=2\n"
                   "[Settings]\n"
                   "Range :: x=RNG? 2\n"
                   "=no key\n"
                   "empty=\n"
                   "[/Other/]\n"
                   "c=a=b\n");
    const TemplateGroup& root = tpl.Root();
    ASSERT_EQ(root.Entries().size(), 1u);
    EXPECT_EQ(root.Entries()[0].key, "top");
    // The first line ends in CR LF, so this also shows that the carriage return does not stay in
    // the value.
    EXPECT_EQ(root.Entries()[0].value, "root entry");
    // Directly below the root are Settings and Other; the recursive count adds Inner|Part. The
    // unclosed header makes no group, and the second [Settings] reopens the first.
    EXPECT_EQ(root.CountGroups(false), 2u);
    EXPECT_EQ(root.CountGroups(true), 3u);

    const TemplateGroup* settings = root.FindGroup("Settings");
    ASSERT_NE(settings, nullptr);
    // The repeated key replaced its value; the empty value stays an entry.
    ASSERT_EQ(settings->Entries().size(), 2u);
    // Spaces around the key are dropped and those inside it stay, so both spellings of the line
    // meet in one entry.
    EXPECT_EQ(settings->Entries()[0].key, "Range :: x");
    EXPECT_EQ(settings->Entries()[0].value, "RNG? 2");
    EXPECT_EQ(settings->Entries()[1].key, "empty");
    EXPECT_EQ(settings->Entries()[1].value, "");

    // Only the slash separates levels; the pipe is part of the name.
    const TemplateGroup* inner = settings->FindGroup("Inner|Part");
    ASSERT_NE(inner, nullptr);
    // The line after the unclosed group still belongs to the group before it.
    ASSERT_EQ(inner->Entries().size(), 2u);
    EXPECT_EQ(inner->Entries()[1].key, "b");

    const TemplateGroup* other = root.FindGroup("Other");
    ASSERT_NE(other, nullptr);
    // The first equals sign ends the key, and later ones belong to the value.
    EXPECT_EQ(other->Entries()[0].value, "a=b");
}

TEST(ReportTemplateText, NamesAreOrderedWithoutRegardToCase)
{
    ReportTemplate tpl;
    tpl.Parse("b=1\nA=2\nc=3\n_x=4\n[zeta]\n[Beta]\n[alpha]\n[Alpha2]\n");
    std::vector<wxString> keys;
    for (const auto& e : tpl.Root().SortedEntries())
        keys.push_back(e.key);
    // The underscore sorts before lower-case letters but after upper-case ones, so its place shows
    // that names are compared in lower case.
    EXPECT_EQ(keys, (std::vector<wxString>{"_x", "A", "b", "c"}));
    std::vector<wxString> groups;
    for (const auto* g : tpl.Root().SortedGroups())
        groups.push_back(g->GetName());
    EXPECT_EQ(groups, (std::vector<wxString>{"alpha", "Alpha2", "Beta", "zeta"}));
}

TEST(ReportTemplateText, RenamingOntoAnExistingGroupJoinsThem)
{
    ReportTemplate tpl;
    tpl.Parse("[T]\na=1\n[T/sub]\nx=1\n[U]\nb=2\n");
    TemplateGroup& root = tpl.Root();
    // T is gone after the join, so callers must go on with the returned group.
    TemplateGroup* joined = root.RenameGroup(root.FindGroup("T"), "U");
    ASSERT_EQ(joined, root.FindGroup("U"));
    EXPECT_EQ(root.FindGroup("T"), nullptr);
    EXPECT_EQ(joined->Entries().size(), 2u);
    ASSERT_NE(joined->FindGroup("sub"), nullptr);
    // The subgroup that moved must point to its new parent.
    EXPECT_EQ(joined->FindGroup("sub")->GetParent(), joined);
    TemplateGroup* renamed = root.RenameGroup(joined, "V");
    EXPECT_EQ(renamed->GetName(), "V");
    // V and its subgroup are left.
    EXPECT_EQ(root.CountGroups(true), 2u);
}

} // namespace
