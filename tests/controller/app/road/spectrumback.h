// A spectrum recording (".jvh") as an outside program reads it with python3: the header area,
// its XML up to the first NUL, rows of a time stamp and one float32 per request. Gives the
// requests in column order (name, type and channel: "FF1" is the frequency of each line), the
// row count and the first column at the first, second and last line.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/runprogram.h"

namespace apptest
{

struct SpectrumBack
{
    std::vector<std::string> columns;
    long rows = -1;
    std::vector<double> firstColumn; // lines 0, 1 and the last
    std::string problem;             // what python said when the file did not read
};

inline SpectrumBack ReadSpectrum(const std::string& jvh)
{
    const char* script = R"(
import struct, sys, xml.etree.ElementTree as ET
data = open(sys.argv[1], "rb").read()
root = ET.fromstring(data[:30000].split(b"\0", 1)[0])
requests = root.find("recordset").findall("request")
rows = int(root.find("recordset").get("rows"))
size = 8 + 4 * len(requests)
assert rows >= 2 and len(data) - 30000 == rows * size, (len(data), rows, size)
print("columns", *[r.get("name") + r.get("type") + r.get("channel") for r in requests])
print("rows", rows)
print("first", *[repr(struct.unpack_from("<f", data, 30000 + r * size + 8)[0])
                 for r in (0, 1, rows - 1)])
print("ok")
)";
    SpectrumBack back;
    const auto run = yrk::test::RunProgram({"/usr/bin/python3", "-c", script, jvh});
    if (run.out.find("\nok\n") == std::string::npos)
    {
        back.problem = run.All();
        return back;
    }
    std::istringstream in(run.out);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "columns")
            while (words >> word)
                back.columns.push_back(word);
        else if (word == "rows")
            words >> back.rows;
        else if (word == "first")
            for (double v = 0; words >> v;)
                back.firstColumn.push_back(v);
    }
    return back;
}

} // namespace apptest
