// Which settings a transfer may read from the instrument or write into it. A configuration from
// outside the program (a configuration file mailed between benches, the configuration inside a
// project) is no list of commands: only the model's settings of the command database are sent,
// described as the database describes them, in its upload order, and only those the
// instrument's firmware reports.
#pragma once

#include "controller/device/commands/vxmcommanddatabase.h"
#include "controller/device/settings/vxmconfigdevice.h"

#include <wx/arrstr.h>
#include <wx/string.h>

namespace yrk
{

// What a check left out of a configuration before its upload.
struct VXMUploadCheck
{
    wxArrayString left;     // the entries left out and not written, by name
    wxArrayString messages; // one text for each entry left out, naming it and why
    // The values the configuration counts ("Values not written: n of total"): every entry once,
    // but a setting given again only once, and not the entries the file and the database both
    // call read-only (the identity, date and time a download stores beside the settings).
    size_t total = 0;
};

// The settings of `settings` (the model's, from the command database) that `given` holds a value
// for, in the order of `settings`, each a copy of the database's setting with the given value
// text. Whether an entry is a setting is the database's word: an entry marked read-only that
// names a writable setting is one, an entry that names no writable setting of the model is left
// out and named in `check`; so is a setting given again (its first value is the one sent), but
// it is not counted as not written. An entry marked read-only that names a read-only setting is
// passed over without a word. Names are compared without regard to case.
VXMConfigValueArray MatchModelSettings(const VXMConfigValueArray& settings,
                                       const VXMConfigValueArray& given, const wxString& model,
                                       VXMUploadCheck& check);

// The model's settings of the database that the instrument reports ("shead? 1"), in upload
// order; the others are named in `missing`. False when the database or the instrument's list
// could not be read: nothing is then known to be a setting of this instrument.
bool SupportedConfigValues(VXMConfigDevice& device, VXMCommandDatabase& database,
                           VXMConfigValueArray& values, wxArrayString& missing);

// Why the value text of a setting cannot be sent, or empty when it can. A value text comes from
// outside the program and becomes part of a command line: it is sent only as what its setting
// takes. At most kMaxSettingValueLength characters, no line break, quote or control character
// (each would end or bend the command line), as many items between ";" as the command has
// instances (a further ";" would add commands of the file's choosing), and each item one word
// (a blank would hand the instrument further words, "0 *RST"), not empty (the command would go
// without its value) and of the setting's kind in the command database: a whole number of 32
// bits for "long" and "bitfield", a decimal number a 32-bit float holds for "float".
wxString SettingValueProblem(const VXMConfigValue& value);

// Replaces `values` by what of them may be written into the instrument: MatchModelSettings
// against the database's settings of the device's model, then the settings the instrument
// reports, then the values their settings take (SettingValueProblem), all before anything is
// sent; a value refused is named in `check` and counted as not written. False (values emptied)
// when the database or the instrument's list could not be read.
bool CheckUploadValues(VXMConfigDevice& device, VXMCommandDatabase& database,
                       VXMConfigValueArray& values, VXMUploadCheck& check);

// How many of `total` values were not written, or not read, with their names; empty when none.
wxString NotWrittenText(const wxArrayString& names, size_t total);
wxString NotReadText(const wxArrayString& names, size_t total);
// The same count alone, for the end of an action ("Values not written: 2 of 30.").
wxString NotWrittenCount(size_t count, size_t total);
wxString NotReadCount(size_t count, size_t total);

} // namespace yrk
