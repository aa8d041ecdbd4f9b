// A screenshot that a test reads back (a pixel's colour, how much of it came out black) and then
// keeps where people look for it (a folder under build/screenshots). Two copies of a test that
// ran at once took theirs to one fixed name there, and one read the other's picture, or half of
// it, or found it removed: the picture is taken in a folder of the test's own, and only a whole
// picture goes to the shared name, by a rename that replaces the one there at once.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/vxmsimprocess.h"

namespace yrk::test
{

class ScreenshotFile
{
public:
    // `folder`: where people look for it; `name`: the picture's name there, without ".png".
    ScreenshotFile(const std::string& folder, const std::string& name)
        : m_folder(folder), m_name(name), m_dir(MakeTempDir("shot"))
    {
    }
    ~ScreenshotFile()
    {
        Keep();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    ScreenshotFile(const ScreenshotFile&) = delete;
    ScreenshotFile& operator=(const ScreenshotFile&) = delete;

    // Where the test takes the picture and reads it: this process's own.
    std::string Path() const { return m_dir + "/" + m_name + ".png"; }
    // Where it is kept.
    std::string Kept() const { return m_folder + "/" + m_name + ".png"; }

    // Puts the picture taken where people look for it (at the latest when this goes); false
    // when none was taken or it could not be put there.
    bool Keep() const
    {
        std::error_code failed;
        if (!std::filesystem::exists(Path(), failed))
            return false;
        std::filesystem::create_directories(m_folder, failed);
        // Copied beside the kept name first: a rename replaces a file whole only within one
        // file system.
        const std::string beside =
            m_folder + "/." + m_name + "." + std::to_string(::getpid()) + ".png";
        std::filesystem::copy_file(Path(), beside,
                                   std::filesystem::copy_options::overwrite_existing, failed);
        if (!failed)
            std::filesystem::rename(beside, Kept(), failed);
        if (failed)
        {
            std::error_code ignored;
            std::filesystem::remove(beside, ignored);
        }
        return !failed;
    }

private:
    std::string m_folder;
    std::string m_name;
    std::string m_dir;
};

} // namespace yrk::test
