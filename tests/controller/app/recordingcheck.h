// A finished recording read back by python3 (recording_check.py beside this file): its comment,
// the header's row count, each row's record number, date and instant in milliseconds, and every
// cell that is off the simulator's formula.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace apptest
{

struct CheckedRecording
{
    std::string comment;
    std::vector<std::string> columns; // name:channel:index
    long rowsAttr = -1;
    long rows = -1;
    std::vector<long long> stamps;
    std::vector<long long> records;
    std::vector<long long> dates;
    std::vector<long long> millis; // DATE_MS and TIME_MS as one instant; -1 without them
    std::vector<std::string> problems;
    std::string output;
};

// mode "consecutive": row r must be record r; "any": the record is read from the row.
inline CheckedRecording CheckRecording(const std::string& path, const std::string& mode)
{
    CheckedRecording out;
    const std::string command = "python3 '" JUVANO_SOURCE_DIR
                                "/tests/controller/app/recording_check.py' '" +
                                path + "' " + mode + " 2>&1";
    if (FILE* p = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, p))
            out.output += buffer;
        pclose(p);
    }
    std::istringstream in(out.output);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "comment")
            out.comment = line.size() > 8 ? line.substr(8) : std::string();
        else if (kind == "columns")
        {
            std::string column;
            while (words >> column)
                out.columns.push_back(column);
        }
        else if (kind == "rowsattr")
            words >> out.rowsAttr;
        else if (kind == "rows")
            words >> out.rows;
        else if (kind == "row")
        {
            long long r = 0, stamp = 0, record = 0, date = 0, ms = -1;
            words >> r >> stamp >> record >> date >> ms;
            out.stamps.push_back(stamp);
            out.records.push_back(record);
            out.dates.push_back(date);
            out.millis.push_back(ms);
        }
        else if (kind == "problem")
            out.problems.push_back(line);
        else
            out.problems.push_back("unexpected: " + line);
    }
    return out;
}

} // namespace apptest
