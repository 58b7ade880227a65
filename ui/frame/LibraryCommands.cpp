/*
 * Opens the library window with content built by the pages' factory, or closes it. The window owns
 * the content, and a raw pointer to it is kept only while the window exists. The window closes
 * when that content broadcasts a change with closeCode 1113. Whatever the closing content hands
 * back through takeNotices outlives the window, until the next opening replaces it.
 */
#include "ui/frame/LibraryCommands.h"

LibraryCommands::LibraryCommands (EditorHost& h, const EditorPages& p) : host (h), pages (p) {}

LibraryCommands::~LibraryCommands() = default;

void LibraryCommands::deleteWindow()
{
    libraryWindow.reset();
    libraryContent = nullptr;
}

void LibraryCommands::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Changes from any other broadcaster, or with another closeCode, leave the window open.
    if (libraryContent != nullptr && source == libraryContent && libraryContent->closeCode == 1113)
        showLibraryManager (false);
}

void LibraryCommands::showLibraryManager (bool show)
{
    if (! show)
    {
        // The pointer goes with the window, so the next opening builds a new one.
        if (libraryContent != nullptr)
            if (auto left = libraryContent->takeNotices())
                notices = std::move (left);
        libraryContent = nullptr;
        libraryWindow.reset();
        return;
    }

    if (libraryWindow != nullptr)
    {
        // An open window is raised and re-shown rather than rebuilt.
        libraryWindow->toFront (true);
        libraryWindow->setVisible (false);
        libraryWindow->setVisible (true);
        return;
    }
    // With no factory, or a factory that returns null, nothing opens and earlier notices stay.
    if (! pages.makeLibraryContent)
        return;

    auto content = pages.makeLibraryContent (host);
    if (content == nullptr)
        return;
    // A new window drops the previous window's notices.
    notices.reset();

    libraryWindow = std::make_unique<juce::DocumentWindow> ("", juce::Colours::black, 0, true);
    libraryWindow->setUsingNativeTitleBar (false);
    // The pointer is read before release() hands ownership to the window.
    libraryContent = content.get();
    libraryWindow->setContentOwned (content.release(), true);
    libraryContent->setWindow (libraryWindow.get());
    libraryContent->setSize (900, 620);
    // Centred at the size that fits the content, so the content keeps its full 900 x 620.
    libraryWindow->centreWithSize (libraryWindow->getWidth(), libraryWindow->getHeight());
    libraryContent->addChangeListener (this);
    libraryWindow->toFront (true);
    libraryWindow->setVisible (true);
}
