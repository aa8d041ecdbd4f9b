// Delimiter-separated text in UTF-8 with "\n" line ends; one numbered file per part when the
// export is split.
#pragma once

#include "controller/recording/export/writers/jvtablewriter.h"

#include <array>

namespace yrk
{

class JVCSVWriter : public JVTableWriterBase
{
public:
    JVCSVWriter();
    ~JVCSVWriter() override = default;

    // A new file: the chosen name itself, or with "_00001", "_00002", ... before the extension
    // while a limit is set. Failed when it cannot be created.
    int NextPart() override;
    int EndPart() override { return 0; }
    // One line. A text holding the separator, a double quote, a carriage return or a line feed
    // is quoted as RFC 4180 says (inner quotes doubled); every other text stands as it is.
    int WriteTypedRow(const JVTextRow& texts, const std::vector<int32_t>& types) override;
    int GetKind() const override { return 1; }
    void SaveSettings(tinyxml2::XMLElement* element) const override;
    bool LoadSettings(const tinyxml2::XMLElement* element) override;

    char GetSeparator() const { return m_separator; }

    // Appends the text to the line, quoted where it has to be.
    static void AppendField(std::string& line, std::string_view text, char separator);

private:
    char m_separator = ';';
    std::string m_line;
    std::array<bool, 256> m_special;
};

} // namespace yrk
