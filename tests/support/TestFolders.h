#pragma once

#include <juce_core/juce_core.h>

#include "store/DataFolder.h"

// Data folders for tests of the store and the layers above it.
namespace testsupport
{
    // A fresh temporary data folder for one test, removed when it goes; controllers and processors
    // built with folder() keep their files there.
    class TempFolder
    {
    public:
        TempFolder();
        ~TempFolder();
        const DataFolder& folder() const noexcept { return data; }
        // The folder the data folder sits in: there from the start, for a test's own files.
        const juce::File& dir() const noexcept    { return parent; }

    private:
        juce::File parent;
        DataFolder data;
    };

    // The user's data folder, emptied before and after: what a plug-in loaded through the test host
    // uses (the test program runs with a HOME of its own, never the real user's).
    class UserFolder
    {
    public:
        UserFolder();
        ~UserFolder();
        const DataFolder& folder() const noexcept { return data; }
        const juce::File& dir() const noexcept    { return data.folder(); }

    private:
        DataFolder data;
    };
}
