/*
 * Shows and sets the fixed note velocity as a vertical bar with a number box. A drag that began on
 * the bar sets the value from the mouse height and passes it to the player. Only the bar area is
 * repainted after a change.
 */
#include "ui/pages/VelIndClass.h"
#include "ui/frame/TextFit.h"

#include "link/roles/NotePlayer.h"
#include "ui/frame/Artwork.h"

VelIndClass::VelIndClass (NotePlayer& c) : player (c)
{
}

void VelIndClass::setVelocity (int value)
{
    value = juce::jlimit (0, 127, value);
    // An unchanged value neither reaches the player nor repaints, so repeated drag events at the
    // same height leave the player alone.
    if (value == shownVelocity)
        return;
    shownVelocity = value;
    player.setFixedVelocity (value);
    const float s = scale;
    repaint (juce::Rectangle<float> (0, 16 * s, 60 * s, 102 * s).getSmallestIntegerContainer());
}

void VelIndClass::mouseDown (const juce::MouseEvent& e)
{
    // Only a press in the left 40 × scale pixels starts a drag; drags that begin elsewhere are
    // ignored.
    dragging = (float) e.x < 40.0f * scale;
}

void VelIndClass::mouseDrag (const juce::MouseEvent& e)
{
    // y 0 gives 127, and y 127 or more gives 0 after clamping.
    if (dragging)
        setVelocity (127 - e.y);
}

void VelIndClass::paint (juce::Graphics& g)
{
    const float s = scale;
    const int v = shownVelocity;

    // Decoded when first drawn: the bar sits in the keyboard strip, hidden until KEYS shows it.
    if (! imageLoaded)
    {
        boxImage = Artwork::get (Artwork::Id::velocityBox);
        imageLoaded = true;
    }
    if (boxImage.isValid())
    {
        g.setColour (juce::Colours::black);
        g.drawImage (boxImage, (int) (26 * s), (int) (16 * s), (int) (27 * s), (int) (13 * s), 0, 0, 27, 13);
    }
    g.setColour (juce::Colour (0x66374c53));
    g.fillRoundedRectangle (0, 16 * s, 15 * s, 103 * s, 3 * s);
    g.setColour (juce::Colour (0xff101010));
    // The dark top part covers what lies above the value: at v 64 it is 63 × 103 / 127 ≈ 51 pixels
    // tall at scale 1.
    g.fillRoundedRectangle (0, 16 * s, 15 * s, (float) (127 - juce::jmax (v, 0)) * 103 * s / 127.0f, 3 * s);
    g.setColour (juce::Colour (0xff4d5051));
    g.drawRoundedRectangle (0, 16 * s, 15 * s, 103 * s, 3 * s, 1.6f * s);

    g.setFont (juce::Font ("Arial", 11 * s, juce::Font::plain));
    g.setColour (juce::Colour (0xff76bdd2));
    // Values below 5 read KBD instead of a number.
    TextFit::drawLine (g, *this, v < 5 ? juce::String ("KBD") : juce::String (v),
                       juce::Rectangle<float> (26 * s, 16 * s, 25 * s, 13 * s), juce::Justification::centred);

    g.setFont (juce::Font ("Arial", 10 * s, juce::Font::plain));
    g.setColour (juce::Colours::white);
    TextFit::drawLine (g, *this, "Note Velocity", juce::Rectangle<float> (0, 0, 80 * s, 13 * s), juce::Justification::centredLeft);
}
