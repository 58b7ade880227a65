#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/frame/EditorPages.h"
#include "ui/frame/PrgSelListener.h"
#include "ui/frame/StsContListener.h"
#include "ui/frame/StsListenerList.h"
#include "ui/frame/stsbutListener.h"

#include <array>
#include <memory>

class EditorHost;
class LCD_Comp;
class ParameterView;
class ProgPanel;
class StsCont;
class StsLabel;

// The program page of one MIDI channel: a display of the channel's program, the channel's mixer
// controls on a picture (with drawbars and switches for an organ program) and, behind a click on the
// display, the program browser. It never selects a program itself: the browser's choices go to its
// listeners (the frame), and whatever changes a channel's program brings the page back here, where
// a 50 ms timer folds a burst of changes into one refresh.
class PrgSelClass : public EditorPages::ProgramPage,
                    public StsContListener,
                    public juce::ChangeListener,
                    public stsbutListener,
                    public juce::Timer
{
public:
    static constexpr int pageCode = EditorPages::pageProgram;
    static constexpr int listKindPrograms = 11;
    static constexpr int controlCount = 50;
    static constexpr int channelControlCount = 7;
    static constexpr int organPanelCode = 99;
    static constexpr int refreshDelayMs = 50;
    static constexpr juce::uint32 fillColour = 0xff131313;

    explicit PrgSelClass (EditorHost& host);
    ~PrgSelClass() override;

    // EditorPages::ProgramPage
    void addPrgSelListener (PrgSelListener* listener) override  { listeners.add (listener); }
    void loadList (int channel, int program) override;
    void showPage (int channel, juce::Rectangle<int> area) override;
    void updateParameter (int index, int value) override;
    void setSelection (int channel, int program) override       { scheduleProgramChange (channel, program); }

    // Shows the program on the display and builds the panel that fits it, when the channel is the page's.
    void selectProgramSlot (int channel, int program);
    // Shows the program 50 ms after the last request; each request replaces the one pending.
    void scheduleProgramChange (int channel, int program);

    void stsContChanged (StsCont* source, int64_t event) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void stsbutClicked (StsBut* source, int buttonId) override;
    void timerCallback() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The two panels: the organ's (drawbars and switches added to the channel controls) and the
    // effect-send one of every other program.
    void buildOrganPanel();
    void buildFxSendPanel();
    void paintDrawbarPanel();
    void paintFxSendPanel();
    // Where the organ picture is widened to the page's right edge; empty when the page is no wider
    // than the picture.
    static juce::Rectangle<int> organFillerArea (int pageWidth);

    // What the frame and the tests look at.
    ProgPanel& getProgramPanel() const noexcept        { return *programPanel; }
    LCD_Comp& getLcd() const noexcept                  { return *lcd; }
    StsLabel& getParameterLabel() const noexcept       { return *parameterLabel; }
    StsCont& getControl (int i) const                  { return *controls[(size_t) i]; }
    int getBoundControlCount() const noexcept          { return boundControlCount; }
    int getFirstSwitchIndex() const noexcept           { return firstSwitchIndex; }
    int getSlotControlIndex (int slot) const           { return slotControlIndex[(size_t) slot]; }
    int getPanelCode() const noexcept                  { return panelCode; }
    int getPageChannel() const noexcept                { return pageChannel; }
    int getPageProgram() const noexcept                { return pageProgram; }
    int getPendingProgram() const noexcept             { return pendingProgram; }
    bool isRefreshArmed() const noexcept               { return timerArmed; }
    bool isPanelOpen() const noexcept                  { return panelOpen; }
    const juce::Image& getComposedImage() const noexcept { return composedImage; }

    // The drawbars' footages and the switches' captions and controllers, left to right.
    static const std::array<const char*, 9> drawbarFootages;
    static const std::array<int, 9> drawbarControllers;
    static const std::array<const char*, 9> switchLabels;
    static const std::array<int, 9> switchControllers;

private:
    const ParameterView& parameters() const noexcept;
    void applyParameterEvent (int64_t event);
    void restoreLcdPosition();
    void showImagePanel();
    void captureBoundBackgrounds();
    void openProgramPanel();
    void closeProgramPanel();
    void keypadClicked (int buttonId);
    void forwardListEvents();

    void hideAllControls();
    void buildChannelControls (bool organLayout);
    void buildOrganControls();
    StsCont& bindControl (int parameterIndex, const juce::String& caption, juce::Rectangle<int> slot,
                          int minimum, int maximum, int style);
    void showControlValues();

    EditorHost& host;
    StsListenerList<PrgSelListener> listeners;
    std::unique_ptr<ProgPanel> programPanel;
    bool panelOpen = false;
    int pageWidth = 0, pageHeight = 0;
    bool timerArmed = false;
    double refreshDue = 0.0;
    static double clock() noexcept { return juce::Time::getMillisecondCounterHiRes(); }
    int pendingChannel = 0, pendingProgram = 0;
    int pageChannel = 0;
    int pageProgram = 0;
    std::unique_ptr<StsLabel> parameterLabel;
    std::array<std::unique_ptr<StsCont>, controlCount> controls;
    int boundControlCount = 0;
    int firstSwitchIndex = 0;
    std::array<int, 3> slotControlIndex {};
    int panelCode = 0;
    int drawnPanelCode = -1;
    juce::Image composedImage;
    juce::Image panelBackground;
    std::array<juce::Rectangle<int>, controlCount> slots;
    std::unique_ptr<LCD_Comp> lcd;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrgSelClass)
};
