// Writes the motor manual as a PDF from its text source: "# " starts the title line, the line
// after it is the subtitle, "## " a heading, every other line a paragraph. Built and run at
// build time; PdfDocument lays the text out.
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/pdf/pdfdocument.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s SOURCE.txt OUTPUT.pdf\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in)
    {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    yrk::PdfDocument pdf;
    pdf.SetAuthor("Juvano");
    pdf.AddPage();
    std::string line;
    bool subtitle = false;
    while (std::getline(in, line))
    {
        if (line.rfind("# ", 0) == 0)
        {
            pdf.SetTitle(line.substr(2));
            pdf.SetFont("Times", "B", 20);
            pdf.MultiCell(0, 10, line.substr(2), yrk::PdfDocument::Align::Center);
            subtitle = true;
        }
        else if (subtitle)
        {
            pdf.SetFont("Times", "I", 13);
            pdf.MultiCell(0, 7, line, yrk::PdfDocument::Align::Center);
            pdf.Ln(6);
            subtitle = false;
        }
        else if (line.rfind("## ", 0) == 0)
        {
            pdf.Ln(3);
            pdf.SetFont("Times", "B", 14);
            pdf.MultiCell(0, 7, line.substr(3), yrk::PdfDocument::Align::Left);
            pdf.Ln(1);
        }
        else if (!line.empty())
        {
            pdf.SetFont("Times", "", 11);
            pdf.MultiCell(0, 5.2, line);
            pdf.Ln(2);
        }
    }
    pdf.Close();
    std::string error;
    if (!pdf.SaveAsFile(argv[2], &error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    return 0;
}
