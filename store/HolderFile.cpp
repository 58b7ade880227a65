#include "store/HolderFile.h"

#include "store/DataFolder.h"
#include "store/StoreFaults.h"
#include "store/StoreLog.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "store/SystemFiles.h"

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
    return std::to_string (pid) + " " + host + " " + token + (released ? " released" : "") + "\n";
}

std::optional<HolderFile::Text> HolderFile::Text::parse (const std::string& text)
{
    // A text is whole once its line ends; " released" may come after the token (or its beginning,
    // read while it was being added).
    const auto line = text.substr (0, text.find ('\n'));
    std::vector<std::string> words;
    for (size_t at = 0; at < line.size();)
    {
        const auto end = std::min (line.find (' ', at), line.size());
        if (end > at)
            words.push_back (line.substr (at, end - at));
        at = end + 1;
    }
    const auto digits = [] (const std::string& w) { return ! w.empty() && w.size() <= 18 && std::all_of (w.begin(), w.end(), [] (char c) { return c >= '0' && c <= '9'; }); };
    if (words.size() < 2 || words.size() > 4 || ! digits (words[0]))
        return std::nullopt;
    if (words.size() == 4 && std::string ("released").rfind (words[3], 0) != 0)
        return std::nullopt;
    return Text { std::stol (words[0]), words[1], words.size() > 2 ? words[2] : std::string(), words.size() == 4 };
}

juce::String HolderFile::lastHolder() const
{
    if (problem.isNotEmpty())
        return "its holder file \"" + file.getFullPathName() + "\" " + problem;
    if (blockedBy.isNotEmpty())
        return "its holder file \"" + file.getFullPathName() + "\" names a holder that is gone, and " + blockedBy;
    const auto named = Text::parse (seen);
    if (! named)
        return {};
    return "process " + juce::String ((juce::int64) named->pid) + " on \"" + juce::String (named->host)
           + "\", as its holder file \"" + file.getFullPathName() + "\" says";
}

#if JUCE_WINDOWS
HolderFile::~HolderFile() {}
HolderFile::Try HolderFile::tryTake (juce::String&)   { return Try::unavailable; }
void HolderFile::release() {}
#else
namespace
{
    using Clock = std::chrono::steady_clock;

    // A file that its maker writes, or a taker removes, within a moment: one that stays the very same
    // file for this long lost its maker (killed, or of another host, whose process cannot be asked).
    constexpr auto leftAfter = std::chrono::seconds (2);

    juce::String reasonOf (int error)
    {
        return juce::String (std::generic_category().message (error));
    }

    // Whether a refused link means that the folder keeps no hard links at all.
    bool linksUnsupported (int error) noexcept
    {
        return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
    }

    int linkFile (const std::string& from, const std::string& to)
    {
        if (StoreFaults::hardLinksRefused())
        {
            errno = EPERM;
            return -1;
        }
        return ::link (from.c_str(), to.c_str());
    }

    int renameFile (const std::string& from, const std::string& to)
    {
        const auto takes = std::chrono::milliseconds (StoreFaults::lockRenameMs());
        std::this_thread::sleep_for (takes / 2);
        const int done = ::rename (from.c_str(), to.c_str());
        const int error = errno;
        std::this_thread::sleep_for (takes - takes / 2);
        errno = error;
        return done;
    }

