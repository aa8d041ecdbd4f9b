// A configuration as it may come mailed from another bench: two settings of the VXM240 among
// three commands of the instrument that are none of its settings ("*RST", "*TST" with 12,
// "RESET"), for the tests that give it to the real controller in a configuration file or a
// project, and what the controller must then have said and sent.
#pragma once

#include "tests/support/runprogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace apptest
{

struct MailedEntry
{
    const char* name;
    const char* modes;
    int priority;
    const char* value;
};

inline const std::vector<MailedEntry>& MailedConfiguration()
{
    static const std::vector<MailedEntry> entries = {{"*RST", "0", 0, ""},
                                                     {"MODE", "0;1;2;3;4", 1, "0"},
                                                     {"*TST", "0", 1, "12"},
                                                     {"CYCL", "0;1;2;3;4", 2, "0.5"},
                                                     {"RESET", "0", 2, ""}};
    return entries;
}

// The count the log's last line about it gives ("Values not written: 3 of 5. *RST, ...").
inline const char* MailedNotWritten()
{
    return "Values not written: 3 of 5. ";
}

// Each command named in the messages as no setting, both settings among the lines the
// instrument received, and none of the commands' set forms ("*RST ;*opc?", "*TST 12;*opc?";
// the controller asks "*TST? 10" itself).
inline void ExpectOnlyTheSettingsSent(const std::string& messages,
                                      const std::vector<std::string>& lines)
{
    for (const char* name : {"*RST", "*TST", "RESET"})
    {
        EXPECT_NE(messages.find(std::string("The following entry is no setting of the VXM240 "
                                            "that can be written and is therefore not sent: ") +
                                name),
                  std::string::npos)
            << name << "\n"
            << messages;
    }
    for (const char* set : {"MODE 0;*opc?", "CYCL 0.5;*opc?"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), set), lines.end())
            << set << "\n"
            << yrk::test::JoinedLines(lines);
    for (const std::string& line : lines)
    {
        for (const char* command : {"*RST ", "*TST ", "RESET "})
            EXPECT_NE(line.rfind(command, 0), 0u) << yrk::test::JoinedLines(lines);
    }
}

} // namespace apptest
