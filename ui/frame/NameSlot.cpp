/*
 * Draws a name plate from artwork, in one of two kinds. The large kind shows a number line and a
 * name split over two lines, sunken while pressed. The small kind shows only the category text. A
 * release queues a strip-clicked page event and sends a change message. The owner drains the queue
 * with takePendingEvents.
 */
#include "ui/frame/NameSlot.h"
#include "ui/frame/TextFit.h"

#include "ui/frame/Artwork.h"
#include "ui/frame/PageEvent.h"

namespace
{
    constexpr int programListKind = 11;
}

NameSlot::NameSlot (int kind, int id) : plateKind (kind), plateId (id)
{
    // Placeholder text, shown until setName or setLines replaces it.
    categoryText = "Piano";
    numberText = "BS1:0001";
    splitName ("Standard Grand");
    setOpaque (true);
    smallPicture = Artwork::get (Artwork::Id::plateSmall);
    largePicture = Artwork::get (Artwork::Id::plateLarge);
}

NameSlot::~NameSlot()
{
    smallPicture = largePicture = {};
}

void NameSlot::setName (const juce::String& text)
{
    // Only the small plate draws this text.
    categoryText = text;
    repaint();
}

void NameSlot::setLines (const juce::String& number, const juce::String& name)
{
    numberText = number;
    splitName (name);
    repaint();
}

// Splits the name at a space so that it fits two lines.
void NameSlot::splitName (const juce::String& name)
{
    const int n = name.length();
    nameLine1 = name;
    nameLine2 = {};
    // A name of nine characters or fewer, or one with no space, stays on the first line.
    if (n <= 9)
        return;

    const int a = name.indexOfChar (' ');
    if (a < 0)
        return;

    // A short first word (four characters or fewer) stays with the next word on the first line.
    int split = a;
    if (a <= 4)
    {
        const int c = name.indexOfChar (a + 1, ' ');
        if (c >= 0)
            split = c;
    }
    // The second line runs to the name's end; the keyboard pads names to 20 characters with blanks,
    // which are trimmed so that a full 20-character name keeps its last character.
    nameLine1 = name.substring (0, split);
    nameLine2 = name.substring (split + 1, n).trimCharactersAtEnd (" ");
}

std::vector<int64_t> NameSlot::takePendingEvents()
{
    // The swap leaves the queue empty, so each event is handed out once.
    std::vector<int64_t> taken;
    taken.swap (pendingEvents);
    return taken;
}

void NameSlot::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void NameSlot::mouseUp (const juce::MouseEvent&)
{
    // Reported wherever the pointer is released.
    pressed = false;
    repaint();
    // The event carries the program-list kind and this plate's id, and one event is queued per
    // release.
    pendingEvents.push_back (PageEvent::make (PageEvent::KIND_STRIP_CLICKED, 0, programListKind, plateId, 0));
    sendChangeMessage();
}

void NameSlot::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    // Any kind other than largePlate draws as the small plate.
    if (plateKind == largePlate)
    {
        if (largePicture.isValid())
            g.drawImage (largePicture, 0, 0, 58, 44, 0, 0, largePicture.getWidth(), largePicture.getHeight());
        if (pressed)
        {
            // A one-pixel sunken edge.
            g.setColour (juce::Colours::black);
            g.fillRect (0, 0, getWidth(), 1);
            g.fillRect (0, 0, 1, getHeight());
            g.setColour (juce::Colour (0xff777777));
            g.fillRect (0, getHeight() - 1, getWidth(), 1);
            g.fillRect (getWidth() - 1, 0, 1, getHeight());
        }
        g.setFont (juce::Font ("Arial", 10.0f, juce::Font::plain));
        g.setColour (numberColour);
        TextFit::drawLine (g, *this, numberText, juce::Rectangle<int> { 6, 1, getWidth() - 8, 14 }, juce::Justification::centredLeft);
        g.setFont (juce::Font ("Arial", 11.0f, juce::Font::plain));
        g.setColour (nameColour);
        TextFit::drawLine (g, *this, nameLine1, juce::Rectangle<int> { 6, 16, getWidth() - 8, 13 }, juce::Justification::centredLeft);
        TextFit::drawLine (g, *this, nameLine2, juce::Rectangle<int> { 6, 27, getWidth() - 8, 13 }, juce::Justification::centredLeft);
    }
    else
    {
        // The small picture is stretched to 58 x 18.
        if (smallPicture.isValid())
            g.drawImage (smallPicture, 0, 0, 58, 18, 0, 0, smallPicture.getWidth(), smallPicture.getHeight());
        g.setFont (juce::Font ("Arial", 10.0f, juce::Font::plain));
        g.setColour (categoryColour);
        TextFit::drawLine (g, *this, categoryText, juce::Rectangle<int> { 1, 1, getWidth() - 2, 16 }, juce::Justification::centred);
    }
}
