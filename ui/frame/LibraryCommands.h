#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "ui/frame/EditorPages.h"

class EditorHost;

// The library window: a desktop window of its own beside the editor, opened from the tab bar's menu
// button and closed from its content.
class LibraryCommands : private juce::ChangeListener
{
public:
    LibraryCommands (EditorHost& host, const EditorPages& pages);
    ~LibraryCommands() override;

    // Opens the window, or brings it to the front when it is open; or closes it.
    void showLibraryManager (bool show);
    juce::DocumentWindow* getLibraryWindow() const noexcept   { return libraryWindow.get(); }
    void deleteWindow();

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    EditorHost& host;
    const EditorPages& pages;

    // What the last window still shows the user after it closed.
    std::unique_ptr<juce::Component> notices;

    std::unique_ptr<juce::DocumentWindow> libraryWindow;
    EditorPages::LibraryContent* libraryContent = nullptr;   // owned by libraryWindow

    JUCE_DECLARE_NON_COPYABLE (LibraryCommands)
};
