#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "ui/frame/AppSetBarBut.h"
#include "ui/frame/StsBut.h"


// The tab bar across the top of the editor: seven tabs and the menu button. It reports the command
// of the last press (a tab's code, cmdMenu for the menu, cmdDrag for a drag) with a change message.
class AppBar : public juce::Component,
               public juce::ChangeBroadcaster,
               public stsbutListener,
               public juce::ChangeListener
{
public:
    AppBar();
    ~AppBar() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}
    void stsbutClicked (StsBut* source, int buttonId) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // The commands it reports: each tab's code, the menu button's and a drag's.
    enum Command { cmdProgram = 301, cmdMulti = 302, cmdMidi = 77, cmdKeys = 967, cmdMixer = 816,
                   cmdControls = 817, cmdAbout = 888, cmdMenu = 128, cmdDrag = 123 };

    StsBut* getTab (int index) const;
    AppSetBarBut* getMenuButton() const noexcept { return menuButton.get(); }

    int command = 0;
    juce::Point<int> lastDown, lastDrag;

    // Indexes of the tabs in the array, by role.
    int programTab = 0, multiTab = 1, midiTab = 2, keysTab = 3, mixerTab = 4, controlsTab = 5, aboutTab = 6;

    struct TabLayout { const char* caption; int id; int x, y, w, h; };
    static const TabLayout tabLayouts[7];

private:
    std::unique_ptr<AppSetBarBut> menuButton;
    std::vector<std::unique_ptr<StsBut>> tabs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppBar)
};
