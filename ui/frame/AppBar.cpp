/*
 * Builds a fixed row of seven tab buttons from tabLayouts, plus a menu button, and turns their
 * presses and the bar's drags into one public command value followed by a change message, so
 * listeners read command after each message. Tab clicks arrive through stsbutClicked, the menu
 * through changeListenerCallback, which copies the button's own command, and a drag reports
 * cmdDrag with lastDrag set.
 */
#include "ui/frame/AppBar.h"

// Array order is index order for getTab and the header's role indexes, not left-to-right order:
// MIDI is index 2 but sits at x 477.
const AppBar::TabLayout AppBar::tabLayouts[7] = {
    { "PROGRAM",  cmdProgram,   42, 12, 96, 33 },
    { "MULTI",    cmdMulti,    143, 12, 96, 33 },
    { "MIDI",     cmdMidi,     477, 12, 60, 33 },
    { "KEYS",     cmdKeys,     542, 12, 60, 33 },
    { "MIXER",    cmdMixer,    252, 12, 90, 33 },
    { "CONTROLS", cmdControls, 347, 12, 90, 33 },
    { "ABOUT",    cmdAbout,    607, 12, 60, 33 },
};

AppBar::AppBar()
{
    menuButton = std::make_unique<AppSetBarBut>();
    menuButton->setSize (36, 36);
    addAndMakeVisible (*menuButton);
    menuButton->setBounds (0, 14, 36, 36);
    menuButton->addChangeListener (this);

    // Tabs are added hidden, then shown and given this bar as listener in the next loop.
    for (const auto& entry : tabLayouts)
    {
        auto tab = std::make_unique<StsBut> (entry.caption, entry.id, true, 12.0f, 20);
        addChildComponent (*tab);
        tabs.push_back (std::move (tab));
    }

    for (auto& tab : tabs)
    {
        tab->setFontHeight (12.0f);
        tab->setVisible (true);
        tab->addListener (this);
    }

    // tabs and tabLayouts are paired by index, so both hold seven entries.
    for (size_t i = 0; i < tabs.size(); ++i)
    {
        const auto& s = tabLayouts[i];
        tabs[i]->setButtonBounds (s.x, s.y, s.w, s.h);
    }

    setSize (1024, 64);
}

AppBar::~AppBar()
{
    // The bar stops listening before the button is destroyed.
    menuButton->removeChangeListener (this);
    tabs.clear();
    menuButton.reset();
}

StsBut* AppBar::getTab (int index) const
{
    // An index out of range gives null.
    return index >= 0 && index < (int) tabs.size() ? tabs[(size_t) index].get() : nullptr;
}

void AppBar::mouseDown (const juce::MouseEvent& e)
{
    // A press only records where it happened; nothing is sent until a drag.
    lastDown = e.getPosition();
}

void AppBar::mouseDrag (const juce::MouseEvent& e)
{
    lastDrag = e.getPosition();
    // Every drag event sends its own message, and lastDown with lastDrag gives the offset.
    command = cmdDrag;
    sendChangeMessage();
}

void AppBar::paint (juce::Graphics& g)
{
    // The band behind the tabs is the main component's; the bar adds only the tabs' shadows.
    for (auto& tab : tabs)
        tab->drawShadow (g, 0, 0, 2.0f, 3.0f);
}

void AppBar::stsbutClicked (StsBut* source, int buttonId)
{
    // A click from a button that is not one of these tabs is ignored.
    for (auto& tab : tabs)
    {
        if (tab.get() == source)
        {
            command = buttonId;
            sendChangeMessage();
            return;
        }
    }
}

void AppBar::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == menuButton.get())
    {
        command = menuButton->command;
        sendChangeMessage();
    }
}
