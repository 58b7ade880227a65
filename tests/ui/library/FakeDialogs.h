#pragma once

#include "ui/library/FileMan.h"

#include <deque>
#include <vector>

// Answers the file dialogs in place of the user: each dialog takes the next queued answer (an empty
// file is a cancel), or waits in `pending` until the test answers it.
struct FakeDialogs : FileMan::Dialogs
{
    std::vector<FileMan::Request> requests;
    std::deque<juce::File> answers;
    std::vector<std::function<void (const juce::File&)>> pending;
    std::vector<juce::File> overwriteQuestions;
    bool replaceExisting = true;
    std::vector<juce::String> failures;

    FakeDialogs()   { FileMan::setDialogsForTests (this); }
    ~FakeDialogs() override  { FileMan::setDialogsForTests (nullptr); }

    void choose (const FileMan::Request& r, std::function<void (const juce::File&)> done) override
    {
        requests.push_back (r);
        if (answers.empty())
        {
            pending.push_back (std::move (done));
            return;
        }
        auto answer = answers.front();
        answers.pop_front();
        done (answer);
    }

    void confirmOverwrite (const juce::File& f, std::function<void (bool)> done) override
    {
        overwriteQuestions.push_back (f);
        done (replaceExisting);
    }

    void reportFailure (const juce::String& message) override   { failures.push_back (message); }
};
