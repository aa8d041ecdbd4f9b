// The motor's type-plate form, built into a window the caller owns: nine single-line fields
// named after their script variables, each with its label and unit, in two groups. The
// caller finds the fields by their names (and "mk" also by its id 10025).
#pragma once

class wxSizer;
class wxWindow;

namespace yrk
{

// Window ids of the form's texts and fields.
enum MotorSpecIds
{
    ID_MOTOR_TEXT = 10000, // every title, heading and label without an id of its own
    ID_MOTOR_SEPARATOR = 10017,
};

// The yellow of an invalid field and the white of a valid one.
constexpr unsigned char kInvalidRed = 255, kInvalidGreen = 255, kInvalidBlue = 0;

// Builds the form's controls as children of `parent` and returns its top sizer. With setSizer
// the sizer becomes the parent's (an earlier one is deleted); with callFit too, the parent is
// fitted to it and takes its minimum size.
wxSizer* CreateMotorSpecPanel(wxWindow* parent, bool callFit, bool setSizer);

} // namespace yrk
