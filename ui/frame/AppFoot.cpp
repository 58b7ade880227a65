#include "ui/frame/AppFoot.h"
#include "ui/frame/TextFit.h"

const juce::Rectangle<int> AppFoot::textBox { 10, 3, 500, 14 };

AppFoot::AppFoot()
{
}

void AppFoot::setStatusText (const juce::String& text)
{
    statusText = text;
    // The whole status box, top to bottom, so a new text always replaces the old one on screen.
    repaint (textBox.getX(), 0, textBox.getWidth(), juce::jmax (getHeight(), textBox.getBottom()));
}

void AppFoot::paint (juce::Graphics& g)
{
    if (statusText.isEmpty())
        return;
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ("Arial", (float) (textHeight + 1), juce::Font::plain));
    TextFit::drawLine (g, *this, statusText, textBox, juce::Justification::centredLeft);
}

void AppFoot::setPlayer (std::unique_ptr<juce::Component> p)
{
    player = std::move (p);
    if (player == nullptr)
        return;
    addAndMakeVisible (*player);
    player->setWantsKeyboardFocus (true);
    player->setBounds (400, 0, 200, 20);
}
