#include "store/FileLinks.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

#if JUCE_WINDOWS
namespace
{
    // The system resolves a link to its whole final path. missingFolder: the outermost folder that
    // is not there on the way to the file a link leads to (a drive or share not connected).
    juce::File resolveLinks (const juce::File& file, juce::File& missingFolder)
    {
        missingFolder = juce::File();
        auto resolved = file;
        for (int hop = 0; hop < 40; ++hop)
        {
            if (! resolved.isSymbolicLink())
            {
                if (hop > 0)
                    for (auto f = resolved.getParentDirectory(); ! f.isDirectory() && f != f.getParentDirectory(); f = f.getParentDirectory())
                        missingFolder = f;
                return resolved;
            }
            resolved = resolved.getLinkedTarget();
        }
        return {};
    }
}
#else
namespace
{
    // The link's own text.
    std::optional<std::string> linkText (const std::string& link, const struct stat& st)
    {
        std::string text (std::max<size_t> ((size_t) st.st_size, 255) + 1, '\0');
        for (;;)
        {
            const auto n = ::readlink (link.c_str(), text.data(), text.size());
            if (n < 0)
                return std::nullopt;
            if ((size_t) n < text.size())
                return text.substr (0, (size_t) n);
            text.resize (text.size() * 2);
        }
    }

    // Walks the path a part at a time as the system does: a link is replaced by its text, read from
    // the folder the link is really in, and ".." leaves the folder really reached, never the one
    // named; so a relative link inside a linked folder leads where the system's own open would.
    // missingFolder: the first folder a link's text names that is not there (a drive or share not
    // mounted), where the system's open would refuse the path; none when there is no such folder.
    juce::File resolveLinks (const juce::File& file, juce::File& missingFolder)
    {
        struct Part { std::string name; bool fromLink; };
        std::vector<Part> parts;           // still to walk, the next one last
        const auto add = [&parts] (const std::string& path, bool fromLink)
        {
            std::vector<Part> inOrder;
            for (size_t start = 0; start <= path.size();)
            {
                auto end = path.find ('/', start);
                if (end == std::string::npos)
                    end = path.size();
                if (end > start && path.compare (start, end - start, ".") != 0)
                    inOrder.push_back ({ path.substr (start, end - start), fromLink });
                start = end + 1;
            }
            parts.insert (parts.end(), inOrder.rbegin(), inOrder.rend());
        };
        add (file.getFullPathName().toStdString(), false);
        missingFolder = juce::File();

        std::string reached;               // no link in it; "" is the root
        int links = 0;
        while (! parts.empty())
        {
            const auto part = std::move (parts.back());
            parts.pop_back();
            if (part.name == "..")
            {
                reached.erase (std::min (reached.size(), reached.rfind ('/')));
                continue;
            }
            const auto next = reached + "/" + part.name;
            struct stat st {};
            // Not there (yet), or no link: taken as it is. Only the folders this program names are
            // made when missing; one a link names is left to whoever mounts it.
            const bool there = ::lstat (next.c_str(), &st) == 0;
            if (! there || ! S_ISLNK (st.st_mode))
            {
                if (! there && (errno == ENOENT || errno == ENOTDIR) && part.fromLink && ! parts.empty()
                    && missingFolder == juce::File())
                    missingFolder = juce::File (juce::String (next));
                reached = next;
                continue;
            }
            if (++links > 40)
                return {};
            const auto text = linkText (next, st);
            if (! text || text->empty())
            {
                reached = next;
                continue;
            }
            if (text->front() == '/')
                reached.clear();
            add (*text, true);
        }
        return juce::File (reached.empty() ? juce::String ("/") : juce::String (reached));
    }
}
#endif

juce::File FileLinks::follow (const juce::File& named)
{
    juce::File missingFolder;
    return named == juce::File() ? juce::File() : resolveLinks (named, missingFolder);
}

juce::File FileLinks::writeTarget (const juce::File& named, juce::String& why)
{
    juce::File missingFolder;
    const auto target = resolveLinks (named, missingFolder);
    if (target == juce::File())
        why = "its symbolic links lead round in a loop";
    else if (missingFolder != juce::File())
        why = "a symbolic link leads it into \"" + missingFolder.getFullPathName()
              + "\", a folder that is not there (a drive or network share not connected?)";
    else
        return target;
    return {};
}
