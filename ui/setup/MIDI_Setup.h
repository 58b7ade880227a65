#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

#include "ui/frame/Check_But.h"
#include "ui/frame/EditorPages.h"
#include "ui/frame/StsBut.h"
#include "ui/frame/StsLabel.h"
#include "ui/frame/StsListenerList.h"
#include "ui/frame/stsbutListener.h"
#include "ui/setup/MIDI_Sync.h"

class KeyboardConnection;
class LinkSettings;

// The MIDI set-up overlay: the keyboard's input and output ports, the four link options, the latency
// panel and the link status, over the whole editor. It changes nothing itself: every choice goes to
// its listeners as a set-up code and a value, and the listener writes the outcome back.
class MIDI_Setup : public EditorPages::SetupOverlay,
                   public stsbutListener,
                   public juce::ChangeListener
{
public:
    MIDI_Setup();
    ~MIDI_Setup() override;

    enum SetupCode
    {
        codePoll = 201, codeThruHostToPort = 202, codeOk = 203, codeClock = 206, codeThruPortToHost = 210,
        codeProgramChangeAutomation = 212, codeInputPort = 300, codeThirdPort = 301, codeOutputPort = 302,
        codeSecondOutput = 303, codeConnectionCheck = 204, codeReceive = 2012, codeTransmit = 2013
    };

    void addListener (MIDI_SetupListener* listener)  { listeners.add (listener); }
    void notifyListeners (int code, int value);

    void setPortNames (const juce::StringArray& inputs, const juce::StringArray& outputs);
    void choosePort (int code);

    // EditorPages::SetupOverlay
    void addSetupListener (MIDI_SetupListener* listener) override  { addListener (listener); }
    void setStatusText (const juce::String& text) override;
    void fillFromController (KeyboardConnection& connection, const LinkSettings& settings) override;
    juce::String portNameAt (int code, int position) const override;
    void showPortState (int code, int position, bool open) override;
    juce::ChangeBroadcaster* getLatencyPanel() override  { return &latency; }
    int getLatencyRateIndex() const override             { return latency.getRateIndex(); }
    int getLatencyDelay() const override                 { return latency.getDelay(); }
    void offerConnectionCheck (bool offered) override    { checkButton.setVisible (offered); }

    void stsbutClicked (StsBut* button, int id) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    // The tab bar above stays live (a tab closes the overlay); Escape and a click beside the panel
    // close it as OK does.
    bool hitTest (int x, int y) override;
    bool keyPressed (const juce::KeyPress& key) override;
    static constexpr int tabBandHeight = 64;

    // What the overlay shows; the listener writes them.
    bool inputOpen = false, outputOpen = false;
    int selectedInput = 0, thirdChoice = 0, selectedOutput = 0;
    const juce::StringArray& getInputNames() const noexcept   { return inputNames; }
    const juce::StringArray& getOutputNames() const noexcept  { return outputNames; }

    Check_But& getClockBox()                 { return clockBox; }
    Check_But& getProgramChangeBox()         { return programChangeBox; }
    Check_But& getThruHostToPortBox()        { return thruOutBox; }
    Check_But& getThruPortToHostBox()        { return thruInBox; }
    StsBut& getOkButton()                    { return okButton; }
    StsBut& getReceiveButton()               { return receiveButton; }
    StsBut& getCheckButton()                 { return checkButton; }
    MIDI_Sync& getLatency()                  { return latency; }
    const StsLabel& getStatusLabel() const noexcept { return statusLabel; }

    // Shows a port menu and later reports the chosen item (0 when dismissed); the framework's
    // asynchronous menu unless replaced (tests record the menu instead of opening a window).
    using MenuPresenter = std::function<void (juce::PopupMenu&, juce::PopupMenu::Options, std::function<void (int)>)>;
    MenuPresenter showMenu;

    // The open port menu; null when none is open.
    const juce::PopupMenu* getOpenMenu() const noexcept   { return openMenu.get(); }
    int getOpenMenuCode() const noexcept                  { return openMenuCode; }
    // What a pick from the open menu does (item ids are positions + 1; 0 is a dismissal).
    void menuResult (int code, int result);

    static const juce::Rectangle<int> panel;

private:
    StsListenerList<MIDI_SetupListener> listeners;
    StsLabel statusLabel;
    MIDI_Sync latency;
    juce::StringArray inputNames { "NONE" }, outputNames { "NONE" };
    Check_But clockBox, programChangeBox, thruOutBox, thruInBox;
    StsBut okButton, pollButton, receiveButton, transmitButton, checkButton;

    juce::LookAndFeel_V4 menuLook;
    std::unique_ptr<juce::PopupMenu> openMenu;
    int openMenuCode = 0;

    void drawPortField (juce::Graphics& g, int y, const juce::String& name, bool open) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_Setup)
};
