/*
 * Builds a manual's path with forward slashes, placed under the application folder unless the name
 * begins with a slash of either kind.
 */
#include "plugins/addon_drive/core/motormanual.h"

#include <vector>

namespace yrk
{

std::string ResolveManualPath(const std::string& name, const std::string& applicationFolder)
{
    std::string path = name;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    const bool absolute = !path.empty() && path[0] == '/';
    std::string folder = applicationFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::string result = absolute ? std::string() : folder;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string part = path.substr(start, slash - start);
        // Skipping empty and "." parts removes doubled slashes: "docs//./a.pdf" under "/opt/app/"
        // gives "/opt/app/docs/a.pdf".
        if (!part.empty() && part != ".")
            result += (result.empty() || result.back() != '/' ? "/" : "") + part;
        start = slash + 1;
    }
    return result;
}

} // namespace yrk
