// Writes the user's guide as a PDF file from its text source: a line starting with "# " is a
// heading, every other line a paragraph. Run by the build; nothing is read at run time.
#include <fstream>
#include <iostream>
#include <string>

#include "platform/pdf/pdfdocument.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " <text source> <pdf file>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in)
    {
        std::cerr << argv[0] << ": cannot read " << argv[1] << "\n";
        return 1;
    }
    yrk::PdfDocument pdf;
    pdf.SetTitle("Juvano manual");
    pdf.SetAuthor("Juvano developers");
    pdf.AddPage();
    bool first = true;
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty())
        {
            continue;
        }
        if (line.rfind("# ", 0) == 0)
        {
            pdf.SetFont("Times", "B", first ? 18 : 13);
            if (!first)
            {
                pdf.Ln(4);
            }
            pdf.MultiCell(0, first ? 9 : 7, line.substr(2), yrk::PdfDocument::Align::Left);
            first = false;
            continue;
        }
        pdf.SetFont("Times", "", 11);
        pdf.MultiCell(0, 5.5, line);
        pdf.Ln(1.5);
    }
    std::string error;
    if (!pdf.SaveAsFile(argv[2], &error))
    {
        std::cerr << argv[0] << ": " << error << "\n";
        return 1;
    }
    return 0;
}
