/*
 * Runs the command-line tools through RunProgram and turns their printed text into values a test
 * can compare. Most functions parse the captured standard output directly. PdfStrokes instead
 * reads the QDF text that PdfUncompressed has qpdf write into a temporary folder. Apart from
 * QpdfCheck nothing looks at the exit code, so a tool that fails to start or prints nothing shows
 * up as an empty map, list or string. No state is kept between calls.
 */
#include "tests/support/pdftools.h"

#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace yrk::test
{

namespace
{

std::string Trim(const std::string& s)
{
    // The set includes the carriage return, and text of nothing but blanks gives an empty string.
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return "";
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::string Attribute(const std::string& tag, const std::string& name)
{
    // The quote is part of the key, so the value starts right behind it: in <word xMin="56.8"
    // yMin="70.1"> the name yMin gives 70.1. A missing attribute gives an empty string, which atof
    // in PdfWords turns into 0.
    const std::string key = name + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string::npos)
        return "";
    const size_t start = at + key.size();
    return tag.substr(start, tag.find('"', start) - start);
}

std::string Unescape(std::string s)
{
    // The ampersand has to come last. "&amp;lt;" stands for the literal text "&lt;"; were it
    // decoded first, the later pass for "&lt;" would turn the result into "<".
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
    {
        size_t at = 0;
        const std::string f = from;
        while ((at = s.find(f, at)) != std::string::npos)
        {
            s.replace(at, f.size(), to);
            // Steps over the replacement, so that an ampersand just put in is not read as the
            // start of another entity.
            at += std::string(to).size();
        }
    }
    return s;
}

} // namespace

bool QpdfCheck(const std::string& path, std::string& report)
{
    const ProgramRun run = RunProgram({"/usr/bin/qpdf", "--check", path});
    report = run.All();
    // Strict: qpdf exits with 3 when it has only warnings, and that counts as a failure here too.
    return run.exitCode == 0;
}

std::map<std::string, std::string> PdfInfo(const std::string& path)
{
    std::map<std::string, std::string> info;
    std::istringstream in(RunProgram({"/usr/bin/pdfinfo", path}).out);
    std::string line;
    while (std::getline(in, line))
    {
        // Only the first colon separates, so a value such as a time of day, 10:15:00, keeps its
        // own. A key printed twice keeps its last value.
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
            info[Trim(line.substr(0, colon))] = Trim(line.substr(colon + 1));
    }
    return info;
}

std::vector<std::string> PdfFontNames(const std::string& path)
{
    std::vector<std::string> names;
    std::istringstream in(RunProgram({"/usr/bin/pdffonts", path}).out);
    std::string line;
    int row = 0;
    // The first two rows are the column titles and the line of dashes under them. The name is the
    // first column and ends at the first space.
    while (std::getline(in, line))
        if (++row > 2 && !Trim(line).empty())
            names.push_back(line.substr(0, line.find(' ')));
    return names;
}

std::string PdfText(const std::string& path, bool layout)
{
    std::vector<std::string> args = {"/usr/bin/pdftotext", "-enc", "UTF-8"};
    if (layout)
        args.push_back("-layout");
    args.push_back(path);
    // A dash as the output file makes pdftotext write to standard output, where RunProgram
    // collects it.
    args.push_back("-");
    return RunProgram(args).out;
}

std::vector<PdfWord> PdfWords(const std::string& path)
{
    std::vector<PdfWord> words;
    const std::string html =
        RunProgram({"/usr/bin/pdftotext", "-enc", "UTF-8", "-bbox", path, "-"}).out;
    int page = 0;
    double width = 0, height = 0;
    size_t at = 0;
    // A plain scan from tag to tag, not an HTML parser. The page tag comes before its words, so
    // page, width and height hold the values of the page that each word belongs to.
    while ((at = html.find('<', at)) != std::string::npos)
    {
        const size_t close = html.find('>', at);
        if (close == std::string::npos)
            break;
        const std::string tag = html.substr(at, close - at + 1);
        if (tag.rfind("<page ", 0) == 0)
        {
            ++page;
            width = std::atof(Attribute(tag, "width").c_str());
            height = std::atof(Attribute(tag, "height").c_str());
        }
        else if (tag.rfind("<word ", 0) == 0)
        {
            PdfWord w;
            w.page = page;
            w.pageWidth = width;
            w.pageHeight = height;
            w.xMin = std::atof(Attribute(tag, "xMin").c_str());
            w.yMin = std::atof(Attribute(tag, "yMin").c_str());
            w.xMax = std::atof(Attribute(tag, "xMax").c_str());
            w.yMax = std::atof(Attribute(tag, "yMax").c_str());
            // The text runs from behind the opening tag to the closing one. It is decoded only
            // after it is cut out, so a decoded "<" cannot be taken for a tag.
            const size_t end = html.find("</word>", close);
            w.text = Unescape(html.substr(close + 1, end - close - 1));
            words.push_back(w);
        }
        at = close + 1;
    }
    return words;
}

std::string PdfUncompressed(const std::string& path)
{
    const std::string dir = MakeTempDir("qdf");
    const std::string out = dir + "/out.pdf";
    RunProgram({"/usr/bin/qpdf", "--qdf", "--object-streams=disable", path, out});
    // The whole file is read into memory before the folder goes. When qpdf wrote no file the
    // stream does not open and the result is empty.
    std::ifstream in(out, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return text.str();
}

std::vector<PdfStroke> PdfStrokes(const std::string& path)
{
    std::vector<PdfStroke> strokes;
    const std::string qdf = PdfUncompressed(path);
    // qpdf puts this comment, followed by the page number, ahead of a page's content stream in QDF
    // form; it is how a stream is matched to its page.
    const std::string marker = "%% Contents for page ";
    size_t at = 0;
    while ((at = qdf.find(marker, at)) != std::string::npos)
    {
        const int page = std::atoi(qdf.c_str() + at + marker.size());
        const size_t begin = qdf.find("stream\n", at);
        const size_t end = qdf.find("endstream", begin);
        if (begin == std::string::npos || end == std::string::npos)
            break;
        // 7 is the length of "stream" with its newline, so only the operators and their operands
        // remain.
        std::istringstream ops(qdf.substr(begin + 7, end - begin - 7));
        std::vector<double> numbers;
        double px = 0, py = 0;
        std::vector<PdfStroke> pending;
        std::string token;
        while (ops >> token)
        {
            char* stop = nullptr;
            const double v = std::strtod(token.c_str(), &stop);
            // A token is a number only when strtod used all of it. Operands come before their
            // operator in a content stream, so they are gathered until one arrives.
            if (stop != token.c_str() && *stop == '\0')
            {
                numbers.push_back(v);
                continue;
            }
            if (token == "m" && numbers.size() >= 2)
            {
                px = numbers[numbers.size() - 2];
                py = numbers.back();
                pending.clear();
            }
            else if (token == "l" && numbers.size() >= 2)
            {
                const double x = numbers[numbers.size() - 2], y = numbers.back();
                pending.push_back({page, px, py, x, y});
                px = x;
                py = y;
            }
            else if (token == "S")
            {
                strokes.insert(strokes.end(), pending.begin(), pending.end());
                pending.clear();
            }
            // Any operator uses up its operands, known here or not, so the numbers of a colour or
            // line width never reach a later m or l.
            numbers.clear();
        }
        // Goes on behind this stream, so its contents are not searched for the marker.
        at = end;
    }
    return strokes;
}

} // namespace yrk::test
