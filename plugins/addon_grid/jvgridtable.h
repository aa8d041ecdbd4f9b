// The table plug-in's model: rows, columns, cell texts and labels answered straight from the
// plug-in's data source and its value columns, as the grid asks for them. Nothing is copied,
// nothing cached, nothing written.
#pragma once

#include <wx/grid.h>

namespace yrk
{

class JVPlugApp;
class JVPlugSrc;

class JVGridTable : public wxGridTableBase
{
public:
    // source: the application's current one, possibly none; not examined here (BindSource is).
    JVGridTable(JVPlugApp& app, JVPlugSrc* source);

    // Binds the table to a (new) source and tells a spectrum recording by its kind.
    void BindSource(JVPlugSrc* source);

    int GetNumberRows() override;
    int GetNumberCols() override;
    bool IsEmptyCell(int row, int col) override;
    wxString GetValue(int row, int col) override;
    // Read-only: nothing happens.
    void SetValue(int row, int col, const wxString& value) override {}
    wxString GetRowLabelValue(int row) override;
    wxString GetColLabelValue(int col) override;

    JVPlugSrc* GetSource() const { return m_source; }
    bool IsSpectrum() const { return m_isSpectrum; }
    int GetSpectrumRowSize() const { return m_spectrumRowSize; }

private:
    JVPlugApp& m_app;
    JVPlugSrc* m_source = nullptr;
    bool m_isSpectrum = false;
    // Consecutive rows of one harmonic: the harmonic and its interharmonic lines.
    int m_spectrumRowSize = 0;
};

// The row label: "%i" from 1; a spectrum by its line, "[%i,%i]" (harmonic, line within it) with
// interharmonics, else "%i." from 0.
wxString JVGridRowLabel(int row, bool spectrum, int spectrumRowSize);

// What a refresh tick does to the grid: nothing, tell it of rows appended (which keeps the
// user's selection and scroll position), or attach the table again (only when what it shows
// cannot have just grown: fewer rows, other columns).
enum class JVGridUpdate
{
    None,
    AppendRows,
    Reattach
};
JVGridUpdate JVGridUpdateFor(int shownRows, int shownCols, int rows, int cols);

} // namespace yrk
