/*
 * Builds the set-up overlay's controls at fixed places and turns each user action into a set-up
 * code and a value sent to its listeners. Port names sit in two lists that always begin with
 * "NONE", so position 0 means no port, and fillFromController, showPortState and the port menus
 * all work in these positions. The port fields are not components: paint draws them and mouseDown
 * finds them by coordinates, opening a popup through showMenu whose pick comes back to menuResult.
 * Clicks on the tab band fall through, and Escape or a click outside the panel sends the OK code.
 */
#include "ui/setup/MIDI_Setup.h"
#include "ui/frame/TextFit.h"

#include "link/roles/KeyboardConnection.h"
#include "link/roles/LinkSettings.h"
#include "ui/frame/MIDI_SetupListener.h"

// The dark rounded panel; a click on the overlay outside it counts as OK.
const juce::Rectangle<int> MIDI_Setup::panel { 20, 120, 740, 260 };

namespace
{
    // Turns a port name into its list position, with "NONE" and any unknown name both giving 0;
    // for example "B" in {"NONE", "A", "B"} gives 2.
    int positionOf (const juce::StringArray& list, const juce::String& name)
    {
        if (name == "NONE")
            return 0;
        const int i = list.indexOf (name);
        return i < 0 ? 0 : i;
    }
}

MIDI_Setup::MIDI_Setup()
    : okButton ("OK", 1111, 0, false, 12.0f, 18),
      pollButton ("POLL", 999, 0, false, 12.0f, 18),
      receiveButton ("RECEIVE DATA", 999, 0, false, 12.0f, 18),
      transmitButton ("TRANSMIT DATA", 999, 0, false, 12.0f, 18),
      checkButton ("CHECK CONNECTION", 999, 0, false, 12.0f, 18)
{
    statusLabel.setFontSpec ("------", "Arial", 13.0f, juce::Colours::white);
    addAndMakeVisible (statusLabel);
    statusLabel.setBounds (20, 126, 400, 14);

    // Each check box is set up with its caption and then placed by the bounds given here.
    struct Box { Check_But& box; const char* caption; float height; juce::Rectangle<int> bounds; };
    for (auto& b : { Box { programChangeBox, "Control Program Change with Automation", 13.0f, { 374, 160, 300, 18 } },
                     Box { thruInBox, "THRU: MIDI In Port -> Host", 13.0f, { 374, 190, 300, 18 } },
                     Box { thruOutBox, "THRU: Host -> MIDI Out Port", 13.0f, { 374, 220, 300, 18 } },
                     Box { clockBox, "Clock ON/OFF", 14.0f, { 40, 270, 300, 18 } } })
    {
        b.box.setup (b.caption, b.bounds.getY(), 100, b.height);
        // Each box sits where this layout puts it, not where the box's own set-up would.
        b.box.setBounds (b.bounds);
        addAndMakeVisible (b.box);
        b.box.addChangeListener (this);
    }

    addAndMakeVisible (latency);
    latency.setBounds (20, 290, 310, 80);

    struct Button { StsBut& button; juce::Rectangle<int> bounds; bool visible; };
    // Several buttons share id 999, which does no harm because stsbutClicked tells them apart by
    // pointer.
    for (auto& b : { Button { pollButton, { 666, 320, 50, 18 }, false },
                     Button { okButton, { 666, 350, 50, 18 }, true },
                     Button { receiveButton, { 420, 350, 120, 18 }, true },
                     Button { transmitButton, { 666, 550, 120, 18 }, false },
                     // Shown only when the editor has a connection check to offer.
                     Button { checkButton, { 546, 350, 114, 18 }, false } })
    {
        b.button.setFontHeight (12.0f);
        b.button.setButtonBounds (b.bounds.getX(), b.bounds.getY(), b.bounds.getWidth(), b.bounds.getHeight());
        addChildComponent (b.button);
        b.button.setVisible (b.visible);
        b.button.addListener (this);
    }

    menuLook.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff000000));
    menuLook.setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    menuLook.setColour (juce::PopupMenu::headerTextColourId, juce::Colours::white);
    menuLook.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff808080));
    menuLook.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);

    // Releasing the latency slider is passed on only when the owner has set onLatencyEditEnded.
    latency.onSliderReleased = [this] { if (onLatencyEditEnded) onLatencyEditEnded(); };

    // The default presenter opens the framework's asynchronous menu; the done callback later
    // receives the chosen item id, or 0.
    showMenu = [] (juce::PopupMenu& menu, juce::PopupMenu::Options options, std::function<void (int)> done)
    {
        menu.showMenuAsync (options, std::move (done));
    };

    setWantsKeyboardFocus (true);
    setSize (740, 260);
}

