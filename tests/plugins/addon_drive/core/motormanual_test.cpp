// Where the manual is found: in the application folder, whatever the working folder is.
#include <gtest/gtest.h>

#include "plugins/addon_drive/core/motormanual.h"

using namespace yrk;

// Each row pairs a stored name and a folder with the one path expected. Backslashes count as
// separators, "." parts and doubled separators vanish, a slash already ending the folder is not
// doubled, blanks survive, and a name that starts with either kind of slash ignores the folder.
TEST(MotorManual, TheNameIsResolvedInTheApplicationFolder)
{
    const struct
    {
        const char* name;
        const char* folder;
        const char* path;
    } cases[] = {
        {".\\manual\\Torque_Manual_color.pdf", "/opt/juvano",
         "/opt/juvano/manual/Torque_Manual_color.pdf"},
        {".\\manual\\Torque_Manual_color.pdf", "/opt/juvano/",
         "/opt/juvano/manual/Torque_Manual_color.pdf"},
        {"manual/Handbuch.pdf", "/opt/juvano", "/opt/juvano/manual/Handbuch.pdf"},
        {".\\\\manual\\.\\x y.pdf", "/a b", "/a b/manual/x y.pdf"},
        {"/usr/share/doc/motor.pdf", "/opt/juvano", "/usr/share/doc/motor.pdf"},
        {"\\srv\\motor.pdf", "/opt/juvano", "/srv/motor.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveManualPath(c.name, c.folder), c.path) << c.name;
}
