#pragma once

#include "ui/frame/EditorPages.h"
#include "ui/frame/WinMovCan.h"
#include "ui/frame/winToolListener.h"
#include "ui/library/FileMan.h"
#include "ui/library/LibBut.h"
#include "ui/pages/KeyPlayClass.h"

#include <memory>

class EditorHost;
class LibClass;
class Plugin_Bank;

// The library manager window's content: a header line that doubles as the window's drag strip, the
// PRESET BANK and LIBRARY tab buttons, DONE and a close mark, and one of the two tabs at a time.
// Each switch builds the chosen tab afresh and deletes the other. The LIBRARY tab saves its library
// first: while that fails (the user is told), the tab stays. Closing never waits for a save that
// fails: the library's entries are then kept by the instance for the next window (the user is
// told). It asks its opener to close the window with close code 1113.
class Lib_Manager_Comp : public EditorPages::LibraryContent,
                         public LibButListener,
                         public winToolListener
{
public:
    enum Ids { doneId = 1201, libraryId = 1217, presetBankId = 1218, closeCode1113 = 1113 };

    explicit Lib_Manager_Comp (EditorHost& host);
    ~Lib_Manager_Comp() override;

    // The library file both tabs are built with.
    juce::File getLibraryFile() const;

    void setWindow (juce::DocumentWindow* window) override;
    std::unique_ptr<juce::Component> takeNotices() override   { return std::move (notices); }

    void showPresetBankTab();
    void showLibraryTab();

    Plugin_Bank* getPresetBankTab() noexcept     { return presetBankTab.get(); }
    LibClass* getLibraryTab() noexcept           { return libraryTab.get(); }
    const juce::String& getTabTitle() const noexcept   { return tabTitle; }
    juce::String getHeaderText() const           { return "TZ5 CHANNELS ARRANGEMENTS: " + tabTitle; }
    LibBut& getButton (int id);
    WinMovCan& getCloseMark() noexcept           { return closeMark; }
    KeyPlayClass& getTestNotePlayer() noexcept   { return *testNotes; }
    bool isDragging() const noexcept             { return dragging; }

    void libButClicked (LibBut* source, int buttonId) override;
    void winToolClicked (int zoneCode) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    static constexpr int dragStripHeight = 20;

private:
    void askToClose();

    EditorHost& host;
    juce::String tabTitle;
    bool dragging = false;
    juce::Point<int> dragStart;
    juce::Component::SafePointer<juce::DocumentWindow> window;
    WinMovCan closeMark { 0 };
    LibBut doneButton { "DONE", doneId, 12.0f };
    LibBut presetBankButton { "PRESET BANK", presetBankId, 12.0f };
    LibBut libraryButton { "LIBRARY", libraryId, 12.0f };
    std::unique_ptr<Plugin_Bank> presetBankTab;
    std::unique_ptr<LibClass> libraryTab;
    // Tells the user what became of the library as the window closes; it outlives the window.
    std::unique_ptr<FileMan> notices = std::make_unique<FileMan>();
    // Test notes from the computer keys while the window has the focus.
    std::unique_ptr<KeyPlayClass> testNotes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lib_Manager_Comp)
};