MIDI_Setup::~MIDI_Setup()
{
    // A port menu still open would outlive the look it draws with and the overlay it reports to.
    if (openMenu != nullptr)
        juce::PopupMenu::dismissAllActiveMenus();
    // Each check box stops reporting to this overlay before the boxes themselves are destroyed.
    for (auto* box : { &clockBox, &programChangeBox, &thruOutBox, &thruInBox })
        box->removeChangeListener (this);
}

void MIDI_Setup::notifyListeners (int code, int value)
{
    // The second function lets the listener list tell whether this overlay still exists after each
    // listener, as one handling a code such as OK may delete it.
    juce::Component::SafePointer<MIDI_Setup> self (this);
    listeners.callNewestFirst ([code, value] (MIDI_SetupListener* l) { l->midiSetupChanged (code, value); },
                               [self] { return self != nullptr; });
}

void MIDI_Setup::setPortNames (const juce::StringArray& inputs, const juce::StringArray& outputs)
{
    // "NONE" goes in front of each list so that system ports start at position 1; inputs {"A",
    // "B"} give {"NONE", "A", "B"}.
    inputNames = juce::StringArray ("NONE");
    inputNames.addArray (inputs);
    outputNames = juce::StringArray ("NONE");
    outputNames.addArray (outputs);
    repaint();
}

void MIDI_Setup::fillFromController (KeyboardConnection& c, const LinkSettings& settings)
{
    // Without ports the lists, selections and lamps stay as they were; the options and the latency
    // below are filled either way.
    if (c.hasPorts())
    {
        // The system's lists as they are now: on a first run no port was ever opened and the port
        // controller's own lists are still empty.
        setPortNames (KeyboardConnection::namesOf (c.getSystemInputs()), KeyboardConnection::namesOf (c.getSystemOutputs()));
        selectedInput = positionOf (inputNames, c.getChosenInputName());
        selectedOutput = positionOf (outputNames, c.getChosenOutputName());
        // Stored one higher so that an index of -1 lands on position 0, the "NONE" entry.
        thirdChoice = c.getThirdPortIndex() + 1;
        inputOpen = c.isInputOpen();
        outputOpen = c.isOutputOpen();
    }

    clockBox.setTicked (settings.isClockOn());
    thruOutBox.setTicked (settings.isThruHostToPort());
    thruInBox.setTicked (settings.isThruPortToHost());
    programChangeBox.setTicked (settings.isProgramChangeWithAutomation());

    // The controller only runs with its own delays (no host buffer ranges).
    latency.setValues (0, settings.getBufferRangeCode(), settings.getRateIndex(), settings.getOutputDelays());
    repaint();
}

juce::String MIDI_Setup::portNameAt (int code, int position) const
{
    // The output list for the output code, the input list for every other code; a position outside
    // the list gives an empty name.
    const auto& list = code == codeOutputPort ? outputNames : inputNames;
    return position >= 0 && position < list.size() ? list[position] : juce::String();
}

void MIDI_Setup::showPortState (int code, int position, bool open)
{
    if (code == codeInputPort)
    {
        selectedInput = position;
        inputOpen = open;
    }
    else if (code == codeOutputPort)
    {
        selectedOutput = position;
        outputOpen = open;
    }
    // This area covers both port fields, the input one at y 180 and the output one at y 230.
    repaint (40, 180, 300, 80);
}

void MIDI_Setup::setStatusText (const juce::String& text)
{
    statusLabel.setText (text);
}

void MIDI_Setup::choosePort (int code)
{
    const auto& list = code == codeOutputPort ? outputNames : inputNames;
    // A list holding only "NONE" has nothing to choose, so no menu opens.
    if (list.size() < 2)
        return;

    openMenu = std::make_unique<juce::PopupMenu>();
    // Item ids are positions plus one because the menu reports 0 for a dismissal; position 2
    // becomes item 3.
    for (int i = 0; i < list.size(); ++i)
        openMenu->addItem (i + 1, list[i], true, false);
    openMenu->setLookAndFeel (&menuLook);
    openMenuCode = code;

    // The menu may outlive the overlay (a tab closes it while the menu is open): the result is
    // dropped then.
    juce::Component::SafePointer<MIDI_Setup> self (this);
    const auto options = juce::PopupMenu::Options().withTargetComponent (this)
                             .withTargetScreenArea (localAreaToGlobal (juce::Rectangle<int> (40, code == codeOutputPort ? 230 : 180, 290, 24)));
    showMenu (*openMenu, options, [self, code] (int result)
    {
        if (self != nullptr)
            self->menuResult (code, result);
    });
}

void MIDI_Setup::menuResult (int code, int result)
{
    // The menu is released before anything else, so getOpenMenu is null again even when the menu
    // was dismissed.
    openMenu.reset();
    openMenuCode = 0;
    if (result < 1)
        return;
    // Item 3 becomes position 2, which is stored for its field and sent with the code.
    const int position = result - 1;
    if (code == codeInputPort)
        selectedInput = position;
    else if (code == codeThirdPort)
        thirdChoice = position;
    else if (code == codeOutputPort)
        selectedOutput = position;
    notifyListeners (code, position);
}

