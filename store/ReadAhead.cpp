#include "store/ReadAhead.h"

#include <algorithm>
#include <future>
#include <mutex>
#include <system_error>

namespace
{
    struct Read
    {
        juce::File file;
        DataFolder::FileRead read;
    };

    struct Reading
    {
        std::mutex lock;
        std::future<std::vector<Read>> running;
        std::vector<juce::File> beingRead;    // the files of the running reading
        std::vector<Read> ready;

        // The reading runs code of this library: it ends before the library can go.
        ~Reading()
        {
            if (running.valid())
                running.wait();
        }

        // Lock held.
        void collect()
        {
            if (! running.valid())
                return;
            beingRead.clear();
            try
            {
                ready = running.get();
            }
            catch (...)
            {
                ready.clear();
            }
        }
    };

    Reading& reading()
    {
        static Reading r;
        return r;
    }
}

void ReadAhead::begin ([[maybe_unused]] std::vector<juce::File> files, [[maybe_unused]] int64_t maxBytes)
{
   #if ! JUCE_WINDOWS
    auto& r = reading();
    const std::lock_guard<std::mutex> l (r.lock);
    if (r.running.valid() || ! r.ready.empty())
        return;
    try
    {
        r.beingRead = files;
        r.running = std::async (std::launch::async, [files = std::move (files), maxBytes]
        {
            std::vector<Read> done;
            for (const auto& file : files)
                if (auto read = DataFolder::readFile (file, maxBytes); read.status == DataFolder::ReadStatus::read && read.stamp)
                    done.push_back ({ file, std::move (read) });
            return done;
        });
    }
    catch (const std::system_error&)
    {
        // No thread to spare: the files are read when they are asked for.
        r.beingRead.clear();
    }
   #endif
}

std::optional<DataFolder::FileRead> ReadAhead::take (const juce::File& file, int64_t maxBytes)
{
    Read found;
    {
        auto& r = reading();
        const std::lock_guard<std::mutex> l (r.lock);
        // Another file's read does not wait for the reading.
        if (std::find (r.beingRead.begin(), r.beingRead.end(), file) != r.beingRead.end())
            r.collect();
        const auto it = std::find_if (r.ready.begin(), r.ready.end(), [&] (const Read& e) { return e.file == file; });
        if (it == r.ready.end())
            return std::nullopt;
        found = std::move (*it);
        r.ready.erase (it);
    }
    if ((int64_t) found.read.bytes.getSize() > maxBytes || DataFolder::stampOf (file) != found.read.stamp)
        return std::nullopt;
    return std::move (found.read);
}

void ReadAhead::release()
{
    std::vector<Read> dropped;
    {
        auto& r = reading();
        const std::lock_guard<std::mutex> l (r.lock);
        r.collect();
        dropped.swap (r.ready);
    }
}
