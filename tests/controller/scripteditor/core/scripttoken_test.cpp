// The script tokenizer and the typed-character filter, as tables of texts and their tokens.
#include <gtest/gtest.h>

#include "controller/scripteditor/core/scripttoken.h"

using namespace yrk;

namespace
{

// Equality takes both text and style, so a right split with a wrong style still fails the table
// comparison.
struct Token
{
    std::string text;
    int style;
    bool operator==(const Token& o) const { return text == o.text && style == o.style; }
};

// Lets gtest print a failed comparison as readable pairs such as 'x':8; it is found by
// argument-dependent lookup, so it must stay in Token's namespace.
std::ostream& operator<<(std::ostream& out, const Token& t)
{
    return out << "'" << t.text << "':" << t.style;
}

// Calls NextScriptToken until it returns false and collects what each call yields. The same
// lastWord goes into every call, so after the loop it holds the last name met in the whole text;
// it is copied out only when the caller passes a pointer.
std::vector<Token> Tokens(const std::string& text, const ScriptNameList& names,
                          std::string* last = nullptr)
{
    std::vector<Token> tokens;
    std::string lastWord;
    const char* cursor = text.c_str();
    int style = -1, length = 0;
    while (NextScriptToken(cursor, style, length, names, lastWord))
    {
        EXPECT_GT(length, 0);
        // The cursor already stands behind the token, so its text begins length bytes back: after
        // the first call on "x=1;" the cursor is at offset 1, the length is 1 and the token is
        // "x".
        tokens.push_back({std::string(cursor - length, size_t(length)), style});
    }
    if (last)
        *last = lastWord;
    return tokens;
}

} // namespace

TEST(ScriptTokens, EveryKindOfToken)
{
    // A list of the test's own keeps the expected styles independent of names that other code adds
    // to the shared list. "els" is in it to show that a known name which begins like "else" gets
    // 9, where the unknown "iff" gets 8.
    ScriptNameList names;
    for (const char* n : {"P", "Utrms", "max", "els"})
        names.Add(n);
    const struct
    {
        const char* text;
        // Styles as the cases use them: 0 blanks, separators and stray bytes, 1 comment up to but
        // without its line end, 2 number, 4 "$" variable, 5 known name before "(", 6 operator, 7
        // control word, 8 unknown name, 9 known name.
        std::vector<Token> tokens;
    } cases[] = {
        {"", {}},
        {"# note\nx", {{"# note", 1}, {"\n", 0}, {"x", 8}}},
        {"x=1;#end", {{"x", 8}, {"=", 6}, {"1", 2}, {";", 0}, {"#end", 1}}},
        {"$", {{"$", 4}}},
        {"$a_1+$", {{"$a_1", 4}, {"+", 6}, {"$", 4}}},
        {"3.14.15", {{"3.14.15", 2}}},
        {".5", {{".", 0}, {"5", 2}}},
        {"()*+-/:<=>[]^",
         {{"(", 6},
          {")", 6},
          {"*", 6},
          {"+", 6},
          {"-", 6},
          {"/", 6},
          {":", 6},
          {"<", 6},
          {"=", 6},
          {">", 6},
          {"[", 6},
          {"]", 6},
          {"^", 6}}},
        {"if else fi and or",
         {{"if", 7},
          {" ", 0},
          {"else", 7},
          {" ", 0},
          {"fi", 7},
          {" ", 0},
          {"and", 7},
          {" ", 0},
          {"or", 7}}},
        // Words that only start like control words are names.
        {"an\tiff\tels", {{"an", 8}, {"\t", 0}, {"iff", 8}, {"\t", 0}, {"els", 9}}},
        // A known name before "(" is a function call; looked up case-sensitively.
        {"max(P:1)", {{"max", 5}, {"(", 6}, {"P", 9}, {":", 6}, {"1", 2}, {")", 6}}},
        {"p Utrms utrms", {{"p", 8}, {" ", 0}, {"Utrms", 9}, {" ", 0}, {"utrms", 8}}},
        {"a1_b,x", {{"a1_b", 8}, {",", 0}, {"x", 8}}},
        {"\"!%", {{"\"", 0}, {"!", 0}, {"%", 0}}},
        // Each byte of a character beyond ASCII (UTF-8) is a token of its own.
        {"\xC2\xB0x", {{"\xC2", 0}, {"\xB0", 0}, {"x", 8}}},
        {"_x", {{"_", 0}, {"x", 8}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tokens(c.text, names), c.tokens) << "'" << c.text << "'";
}

TEST(ScriptTokens, LastWordKeepsWholeNames)
{
    ScriptNameList names;
    const std::string longName(80, 'n');
    std::string last;
    // The name replaces the earlier "x", and the number after it leaves it in place; all 80
    // letters must come back uncut.
    Tokens("x=" + longName + "+1", names, &last);
    EXPECT_EQ(last, longName);
    Tokens("$skip=Utrms:2;", names, &last);
    EXPECT_EQ(last, "Utrms") << "a variable is no name";
}

TEST(ScriptTokens, TheRunsListStaysFilled)
{
    ScriptNameList& list = ScriptNameList::Get();
    // The list is shared by the whole process and may already hold names, so the test checks
    // growth, not an absolute count. Adding the same name twice counts twice.
    const size_t before = list.GetCount();
    list.Add("Pst");
    list.Add("Pst");
    EXPECT_EQ(list.GetCount(), before + 2) << "names are appended each time an editor opens";
    EXPECT_TRUE(list.Contains("Pst"));
    const char* text = "Pst";
    const char* cursor = text;
    int style = 0, length = 0;
    // Without a list and a word argument the call uses the shared list, and the word it found is
    // read through LastWord().
    ASSERT_TRUE(NextScriptToken(cursor, style, length));
    EXPECT_EQ(style, SCRIPT_STYLE_COMMAND);
    EXPECT_EQ(LastWord(), "Pst");
}

TEST(ScriptTokens, TypedCharacterFilter)
{
    for (int c : std::string("azAZ09#$()*+,-./:;<=>[]^_"))
        EXPECT_TRUE(IsScriptCharacter(c)) << char(c);
    for (int c : std::string(" !\"%&'?@\\`{|}~"))
        EXPECT_FALSE(IsScriptCharacter(c)) << char(c);
    // Control codes and values from 127 up, printed as numbers on failure; 0x20AC does not fit in
    // a byte, so the filter has to judge the whole int.
    for (int c : {0, 9, 10, 13, 27, 127, 128, 0xB0, 0xE4, 0x20AC})
        EXPECT_FALSE(IsScriptCharacter(c)) << c;
}

TEST(ScriptTokens, StyleSpecs)
{
    // In the token table above, 0 is the style of blanks and separators and 9 that of a known
    // name.
    EXPECT_STREQ(kScriptStyleSpecs[0], "fore:#808080,bold,face:Arial,size:12");
    EXPECT_STREQ(kScriptStyleSpecs[9], "fore:#d40040,bold,face:Arial,size:12");
    for (const char* spec : kScriptStyleSpecs)
        EXPECT_NE(std::string(spec).find(",bold,face:Arial,size:12"), std::string::npos);
}
