#include "store/ReadAhead.h"
#include "store/WholeFile.h"

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <system_error>

namespace
{
    struct Read
    {
        juce::File file;
        WholeFile::KeptRead read;
    };

    struct Reading
    {
        std::mutex lock;
        std::condition_variable ended;
        std::vector<juce::File> beingRead;    // the files of the reading under way
        std::vector<Read> ready;              // what it read, once it has ended
        std::future<void> thread;

        // The reading runs code of this library: it ends before the library can go.
        ~Reading()
        {
            if (thread.valid())
                thread.wait();
        }

        // Waits, letting go of the lock meanwhile, until the file is not being read (any file: none).
        void waitFor (std::unique_lock<std::mutex>& l, const juce::File* file)
        {
            ended.wait (l, [&]
            {
                return file == nullptr ? beingRead.empty()
                                       : std::find (beingRead.begin(), beingRead.end(), *file) == beingRead.end();
            });
        }
    };

    Reading& reading()
    {
        static Reading r;
        return r;
    }
}

void ReadAhead::begin ([[maybe_unused]] std::vector<juce::File> files, [[maybe_unused]] int64_t maxBytes,
                       [[maybe_unused]] std::function<void()> thenRun)
{
   #if ! JUCE_WINDOWS
    auto& r = reading();
    const std::lock_guard<std::mutex> l (r.lock);
    if (! r.beingRead.empty() || ! r.ready.empty())
        return;
    r.beingRead = files;
    try
    {
        r.thread = std::async (std::launch::async, [&r, files = std::move (files), maxBytes, thenRun = std::move (thenRun)]
        {
            std::vector<Read> done;
            try
            {
                for (const auto& file : files)
                    if (auto read = WholeFile::readKept (file, maxBytes); read.status == WholeFile::ReadStatus::read && read.stamp)
                    {
                        // Mapped in here, where it was read, rather than page by page by its first reader.
                        WholeFile::mapInNow (read.bytes);
                        done.push_back ({ file, std::move (read) });
                    }
            }
            catch (...)
            {
                done.clear();    // out of memory: the files are read when they are asked for
            }
            {
                const std::lock_guard<std::mutex> ended (r.lock);
                r.ready = std::move (done);
                r.beingRead.clear();
            }
            r.ended.notify_all();
            if (thenRun)
            {
                try
                {
                    thenRun();
                }
                catch (...)
                {
                    // Only work done ahead: whoever needs it does it then.
                }
            }
        });
    }
    catch (const std::system_error&)
    {
        // No thread to spare: the files are read when they are asked for.
        r.beingRead.clear();
    }
   #endif
}

std::optional<WholeFile::KeptRead> ReadAhead::take (const juce::File& file, int64_t maxBytes)
{
    Read found;
    {
        auto& r = reading();
        std::unique_lock<std::mutex> l (r.lock);
        // Only a read of a file being read waits, and without holding others up.
        r.waitFor (l, &file);
        const auto it = std::find_if (r.ready.begin(), r.ready.end(), [&] (const Read& e) { return e.file == file; });
        if (it == r.ready.end())
            return std::nullopt;
        found = std::move (*it);
        r.ready.erase (it);
    }
    if ((int64_t) found.read.bytes.size > maxBytes || WholeFile::stampOf (file) != found.read.stamp)
        return std::nullopt;
    return std::move (found.read);
}

void ReadAhead::release()
{
    std::vector<Read> dropped;
    {
        auto& r = reading();
        std::unique_lock<std::mutex> l (r.lock);
        r.waitFor (l, nullptr);
        dropped.swap (r.ready);
    }
}
