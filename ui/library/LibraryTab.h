#pragma once

#include "ui/library/FileMan.h"
#include "ui/library/LibBut.h"
#include "ui/library/LibPreview.h"
#include "ui/library/TextInputCont.h"

#include <memory>
#include <vector>

class EditorHost;
class ArrangementListView;

// What the two tabs of the library manager share: a list, a column of buttons shown only when
// they apply, a preview of the selected arrangement, and one overlay for questions and names.
class LibraryTab : public juce::Component,
                   public LibButListener,
                   public textmsgListener,
                   public juce::ChangeListener,
                   public juce::ChangeBroadcaster
{
public:
    LibraryTab (EditorHost& host, const juce::File& libraryPath);
    ~LibraryTab() override;

    // Buttons: label, id, and where (x from the right edge, y from the top or, when negative, from
    // the bottom).
    struct ButtonPlace { const char* label; int id; int y; };

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Shows or hides each button by whether it applies now; hides and blanks the preview.
    virtual void refreshList() = 0;
    virtual void updatePreview() = 0;

    void showConfirmDialog (const juce::String& message, const juce::String& cancelLabel, const juce::String& okLabel,
                            const juce::String& noLabel, int resultId);
    void showNameDialog (const juce::String& message, const juce::String& text, const juce::String& cancelLabel,
                         const juce::String& okLabel, int resultId);
    void hideOverlay();

    bool isOverlayShown() const noexcept      { return overlay != nullptr && overlay->isVisible(); }
    TextInputCont* getOverlay() noexcept      { return overlay.get(); }
    LibBut* getButton (int id) noexcept;
    LibPreview& getPreview() noexcept         { return preview; }
    FileMan& getFiles() noexcept              { return files; }
    const juce::File& getLibraryPath() const noexcept   { return libraryPath; }

protected:
    void addButtons (std::initializer_list<ButtonPlace> places);
    void setButtonShown (int id, bool shown);
    void configureList (ArrangementListView& list);
    ArrangementListView& list() noexcept      { return *listView; }
    void placePreview (int width);
    TextInputCont& showOverlay (bool withTextField);
    LibPreview::ProgramLookup programLookup();

    EditorHost& host;
    ArrangementListView* listView = nullptr;   // the derived tab's list, a child of this
    LibPreview preview;
    juce::File libraryPath;
    std::unique_ptr<TextInputCont> overlay;
    std::vector<std::unique_ptr<LibBut>> buttons;
    std::vector<int> buttonY;
    FileMan files;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryTab)
};
