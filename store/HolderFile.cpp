#include "store/HolderFile.h"

#include "store/DataFolder.h"
#include "store/StoreLog.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#else
 #include <cerrno>
 #include <csignal>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
    std::string thisHost()
    {
       #if JUCE_WINDOWS
        return juce::SystemStats::getComputerName().replaceCharacter (' ', '_').toStdString();
       #else
        char name[256] = {};
        if (::gethostname (name, sizeof (name) - 1) != 0)
            return "?";
        std::string host (name);
        std::replace (host.begin(), host.end(), ' ', '_');
        return host.empty() ? std::string ("?") : host;
       #endif
    }
}

HolderFile::Text HolderFile::Text::ofThisProcess()
{
   #if JUCE_WINDOWS
    const auto pid = (long) GetCurrentProcessId();
   #else
    const auto pid = (long) ::getpid();
   #endif
    return { pid, thisHost(), DataFolder::randomSuffix().toStdString() };
}

std::string HolderFile::Text::written() const
{
    return std::to_string (pid) + " " + host + " " + token + "\n";
}

std::optional<HolderFile::Text> HolderFile::Text::parse (const std::string& text)
{
    long pid = 0;
    char host[256] = {}, token[256] = {};
    const auto fields = std::sscanf (text.c_str(), "%ld %255s %255s", &pid, host, token);
    if (fields < 2)
        return std::nullopt;
    return Text { pid, host, fields == 3 ? std::string (token) : std::string() };
}

juce::String HolderFile::lastHolder() const
{
    const auto named = Text::parse (seen);
    if (! named)
        return {};
    return "process " + juce::String ((juce::int64) named->pid) + " on \"" + juce::String (named->host)
           + "\", as its holder file \"" + file.getFullPathName() + "\" says";
}

#if JUCE_WINDOWS
HolderFile::Try HolderFile::tryTake (juce::String&)   { return Try::unavailable; }
void HolderFile::release() {}
#else
namespace
{
    // What a holder file holds now: its text, and which file it is; none when it is not there or
    // holds nothing readable yet.
    std::optional<std::string> readHolder (const std::string& path, struct stat& st)
    {
        const int fd = ::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        char text[256] = {};
        ssize_t n = -1;
        if (::fstat (fd, &st) == 0 && S_ISREG (st.st_mode))
            while ((n = ::pread (fd, text, sizeof (text) - 1, 0)) < 0 && errno == EINTR) {}
        ::close (fd);
        if (n < 0)
            return std::nullopt;
        return std::string (text, (size_t) n);
    }

    // Whether the holder a file names is gone: a process of this host that no longer runs. One of
    // another host, or a text that names none, may still hold it.
    bool holderGone (const std::string& text)
    {
        const auto named = HolderFile::Text::parse (text);
        if (! named || named->pid <= 0 || thisHost() != named->host)
            return false;
        return ::kill ((pid_t) named->pid, 0) != 0 && errno == ESRCH;
    }

    // Takes away the holder file a holder that is gone left, as long as it is still that file: it
    // is moved aside first, and one made meanwhile by a holder that came after is given back.
    void takeOverHolderFile (const std::string& path, const struct stat& stale)
    {
        const auto aside = path + "-" + DataFolder::randomSuffix().toStdString() + ".gone";
        if (::rename (path.c_str(), aside.c_str()) != 0)
            return;
        struct stat moved {};
        const bool gone = ::lstat (aside.c_str(), &moved) == 0 && moved.st_ino == stale.st_ino && moved.st_dev == stale.st_dev;
        if (! gone && ::link (aside.c_str(), path.c_str()) != 0 && errno != EEXIST)
            (void) ::rename (aside.c_str(), path.c_str());
        ::unlink (aside.c_str());
        if (gone)
            storeLog ("took over \"" + juce::String (path) + "\" from a holder that is gone");
    }
}

HolderFile::Try HolderFile::tryTake (juce::String& why)
{
    const auto path = file.getFullPathName().toStdString();
    const auto named = "the lock's holder file \"" + file.getFullPathName() + "\"";
    if (mark.empty())
        mark = Text::ofThisProcess().written();
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0)
    {
        const bool written = ::write (fd, mark.data(), mark.size()) == (ssize_t) mark.size();
        const int error = errno;
        if (::close (fd) == 0 && written)
            return Try::held;
        ::unlink (path.c_str());
        why = "writing " + named + ": " + juce::String (std::generic_category().message (written ? errno : error));
        return Try::failed;
    }
    if (errno != EEXIST)
    {
        why = "creating " + named + ": " + juce::String (std::generic_category().message (errno));
        return Try::failed;
    }

    // Someone holds it, or held it and is gone.
    struct stat st {};
    const auto text = readHolder (path, st);
    if (! text)
        return Try::busy;
    if (! S_ISREG (st.st_mode))
    {
        why = named + " is not a regular file: remove it to save here";
        return Try::failed;
    }
    seen = *text;
    if (text->empty())
    {
        // Its maker writes the text right after making it: one left empty for long lost its maker.
        const auto now = std::chrono::steady_clock::now();
        if (emptyInode != (uint64_t) st.st_ino)
        {
            emptyInode = (uint64_t) st.st_ino;
            emptySince = now;
        }
        if (now - emptySince < std::chrono::seconds (2))
            return Try::busy;
    }
    else if (! holderGone (*text))
    {
        return Try::busy;
    }
    takeOverHolderFile (path, st);
    return Try::busy;
}

void HolderFile::release()
{
    const auto path = file.getFullPathName().toStdString();
    struct stat st {};
    if (const auto text = readHolder (path, st); text && *text == mark)
        ::unlink (path.c_str());
}
#endif