void MIDI_Setup::stsbutClicked (StsBut* button, int)
{
    if (button == &okButton)
        notifyListeners (codeOk, 0);
    else if (button == &pollButton)
        notifyListeners (codePoll, 0);
    else if (button == &receiveButton)
        notifyListeners (codeReceive, 0);
    else if (button == &transmitButton)
        notifyListeners (codeTransmit, 0);
    else if (button == &checkButton)
        notifyListeners (codeConnectionCheck, 0);
}

void MIDI_Setup::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Each box reports its code with 1 when ticked and 0 when not.
    auto flag = [] (const Check_But& b) { return b.isTicked() ? 1 : 0; };
    if (source == &clockBox)
        notifyListeners (codeClock, flag (clockBox));
    else if (source == &programChangeBox)
        notifyListeners (codeProgramChangeAutomation, flag (programChangeBox));
    else if (source == &thruOutBox)
        notifyListeners (codeThruHostToPort, flag (thruOutBox));
    else if (source == &thruInBox)
        notifyListeners (codeThruPortToHost, flag (thruInBox));
}

bool MIDI_Setup::hitTest (int x, int y)
{
    // Points in the top 64 pixels are not this overlay's, so clicks there reach the tab bar
    // beneath.
    return y >= tabBandHeight && juce::Component::hitTest (x, y);
}

bool MIDI_Setup::keyPressed (const juce::KeyPress& key)
{
    // Any other key is left unhandled so it can go on to other components.
    if (key != juce::KeyPress::escapeKey)
        return false;
    notifyListeners (codeOk, 0);
    return true;
}

void MIDI_Setup::mouseDown (const juce::MouseEvent& e)
{
    // Clicks that land on a child, such as a button or a check box, are left to that child.
    if (e.eventComponent != this)
        return;
    const int x = e.x, y = e.y;
    if (! panel.contains (x, y))
    {
        notifyListeners (codeOk, 0);
        return;
    }
    // Only the strip from x 41 to 329, the width of the port fields, opens a port menu.
    if (! (x > 40 && x < 330))
        return;
    // Each band is the inside of a 24-pixel field: input from y 181 to 203, output from 231 to
    // 253, and the third port from 281 to 303.
    if (y > 180 && y < 204)
        choosePort (codeInputPort);
    else if (y > 280 && y < 304)
        choosePort (codeThirdPort);
    else if (y > 230 && y < 254)
        choosePort (codeOutputPort);
}

void MIDI_Setup::drawPortField (juce::Graphics& g, int y, const juce::String& name, bool open) const
{
    g.setColour (juce::Colour (0xff282626));
    g.fillRect (40, y, 290, 24);
    g.setColour (juce::Colour (0xfffbffff));
    g.drawRect (40, y, 290, 24, 1);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ("Arial", "Regular", 14.0f));
    // Text is kept to 262 pixels so that it stops short of the lamp at x 310.
    TextFit::drawLine (g, *this, name, juce::Rectangle<int> { 44, y, 262, 24 }, juce::Justification::centredLeft);

    const juce::Rectangle<float> lamp (310.0f, (float) y + 8.0f, 10.0f, 8.0f);
    // The lamp is filled bright red while the port is open and dark while it is closed.
    g.setColour (juce::Colour (open ? 0xffff0000 : 0xff432d24));
    g.fillRoundedRectangle (lamp, 2.0f);
    g.setColour (juce::Colour (open ? 0xff432d24 : 0xff000000));
    g.drawRoundedRectangle (lamp, 2.0f, 1.0f);
}

void MIDI_Setup::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x66000000));
    // The dimming leaves the tab band undrawn, matching hitTest.
    g.fillRect (getLocalBounds().withTrimmedTop (tabBandHeight));

    const auto p = panel.toFloat();
    g.setColour (juce::Colour (0xdd15222a));
    g.fillRoundedRectangle (p, 10.0f);
    g.setColour (juce::Colour (0xdd457089));
    g.drawRoundedRectangle (p, 10.0f, 3.0f);

    g.setColour (juce::Colour (0xfff3f3f3));
    g.setFont (juce::Font ("Arial", "Regular", 14.0f));
    g.drawSingleLineText ("MIDI In Port", 40, 174);
    g.drawSingleLineText ("MIDI Out Port", 40, 224);

    for (auto* box : { &clockBox, &thruInBox, &thruOutBox, &programChangeBox })
        if (box->isVisible())
            box->drawCaption (g);

    drawPortField (g, 180, portNameAt (codeInputPort, selectedInput), inputOpen);
    drawPortField (g, 230, portNameAt (codeOutputPort, selectedOutput), outputOpen);
}