    bool sameFile (const struct stat& a, const struct stat& b) noexcept
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }

    // Whether the name is now the file open as fd. The file is held open, so no other file can
    // have been given its number meanwhile.
    bool nameIsFile (const std::string& path, int fd)
    {
        struct stat named {}, held {};
        return ::lstat (path.c_str(), &named) == 0 && ::fstat (fd, &held) == 0 && sameFile (named, held);
    }

    bool writeAll (int fd, const std::string& text, off_t at)
    {
        for (size_t done = 0; done < text.size();)
        {
            const auto n = ::pwrite (fd, text.data() + done, text.size() - done, at + (off_t) done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += (size_t) n;
        }
        return true;
    }

    // The text of an open holder file, up to one byte past the most a holder's takes.
    std::optional<std::string> readText (int fd)
    {
        std::string text ((size_t) HolderFile::maxTextBytes + 1, '\0');
        size_t got = 0;
        while (got < text.size())
        {
            const auto n = ::pread (fd, text.data() + got, text.size() - got, (off_t) got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return std::nullopt;
            if (n == 0)
                break;
            got += (size_t) n;
        }
        text.resize (got);
        return text;
    }

    // Whether the holder a text names is gone: it let go, or it is a process of this host that no
    // longer runs. One of another host may still hold it.
    bool holderGone (const HolderFile::Text& named)
    {
        if (named.released)
            return true;
        if (named.pid <= 0 || thisHost() != named.host)
            return false;
        return ::kill ((pid_t) named.pid, 0) != 0 && errno == ESRCH;
    }

    // Removes the name while it is still the file open as fd: the file is moved aside to a name of
    // this taker's own, and checked there; any other file that was found there is given back
    // (never over one made meanwhile). Whether the file was removed.
    bool removeIfStill (const std::string& path, int fd)
    {
        if (! nameIsFile (path, fd))
            return false;
        const auto aside = path + "-" + DataFolder::randomSuffix().toStdString() + ".gone";
        if (renameFile (path, aside) != 0)
            return false;
        if (nameIsFile (aside, fd))
        {
            ::unlink (aside.c_str());
            return true;
        }
        if (linkFile (aside, path) == 0)
        {
            ::unlink (aside.c_str());
            return false;
        }
        // Where the folder keeps no hard links, given back by name unless another took the place.
        if (errno != EEXIST && ::access (path.c_str(), F_OK) != 0 && errno == ENOENT && renameFile (aside, path) == 0)
            return false;
        storeLog ("could not give \"" + juce::String (path) + "\" back after moving it aside; another holder took its place meanwhile");
        ::unlink (aside.c_str());
        return false;
    }
}

HolderFile::~HolderFile()
{
    if (! prepared.empty())
        ::unlink (prepared.c_str());
    for (const int fd : { ownFd, emptyFd, takerFd })
        if (fd >= 0)
            ::close (fd);
}

void HolderFile::forgetEmpty()
{
    if (emptyFd >= 0)
        ::close (std::exchange (emptyFd, -1));
}

void HolderFile::forgetTaker()
{
    if (takerFd >= 0)
        ::close (std::exchange (takerFd, -1));
}

// This take's holder file, written whole under a name of its own. What takes of ended processes
// left on their way is cleared first: files that were to be holder files (killed while they
// waited), and the taking files and files moved aside of takeovers that never ended (killed in the
// midst); each names whom it was made or moved aside for. A file moved aside is only cleared while
// no takeover is under way, as it may be the one that takeover is about to look at.
HolderFile::Try HolderFile::prepare (juce::String& why)
{
    const auto holderPath = file.getFullPathName().toStdString();
    const auto clearIfLeft = [] (const std::string& left)
    {
        const int fd = ::open (left.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st {};
        const auto text = ::fstat (fd, &st) == 0 && S_ISREG (st.st_mode) ? readText (fd) : std::nullopt;
        const auto maker = text ? Text::parse (*text) : std::nullopt;
        if (maker && holderGone (*maker))
            removeIfStill (left, fd);
        ::close (fd);
    };
    clearIfLeft (holderPath + "-taking");
    const bool takeoverUnderWay = ::access ((holderPath + "-taking").c_str(), F_OK) == 0;
    for (const auto& entry : juce::RangedDirectoryIterator (file.getParentDirectory(), false, file.getFileName() + "-*",
                                                            juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        const auto name = entry.getFile().getFileName();
        if (name.endsWith (".new") || (name.endsWith (".gone") && ! takeoverUnderWay))
            clearIfLeft (entry.getFile().getFullPathName().toStdString());
    }

    const auto named = "the lock's holder file \"" + file.getFullPathName() + "\"";
    mark = Text::ofThisProcess().written();
    prepared = file.getFullPathName().toStdString() + "-" + DataFolder::randomSuffix().toStdString() + ".new";
    ownFd = ::open (prepared.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (ownFd < 0)
    {
        why = "creating " + named + ": " + reasonOf (errno);
        prepared.clear();
        return Try::failed;
    }
    if (! writeAll (ownFd, mark, 0))
    {
        why = "writing " + named + ": " + reasonOf (errno == 0 ? ENOSPC : errno);
        ::unlink (prepared.c_str());
        prepared.clear();
        ::close (std::exchange (ownFd, -1));
        return Try::failed;
    }
    return Try::busy;
}

HolderFile::Try HolderFile::tryTake (juce::String& why)
{
    if (ownFd < 0)
        if (const auto made = prepare (why); made == Try::failed)
            return made;

    const auto path = file.getFullPathName().toStdString();
    if (linkFile (prepared, path) == 0)
    {
        ::unlink (prepared.c_str());
        prepared.clear();
        forgetEmpty();
        return Try::held;
    }
    const int refused = errno;
    if (refused != EEXIST && linksUnsupported (refused))
    {
        // A folder that keeps no hard links: the file is made in place and written at once. It is
        // empty for that moment, which those who find it so wait out.
        const int fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0)
        {
            if (! writeAll (fd, mark, 0))
            {
                why = "writing the lock's holder file \"" + file.getFullPathName() + "\": " + reasonOf (errno == 0 ? ENOSPC : errno);
                ::unlink (path.c_str());
                ::close (fd);
                return Try::failed;
            }
            ::unlink (prepared.c_str());
            prepared.clear();
            ::close (std::exchange (ownFd, fd));
            forgetEmpty();
            return Try::held;
        }
        if (errno != EEXIST)
        {
            why = "creating the lock's holder file \"" + file.getFullPathName() + "\": " + reasonOf (errno);
            return Try::failed;
        }
    }
    else if (refused != EEXIST)
    {
        why = "creating the lock's holder file \"" + file.getFullPathName() + "\": " + reasonOf (refused);
        return Try::failed;
    }
    return observe (why);
}

// Someone holds it, or held it and is gone, or something else stands there.
HolderFile::Try HolderFile::observe (juce::String& why)
{
    const auto path = file.getFullPathName().toStdString();
    const auto named = "the lock's holder file \"" + file.getFullPathName() + "\"";
    problem.clear();
    blockedBy.clear();
    const int fd = ::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        const int error = errno;
        if (error == ENOENT)
        {
            forgetEmpty();
            return Try::busy;       // let go of just now
        }
        struct stat st {};
        why = named + (::lstat (path.c_str(), &st) == 0 && S_ISLNK (st.st_mode)
                           ? juce::String (" is a symbolic link, which a lock never follows")
                           : ": " + reasonOf (error))
              + ": remove it to save here";
        return Try::failed;
    }
    struct Closer { int fd; ~Closer() { if (fd >= 0) ::close (fd); } } closer { fd };
    struct stat st {};
    if (::fstat (fd, &st) != 0)
    {
        why = "reading " + named + ": " + reasonOf (errno);
        return Try::failed;
    }
    if (! S_ISREG (st.st_mode))
    {
        why = named + (S_ISDIR (st.st_mode) ? " is a folder" : " is not a regular file") + ": remove it to save here";
        return Try::failed;
    }
    const auto text = readText (fd);
    if (! text)
    {
        why = "reading " + named + ": " + reasonOf (errno);
        return Try::failed;
    }
    if (text->size() > (size_t) maxTextBytes)
    {
        why = named + " names no holder (it holds " + juce::String ((juce::int64) st.st_size)
              + " bytes, more than a holder's name): remove it to save here";
        return Try::failed;
    }

    if (text->empty())
    {
        // Made in place where the folder keeps no hard links, its maker writes its name right
        // away: one that stays the same file, empty, for long lost its maker. The file is kept
        // open meanwhile, so a later one cannot come under its number.
        struct stat kept {};
        if (emptyFd < 0 || ::fstat (emptyFd, &kept) != 0 || ! sameFile (kept, st) || kept.st_size != 0)
        {
            forgetEmpty();
            emptyFd = std::exchange (closer.fd, -1);
            emptySince = Clock::now();
        }
        if (Clock::now() - emptySince < leftAfter)
            return Try::busy;
        takeOver (emptyFd);
        forgetEmpty();
        return Try::busy;
    }
    forgetEmpty();
    const auto holder = Text::parse (*text);
    if (! holder)
    {
        problem = "names no holder";
        // A line that ended is all there is; one that did not may still be on its way.
        if (text->back() == '\n')
        {
            why = named + " names no holder: remove it to save here";
            return Try::failed;
        }
        return Try::busy;
    }
    seen = *text;
    if (! holderGone (*holder))
        return Try::busy;
    takeOver (fd);
    return Try::busy;
}

// Takes away the holder file found stale (open as staleFd), one taker at a time: whoever makes the
// taking file beside it takes over. Where the folder keeps hard links, the taking file is this
// take's own file under another name, whole from the start; where it keeps none, it is made in
// place (an exclusive create, which such folders keep) and named at once.
void HolderFile::takeOver (int staleFd)
{
    const auto path = file.getFullPathName().toStdString();
    const auto taking = path + "-taking";
    int guard = -1, refused = 0;
    if (linkFile (prepared, taking) == 0)
        guard = ownFd;
    else
        refused = errno;
    if (guard < 0 && refused != EEXIST && linksUnsupported (refused))
    {
        guard = ::open (taking.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        refused = guard < 0 ? errno : 0;
        if (guard >= 0 && ! writeAll (guard, mark, 0))
        {
            refused = errno == 0 ? ENOSPC : errno;
            ::unlink (taking.c_str());
            ::close (std::exchange (guard, -1));
        }
    }
    if (guard < 0)
    {
        if (refused == EEXIST)
            waitForTaker (taking);
        else
            blockedBy = "making \"" + juce::String (taking) + "\" to take it over failed: " + reasonOf (refused);
        return;
    }
    forgetTaker();
    if (removeIfStill (path, staleFd))
        storeLog ("took over \"" + juce::String (path) + "\" from a holder that is gone");
    if (nameIsFile (taking, guard))
        ::unlink (taking.c_str());
    if (guard != ownFd)
        ::close (guard);
}

// Another's taking file stands: its takeover is under way, unless it was left. Left is one whose
// taker ended, or that stayed the very same file (held open meanwhile, so that a later one cannot
// come under its number) for longer than a takeover takes: its taker was killed, and its process
// number may be another program's by now. That one is cleared the careful way; any other is named.
void HolderFile::waitForTaker (const std::string& taking)
{
    const auto named = "\"" + juce::String (taking) + "\"";
    const int fd = ::open (taking.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {}, kept {};
    if (fd < 0 || ::fstat (fd, &st) != 0 || ! S_ISREG (st.st_mode))
    {
        const int error = fd < 0 ? errno : 0;
        if (fd >= 0)
            ::close (fd);
        forgetTaker();
        if (error != ENOENT)        // (gone just now: its takeover ended)
            blockedBy = named + (error == 0 ? juce::String (" is not a regular file") : " cannot be read (" + reasonOf (error) + ")")
                        + ": remove it to save here";
        return;
    }
    if (takerFd >= 0 && ::fstat (takerFd, &kept) == 0 && sameFile (kept, st))
        ::close (fd);
    else
    {
        forgetTaker();
        takerFd = fd;
        takerSince = Clock::now();
    }
    const auto text = readText (takerFd);
    const auto taker = text ? Text::parse (*text) : std::nullopt;
    if (! (taker && holderGone (*taker)) && Clock::now() - takerSince < leftAfter)
    {
        blockedBy = (taker ? "process " + juce::String ((juce::int64) taker->pid) + " on \"" + juce::String (taker->host) + "\""
                           : juce::String ("another instance"))
                    + " is taking it over, as " + named + " says";
        return;
    }
    if (removeIfStill (taking, takerFd))
        storeLog ("cleared " + named + ", left by a takeover that never ended");
    forgetTaker();
}

void HolderFile::release()
{
    if (ownFd < 0)
        return;
    const auto path = file.getFullPathName().toStdString();
    if (nameIsFile (path, ownFd))
        ::unlink (path.c_str());
    // Wherever the file is now (a taker that moved it aside gives it back), it says it was let go.
    auto text = Text::parse (mark);
    if (text)
    {
        text->released = true;
        (void) writeAll (ownFd, text->written().substr (mark.size() - 1), (off_t) mark.size() - 1);
    }
    ::close (std::exchange (ownFd, -1));
}
#endif
