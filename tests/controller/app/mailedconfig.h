// A configuration as it may come mailed from another bench: two settings of the VXM240 among
// three commands of the instrument that are none of its settings ("*RST", "*TST" with 12,
// "RESET") and three settings whose values they do not take (a command behind a blank, no value
// at all, a number beyond what the setting holds), for the tests that give it to the real
// controller in a configuration file or a project, and what the controller must then have said
// and sent.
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
                                                     {"AVER", "0;1;2;3;4", 1, "4 *RST"},
                                                     {"CYCL", "0;1;2;3;4", 2, "0.5"},
                                                     {"WIRE", "0;1;2;3;4", 2, ""},
                                                     {"RESET", "0", 2, ""},
                                                     {"TPRE", "0;1;2;3;4", 3, "3.5e+300"}};
    return entries;
}

// The count the log's last line about it gives ("Values not written: 6 of 8. *RST, ...").
inline const char* MailedNotWritten()
{
    return "Values not written: 6 of 8. ";
}

// The settings of the mailed configuration whose values are refused, why, and the beginning of
// the line each would have made.
struct RefusedValue
{
    const char* name;
    const char* why;
    const char* line;
};

inline const std::vector<RefusedValue>& MailedRefusedValues()
{
    static const std::vector<RefusedValue> refused = {
        {"AVER", "The value is more than one word. It was not sent.", "AVER 4"},
        {"WIRE", "The value is empty. It was not sent.", "WIRE "},
        {"TPRE", "The value is outside what the setting takes. It was not sent.", "TPRE "}};
    return refused;
}

// Each command named in the messages as no setting and each value refused named with its
// reason, both settings among the lines the instrument received, and none of the commands' set
// forms ("*RST ;*opc?", "*TST 12;*opc?"; the controller asks "*TST? 10" itself) nor of the
// refused values.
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
    for (const RefusedValue& r : MailedRefusedValues())
    {
        // The log shows the two lines of the message as HTML.
        const std::string head =
            std::string("The command ") + r.name + " has caused the following error:";
        EXPECT_TRUE(messages.find(head + "\n" + r.why) != std::string::npos ||
                    messages.find(head + "<br>" + r.why) != std::string::npos)
            << r.name << "\n"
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
        for (const RefusedValue& r : MailedRefusedValues())
            EXPECT_NE(line.rfind(r.line, 0), 0u) << yrk::test::JoinedLines(lines);
    }
}

} // namespace apptest
