/*
 * Checks scripts of the instrument's formula language without ever evaluating them.
 * MakeScriptVocabulary derives the known functions, values and limits from the command rows, and
 * both checks read that vocabulary. CheckScript runs a recursive descent parser with one token of
 * lookahead and returns either the first error with its position or the variables the script
 * assigns. JudgeScript is a coarser scan that ignores the grammar and returns an error code for an
 * unknown function or a register number out of range.
 */
#include "tools/vxmsim/instrument/scriptform.h"

#include "tools/vxmsim/instrument/errorqueue.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace yrk::sim
{

namespace
{

// The language's own functions and how many arguments each takes.
const struct
{
    const char* name;
    int arguments;
} kBuiltInFunctions[] = {{"abs", 1}, {"sqrt", 1}, {"sin", 1}, {"cos", 1},
                         {"exp", 1}, {"ln", 1},   {"min", 2}, {"max", 2}};

// Units of the instrument are at most this long (as in the command database).
constexpr size_t kMaxUnit = 7;

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsNameChar(char c)
{
    return IsLetter(c) || IsDigit(c) || c == '_';
}

// Unlike the blanks of a command line, these include the newline, because a script may span
// several lines.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The tokenizer reads these words as ordinary names, so each place that accepts a name has to
// exclude them. The comparison is case-sensitive.
bool IsControlWord(const std::string& word)
{
    return word == "if" || word == "else" || word == "fi" || word == "and" || word == "or";
}

// "torque(pn,fn,...)<br>..." -> the number of arguments between the parentheses.
int CountArguments(const std::string& syntax, size_t open)
{
    const size_t close = syntax.find(')', open);
    if (close == std::string::npos)
        return 0;
    const std::string inner = syntax.substr(open + 1, close - open - 1);
    if (inner.find_first_not_of(' ') == std::string::npos)
        return 0;
    // One more than the commas: "(a,b)" counts two.
    int count = 1;
    for (char c : inner)
        count += c == ',';
    return count;
}

// The text is kept exactly as written, and pos is its byte offset in the script, used to place
// error messages. A default token is the end of the script.
struct Token
{
    enum Kind
    {
        End,
        Number,
        Name,
        Local,
        Op
    };
    Kind kind = End;
    std::string text;
    int pos = 0;

    bool Is(const char* op) const { return kind == Op && text == op; }
    bool IsWord(const char* word) const { return kind == Name && text == word; }
};

// Thrown from any depth of the parser and caught in CheckScript, so the first error ends the
// check. The message must be a string literal or live as long, since only the pointer is kept.
struct ScriptError
{
    int pos;
    const char* message;
};

// Each parse method expects m_tok to be the first token of its construct and leaves it on the
// first token after it. m_pos is already behind m_tok. The text and the vocabulary are held by
// reference and must outlive the checker.
class Checker
{
public:
    Checker(const std::string& text, const ScriptVocabulary& vocabulary)
        : m_text(text), m_vocabulary(vocabulary)
    {
    }

    void Run()
    {
        // Loads the first token; the parse methods look at m_tok before they advance.
        Advance();
        Statements(false);
        if (m_tok.kind != Token::End)
            throw ScriptError{m_tok.pos, m_tok.IsWord("fi") ? "fi without if" : "else without if"};
    }

    // Moves the list out, so it is meant to be called once, after Run has returned without
    // throwing.
    std::vector<std::string> TakeVariables() { return std::move(m_variables); }

private:
    void Advance()
    {
        const size_t n = m_text.size();
        // Loops because blanks and "#" comments can alternate. A comment stops before its newline,
        // which the next pass skips as a blank.
        for (;;)
        {
            while (m_pos < n && IsBlank(m_text[m_pos]))
                ++m_pos;
            if (m_pos < n && m_text[m_pos] == '#')
            {
                while (m_pos < n && m_text[m_pos] != '\n')
                    ++m_pos;
                continue;
            }
            break;
        }
        // Reset first, so that running out of text leaves a token of kind End.
        m_tok = Token{};
        m_tok.pos = int(m_pos);
        if (m_pos >= n)
            return;
        const char c = m_text[m_pos];
        const size_t start = m_pos;
        if (IsDigit(c))
        {
            // Takes any number of periods, so "1.2.3" is one token that NumberValue can refuse as
            // a whole.
            while (m_pos < n && (IsDigit(m_text[m_pos]) || m_text[m_pos] == '.'))
                ++m_pos;
            m_tok.kind = Token::Number;
        }
        else if (IsLetter(c))
        {
            while (m_pos < n && IsNameChar(m_text[m_pos]))
                ++m_pos;
            m_tok.kind = Token::Name;
        }
        else if (c == '$')
        {
            // A lone "$" becomes a Local token of length one, which LocalAssignment reports as a
            // missing name.
            ++m_pos;
            while (m_pos < n && IsNameChar(m_text[m_pos]))
                ++m_pos;
            m_tok.kind = Token::Local;
        }
        else if (std::string("()*+-/:<=>[]^,;.").find(c) != std::string::npos)
        {
            ++m_pos;
            // Two-character comparisons.
            if (m_pos < n && ((c == '<' && (m_text[m_pos] == '=' || m_text[m_pos] == '>')) ||
                              (c == '>' && m_text[m_pos] == '=')))
                ++m_pos;
            m_tok.kind = Token::Op;
        }
        else
            throw ScriptError{int(m_pos), "Unexpected character"};
        m_tok.text = m_text.substr(start, m_pos - start);
    }

    void Expect(const char* op, const char* message)
    {
        if (!m_tok.Is(op))
            throw ScriptError{m_tok.pos, message};
        Advance();
    }

    // Statements up to the end, or in an if up to its "else" or "fi" (left for the caller).
    void Statements(bool inIf)
    {
        for (;;)
        {
            if (m_tok.kind == Token::End)
                return;
            if (m_tok.Is(";"))
            {
                Advance();
                continue;
            }
            if (m_tok.IsWord("else") || m_tok.IsWord("fi"))
            {
                if (inIf)
                    return;
                throw ScriptError{m_tok.pos,
                                  m_tok.text == "fi" ? "fi without if" : "else without if"};
            }
            if (m_tok.IsWord("if"))
                IfStatement();
            else if (m_tok.kind == Token::Local)
                LocalAssignment();
            else if (m_tok.kind == Token::Name && !IsControlWord(m_tok.text))
                VariableAssignment();
            else
                throw ScriptError{m_tok.pos, "Statement expected"};
        }
    }

    // The form is "if condition statements [else statements] fi", with nothing between condition
    // and statements: the condition ends at the first token that cannot continue it. In "if $a>1
    // n=2; fi" that is "n".
    void IfStatement()
    {
        // Kept so that a missing "fi" is reported at the "if" it belongs to, not at the end of the
        // script.
        const int ifPos = m_tok.pos;
        Advance();
        Expression();
        Statements(true);
        if (m_tok.IsWord("else"))
        {
            Advance();
            Statements(true);
            if (m_tok.IsWord("else"))
                throw ScriptError{m_tok.pos, "Second else in one if"};
        }
        if (!m_tok.IsWord("fi"))
            throw ScriptError{ifPos, "if without fi"};
        Advance();
    }

    void LocalAssignment()
    {
        const Token local = m_tok;
        if (local.text.size() == 1)
            throw ScriptError{local.pos, "Local variable without a name"};
        Advance();
        Expect("=", "Missing =");
        Expression();
        Expect(";", "Missing ;");
        // Added only after the expression has been checked, so "$a=$a+1;" is refused unless $a was
        // set earlier. The set is not divided by branches: a local set inside an if also counts as
        // set in the text after it.
        m_locals.insert(local.text);
    }

    void VariableAssignment()
    {
        const Token name = m_tok;
        if (const ScriptName* known = m_vocabulary.Find(name.text))
            throw ScriptError{name.pos, known->kind == ScriptName::Function
                                            ? "A function cannot be assigned"
                                            : "An instrument value cannot be assigned"};
        std::string unit;
        // The unit is read from the raw text before Advance, because it may hold characters that
        // are no token, such as "%". The "." must follow the name directly; after a blank it
        // becomes an ordinary token and the "=" is found missing.
        if (m_pos < m_text.size() && m_text[m_pos] == '.')
            unit = ReadUnit();
        Advance();
        Expect("=", "Missing =");
        // Declared before its expression: a variable keeps its value from the last run, so a
        // script may count with it ("n=n+1;").
        Declare(name, unit);
        Expression();
        Expect(";", "Missing ;");
    }

    // The unit after "name.", read as it stands up to the "=".
    std::string ReadUnit()
    {
        // Steps over the "." and keeps its position for the error about a missing unit.
        const size_t dot = m_pos++;
        const size_t start = m_pos;
        while (m_pos < m_text.size() && !IsBlank(m_text[m_pos]) &&
               std::string("=;#,").find(m_text[m_pos]) == std::string::npos)
            ++m_pos;
        if (m_pos == start)
            throw ScriptError{int(dot), "Missing unit"};
        // The length is counted in bytes, so a character encoded in several bytes uses up several
        // of them.
        if (m_pos - start > kMaxUnit)
            throw ScriptError{int(start), "Unit too long"};
        return m_text.substr(start, m_pos - start);
    }

    // Records a variable once, in order of first assignment, and keeps the unit given there:
    // "p.W=1; p.kW=2;" lists only "p.W". The limit therefore counts distinct names, and assigning
    // a known variable again succeeds even when the list is full.
    void Declare(const Token& name, const std::string& unit)
    {
        if (m_declared.count(name.text))
            return;
        if (int(m_variables.size()) >= m_vocabulary.maxVariables)
            throw ScriptError{name.pos, "Too many variables"};
        m_declared.insert(name.text);
        m_variables.push_back(unit.empty() ? name.text : name.text + "." + unit);
    }

    // The literal's value when the expression is one whole number, else -1.
    long Expression() { return Or(); }

    // From here each level handles one precedence and calls the next tighter one: or, and,
    // comparisons, sums, products, power, sign, operand. The value of a lone literal is passed up
    // unchanged, and any operator on the way turns it into -1. So "3" yields 3 while "3+1" yields
    // -1, as nothing is computed.
    long Or()
    {
        long value = And();
        while (m_tok.IsWord("or"))
        {
            Advance();
            And();
            value = -1;
        }
        return value;
    }

    long And()
    {
        long value = Comparison();
        while (m_tok.IsWord("and"))
        {
            Advance();
            Comparison();
            value = -1;
        }
        return value;
    }

    long Comparison()
    {
        long value = Sum();
        // A loop rather than a single test, so a chain such as "1<$a<5" is accepted.
        while (m_tok.Is("<") || m_tok.Is(">") || m_tok.Is("=") || m_tok.Is("<=") ||
               m_tok.Is(">=") || m_tok.Is("<>"))
        {
            Advance();
            Sum();
            value = -1;
        }
        return value;
    }

    long Sum()
    {
        long value = Product();
        while (m_tok.Is("+") || m_tok.Is("-"))
        {
            Advance();
            Product();
            value = -1;
        }
        return value;
    }

    long Product()
    {
        long value = Power();
        while (m_tok.Is("*") || m_tok.Is("/"))
        {
            Advance();
            Power();
            value = -1;
        }
        return value;
    }

    long Power()
    {
        long value = Unary();
        if (m_tok.Is("^"))
        {
            Advance();
            // Calls itself for the right operand, so "2^3^2" groups as 2^(3^2), whereas the loops
            // above group from the left.
            Power();
            value = -1;
        }
        return value;
    }

    long Unary()
    {
        if (m_tok.Is("-") || m_tok.Is("+"))
        {
            Advance();
            Unary();
            // A signed number counts as computed, not as a literal, so callers get -1 for "+3" as
            // well.
            return -1;
        }
        return Primary();
    }

    long Primary()
    {
        // Copied because Advance overwrites m_tok, while the name and its position are still
        // needed afterwards.
        const Token tok = m_tok;
        switch (tok.kind)
        {
        case Token::Number:
            Advance();
            return NumberValue(tok);
        case Token::Local:
            if (!m_locals.count(tok.text))
                throw ScriptError{tok.pos, "Local variable not set"};
            Advance();
            return -1;
        case Token::Name:
            // A control word cannot be an operand; breaking out leads to the "Expression expected"
            // error below.
            if (IsControlWord(tok.text))
                break;
            Advance();
            // The token after the name decides: "(" makes it a call, anything else a variable or
            // an instrument value. Blanks before the "(" do not matter, as the tokenizer has
            // already skipped them.
            if (m_tok.Is("("))
                Call(tok);
            else
                Name(tok);
            return -1;
        case Token::Op:
            if (tok.Is("("))
            {
                Advance();
                Expression();
                Expect(")", "Missing )");
                // A number in parentheses is no longer a lone literal for the caller.
                return -1;
            }
            break;
        default:
            break;
        }
        throw ScriptError{tok.pos, "Expression expected"};
    }

    long NumberValue(const Token& tok)
    {
        size_t periods = 0;
        for (char c : tok.text)
            periods += c == '.';
        if (periods > 1)
            throw ScriptError{tok.pos, "Malformed number"};
        // "12" gives 12, while "1.5" and even "1." give -1, because only whole literals can be
        // checked as an index.
        return periods ? -1 : std::strtol(tok.text.c_str(), nullptr, 10);
    }

    void Call(const Token& name)
    {
        int arguments = -1;
        for (const auto& f : kBuiltInFunctions)
            if (name.text == f.name)
                arguments = f.arguments;
        // Looked up after the built-in functions, so an instrument function of the same name
        // replaces the built-in argument count.
        if (const ScriptName* known = m_vocabulary.Find(name.text);
            known && known->kind == ScriptName::Function)
            arguments = known->arguments;
        if (arguments < 0)
            throw ScriptError{name.pos, "Unknown function"};
        Advance(); // "("
        int given = 0;
        if (!m_tok.Is(")"))
        {
            Expression();
            ++given;
            while (m_tok.Is(","))
            {
                Advance();
                Expression();
                ++given;
            }
        }
        if (!m_tok.Is(")"))
            throw ScriptError{m_tok.pos, "Missing )"};
        // Compared only once the closing parenthesis has been seen, so a syntax error inside the
        // arguments is reported first. The position is that of the function name.
        if (given != arguments)
            throw ScriptError{name.pos, "Wrong number of arguments"};
        Advance();
    }

    void Name(const Token& name)
    {
        // Declared variables come first and accept neither channel nor index here. A variable
        // counts only from its first assignment onwards in the text; reading it earlier ends in
        // "Unknown name".
        if (m_declared.count(name.text))
            return;
        const ScriptName* value = m_vocabulary.Find(name.text);
        ScriptName guessed;
        // When the vocabulary holds no instrument values at all, a name followed by ":" is taken
        // for one, with anyChannels as its channel limit. A bare name stays unknown, since nothing
        // distinguishes it from a misspelt variable.
        if (!value && !m_vocabulary.knowsValues && m_tok.Is(":"))
        {
            guessed.name = name.text;
            guessed.channels = m_vocabulary.anyChannels;
            value = &guessed;
        }
        if (!value)
            throw ScriptError{name.pos, "Unknown name"};
        if (value->kind == ScriptName::Function)
            throw ScriptError{m_tok.pos, "Missing ("};
        // Without a channel a value reads its first one.
        if (m_tok.Is(":"))
        {
            if (value->channels <= 0)
                throw ScriptError{m_tok.pos, "This value has no channels"};
            Advance();
            const Token channel = m_tok;
            if (channel.kind != Token::Number || channel.text.find('.') != std::string::npos)
                throw ScriptError{channel.pos, "Channel number expected"};
            const long number = std::strtol(channel.text.c_str(), nullptr, 10);
            // Channels count from 1: a value with 3 channels accepts ":1" to ":3" and refuses ":0"
            // and ":4".
            if (number < 1 || number > value->channels)
                throw ScriptError{channel.pos, "Channel out of range"};
            Advance();
        }
        if (m_tok.Is("["))
        {
            if (value->listFirst < 0)
                throw ScriptError{m_tok.pos, "This value has no list"};
            Advance();
            const int at = m_tok.pos;
            const long index = Expression();
            // Only a literal index can be checked here. For a list from 1 to 8, "[9]" and "[0]"
            // are refused, while "[$i]" arrives as -1 and passes.
            if (index >= 0 && (index < value->listFirst || index > value->listLast))
                throw ScriptError{at, "Index out of range"};
            Expect("]", "Missing ]");
        }
    }

    const std::string& m_text;
    const ScriptVocabulary& m_vocabulary;
    size_t m_pos = 0;
    Token m_tok;
    std::set<std::string> m_locals;
    std::set<std::string> m_declared;
    std::vector<std::string> m_variables;
};

} // namespace

// Exact, case-sensitive match; nullptr when the name is absent. The pointer refers into names and
// becomes invalid when that vector grows.
const ScriptName* ScriptVocabulary::Find(const std::string& name) const
{
    for (const auto& entry : names)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

ScriptVocabulary MakeScriptVocabulary(const std::vector<DbCommand>& rows, int calculatedChannels)
{
    ScriptVocabulary vocabulary;
    vocabulary.anyChannels = calculatedChannels;
    for (const DbCommand& row : rows)
    {
        // Handled before the skip below, so the row still supplies the limit even if it names no
        // value itself. A list from 0 to 15 gives 16 variables.
        if (row.shortName == "VAR" && row.IsList())
            vocabulary.maxVariables = row.listLast - row.listFirst + 1;
        // The variables' own row ("v<n>=<expression>;") names no value.
        if (row.scriptName.empty() || row.scriptSyntax.find('=') < row.scriptSyntax.find("<br>"))
            continue;
        // The first row with a script name wins; later rows with the same name are ignored.
        if (vocabulary.Find(row.scriptName))
            continue;
        ScriptName entry;
        entry.name = row.scriptName;
        // A syntax text that starts with the name and "(" marks a function; every other row
        // describes a value.
        const std::string call = row.scriptName + "(";
        if (row.scriptSyntax.compare(0, call.size(), call) == 0)
        {
            entry.kind = ScriptName::Function;
            entry.arguments = CountArguments(row.scriptSyntax, call.size() - 1);
        }
        else
        {
            entry.channels = row.suffix;
            // Values marked this way also exist for calculated channels, so the larger count
            // applies: a suffix of 3 with 4 calculated channels allows ":4".
            if (row.scriptSyntax.find("<CC>") != std::string::npos)
                entry.channels = std::max(row.suffix, calculatedChannels);
            entry.listFirst = row.listFirst;
            entry.listLast = row.listLast;
            vocabulary.knowsValues = true;
        }
        vocabulary.names.push_back(std::move(entry));
    }
    return vocabulary;
}

ScriptCheck CheckScript(const std::string& form, const ScriptVocabulary& vocabulary)
{
    ScriptCheck result;
    Checker checker(form, vocabulary);
    try
    {
        checker.Run();
        // Reached only when Run did not throw, so a script with an error returns no variables, not
        // even those declared before the error.
        result.variables = checker.TakeVariables();
    }
    catch (const ScriptError& error)
    {
        result.errorPosition = error.pos;
        result.message = error.message;
    }
    return result;
}

namespace
{

bool IsKnownFunction(const std::string& name, const ScriptVocabulary& vocabulary)
{
    for (const auto& f : kBuiltInFunctions)
        if (name == f.name)
            return true;
    const ScriptName* known = vocabulary.Find(name);
    return known && known->kind == ScriptName::Function;
}

// "v<digits>": the register's number, else -1 (a number too long to be one counts as beyond
// every model's registers).
long RegisterNumber(const std::string& name)
{
    if (name.size() < 2 || name[0] != 'v')
        return -1;
    long number = 0;
    for (size_t i = 1; i < name.size(); ++i)
    {
        if (!IsDigit(name[i]))
            return -1;
        // Capping at each step keeps a long digit string from overflowing: "v12" gives 12, while
        // "v" followed by thirty nines stays at 1000000.
        number = std::min(number * 10 + (name[i] - '0'), 1000000L);
    }
    return number;
}

} // namespace

// Walks the text once and returns the code of the first offending name. Missing semicolons,
// unbalanced parentheses or unknown values do not matter here; CheckScript covers the grammar.
int JudgeScript(const std::string& form, const ScriptVocabulary& vocabulary)
{
    const size_t n = form.size();
    size_t pos = 0;
    while (pos < n)
    {
        const char c = form[pos];
        if (c == '#')
        {
            // Comments are skipped whole, so a name inside one is not judged.
            while (pos < n && form[pos] != '\n')
                ++pos;
            continue;
        }
        // Locals ("$name"), numbers and the units after "name." name neither a function nor a
        // register.
        if (c == '$' || IsDigit(c) || (c == '.' && pos + 1 < n && IsLetter(form[pos + 1])))
        {
            // The first character is consumed unconditionally, because "$" and "." are not name
            // characters and the loop below would not get past a "$".
            ++pos;
            while (pos < n && (IsNameChar(form[pos]) || form[pos] == '.'))
                ++pos;
            continue;
        }
        if (!IsLetter(c))
        {
            ++pos;
            continue;
        }
        const size_t start = pos;
        while (pos < n && IsNameChar(form[pos]))
            ++pos;
        const std::string name = form.substr(start, pos - start);
        // A separate index looks past blanks for the "(", so "foo (1)" counts as a call while
        // scanning resumes right behind the name. Control words are exempt, since "if (" is no
        // call.
        size_t next = pos;
        while (next < n && IsBlank(form[next]))
            ++next;
        if (next < n && form[next] == '(' && !IsControlWord(name) &&
            !IsKnownFunction(name, vocabulary))
            return kExecutionError;
        // Registers count from 0: with 16 variables "v15" passes and "v16" is out of range. Any
        // other name gives -1 and passes. The function test comes first, so an unknown "v99(" is
        // reported as an execution error.
        if (RegisterNumber(name) >= vocabulary.maxVariables)
            return kDataOutOfRange;
    }
    return kNoError;
}

} // namespace yrk::sim
