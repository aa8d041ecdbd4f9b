// Runs export_check.py on an export (the recording, the workbook, the CSV parts): Python's
// struct, csv and xml readers and LibreOffice compare them. Its exit code (0: they agree)
// and everything it wrote.
#pragma once

#include <string>
#include <vector>

#include "tests/support/runprogram.h"

namespace yrk::test
{

inline int RunExportCheck(const std::string& recording, const std::string& workbook,
                          const std::vector<std::string>& csvParts, const std::string& columns,
                          const std::string& workFolder, std::string& output)
{
    std::vector<std::string> args = {"/usr/bin/python3",
                                     std::string(JUVANO_SOURCE_DIR) +
                                         "/tests/controller/recording/export/export_check.py",
                                     recording, workbook};
    args.insert(args.end(), csvParts.begin(), csvParts.end());
    for (const char* option : {"--step", "3", "--decimal", ",", "--sep", ";"})
        args.push_back(option);
    args.push_back("--columns=" + columns);
    args.push_back("--work");
    args.push_back(workFolder);
    const ProgramRun run = RunProgram(args, "", 600000);
    output = run.All();
    for (const std::string& arg : args)
        output += (&arg == &args.front() ? "\n" : " ") + arg;
    return run.exitCode;
}

} // namespace yrk::test
