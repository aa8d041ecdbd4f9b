// Motor parameter files (".scp"): one line "<name>=<number with six decimals>\n" per field in
// the form's order. Writing goes through a temporary file that replaces the old one only once
// it is complete; reading takes LF and CR LF line ends and the lines in any order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace yrk
{

std::string FormatParameterFile(const std::vector<std::string>& names,
                                const std::vector<double>& values);

struct ParameterFileContents
{
    enum Status
    {
        Ok,
        NoValidValues, // a line that is not "<name>=<number>", or a number a field refuses
        WrongCount     // not nine values (an empty file among them)
    };
    Status status = WrongCount;
    // The value texts as the file holds them, one per field in the order of the names.
    std::vector<std::string> texts;
    // Whether the lines were placed by their names (else by their position).
    bool byName = false;
};

// Empty lines are skipped. Each other line splits at "=" into exactly two parts (an empty
// part at its end does not count) whose second is a number (ParseDecimal; for the number of
// poles one above 0). When the lines name every field once they go by name, else the k-th
// line goes to the k-th field.
ParameterFileContents ParseParameterFile(const std::string& bytes,
                                         const std::vector<std::string>& names);

// The bytes as the file's new contents, saved whole (ReplaceFileContents): a link keeps
// leading to the file, which keeps its permissions. False, with the reason in `error` (an errno
// value, told as every saver's: JVSaveErrorText), when any step fails; an earlier file at the
// path is then as it was and no temporary file is left.
bool WriteFileReplacing(const std::string& path, const std::string& bytes, int& error);

// A parameter file is nine short lines; a file far larger is not one (ReadFileContents's limit).
constexpr size_t MaxParameterFileSize = 16 * 1024;

} // namespace yrk
