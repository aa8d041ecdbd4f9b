// What a folder and a file look like on the disk, for tests of savers: a file's permission bits
// and the names a folder holds (links not followed).
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

namespace yrk::test
{

// The permission bits of the file the path leads to; (mode_t)-1 when there is none.
inline mode_t ModeOf(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// Every name in the folder, links and temporary files included.
inline std::set<std::string> NamesIn(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

} // namespace yrk::test
