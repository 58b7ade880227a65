/*
 * Builds 16 fixed rows of zone controls once. loadZones then fills the first zoneCount rows from a
 * multi and hides the rest. Each row has a program, a low key, a high key and a status control,
 * plus a mini keyboard and a curtain. changeListenerCallback ties the low, high and keyboard
 * controls together, so a change to one updates the others and is sent on. Status controls are
 * never shown by this code; their values only decide which rows get a curtain.
 */
#include "ui/pages/ZonesArray.h"
#include "ui/frame/TextFit.h"

#include "model/ObjMultiClass.h"
#include "ui/frame/ZetCont.h"
#include "ui/pages/ZoneKeyClass.h"
#include "ui/pages/courtain.h"

ZonesArray::ZonesArray (ObjectChoice* o) : objects (o)
{
    buildRows();
}

ZonesArray::~ZonesArray() = default;

void ZonesArray::buildRows()
{
    for (int i = 0; i < numRows; ++i)
    {
        const auto r = (size_t) i;
        // All six components of every row are created before any is configured; addChildComponent
        // leaves them hidden until loadZones or refreshRows shows the used rows.
        curtains[r] = std::make_unique<courtain>();
        lowControls[r] = std::make_unique<ZetCont> (objects);
        highControls[r] = std::make_unique<ZetCont> (objects);
        programControls[r] = std::make_unique<ZetCont> (objects);
        statusControls[r] = std::make_unique<ZetCont> (objects);
        keyboards[r] = std::make_unique<ZoneKeyClass>();
        for (juce::Component* c : { (juce::Component*) curtains[r].get(), (juce::Component*) lowControls[r].get(),
                                    (juce::Component*) highControls[r].get(), (juce::Component*) programControls[r].get(),
                                    (juce::Component*) statusControls[r].get(), (juce::Component*) keyboards[r].get() })
            addChildComponent (c);
    }

    // One template per zone control. It holds the label, parameter code, value range, display
    // code, style, x position, offset from the row's y, size and last address byte. Status sits at
    // x -100, left of the component's area.
    struct Setup { const char* label; int parameter, minimum, maximum, displayCode, style, x, dy, w, h, lastAddress; };
    const Setup program { "Program Assign", codeProgram, 0, 8191, 2100, 54, 25, -1, 140, 22, addressProgram };
    const Setup lowKey  { "Key Zone Low", codeLow, 0, 127, 777, 50, 168, 0, 36, 18, addressLow };
    const Setup highKey { "Key Zone High", codeHigh, 0, 127, 777, 50, 552, 0, 36, 18, addressHigh };
    const Setup status  { "Status", codeStatus, 1, 2, 327, 0, -100, -1, 80, 18, 0 };

    for (int i = 0; i < numRows; ++i)
    {
        const auto r = (size_t) i;
        // Rows are 28 px apart: row 3 sits at y 94.
        const int y = 28 * i + 10;
        // Status controls get no listener, so only the other five kinds of component reach
        // changeListenerCallback.
        curtains[r]->addChangeListener (this);
        lowControls[r]->addChangeListener (this);
        highControls[r]->addChangeListener (this);
        programControls[r]->addChangeListener (this);
        keyboards[r]->addChangeListener (this);

        const auto configure = [&] (ZetCont& z, const Setup& s)
        {
            z.setParameter (s.parameter, s.label, s.minimum, s.maximum, s.displayCode);
            z.setup (s.x, y + s.dy, s.w, s.h, s.style);
            z.midiChannel = 0;
            z.address1 = 5;
            // The row index is the second address byte, so the same parameter in two rows differs
            // only in this byte.
            z.address2 = (uint8_t) i;
            z.address3 = 0;
            z.address4 = 0;
            z.address5 = (uint8_t) s.lastAddress;
            // The rows act on the change message alone; nothing would read queued events.
            z.queuesEvents = false;
        };
        configure (*programControls[r], program);
        programControls[r]->applyLook (1);
        configure (*lowControls[r], lowKey);
        configure (*highControls[r], highKey);
        configure (*statusControls[r], status);

        keyboards[r]->scale = 1.0f;
        // Each keyboard stands at x 206, one pixel below its row, at its unscaled size.
        keyboards[r]->setBounds (206, y + 1, ZoneKeyClass::keyboardWidth, ZoneKeyClass::keyboardHeight);
    }
}

void ZonesArray::refreshRows()
{
    for (int i = 0; i < numRows; ++i)
    {
        const auto r = (size_t) i;
        for (juce::Component* c : { (juce::Component*) programControls[r].get(), (juce::Component*) lowControls[r].get(),
                                    (juce::Component*) highControls[r].get(), (juce::Component*) keyboards[r].get() })
        {
            c->setVisible (false);
            // Rows at or past zoneCount end hidden; status controls and curtains are not touched
            // here.
            c->setVisible (i < zoneCount);
        }
    }
    repaint();
}

void ZonesArray::loadZones (const ObjMultiClass& multi)
{
    multi.indexZones();
    zoneCount = multi.getZoneCount();

    for (int i = 0; i < numRows; ++i)
    {
        const auto r = (size_t) i;
        const bool used = i < zoneCount;
        if (used)
        {
            statusControls[r]->setValue (multi.getMultiParameter (zoneSection, i, codeStatus));
            // The program's offset is known only for zones stored from a whole multi image.
            const bool hasProgram = multi.getZonePositions (i).tailPos > 0;
            // Only the low 16 bits of the program value are kept; a zone whose tail position is 0
            // shows program 0.
            programControls[r]->setValue (hasProgram ? multi.getMultiParameter (zoneSection, i, codeProgram) & 0xFFFF : 0);

            // Zone bytes are outside data: a key past 127, or a low key above the high key, would
            // give the keyboard a range it cannot draw. Clamp to notes and put them in order.
            const int a = juce::jlimit (0, 127, multi.getMultiParameter (zoneSection, i, codeLow));
            const int b = juce::jlimit (0, 127, multi.getMultiParameter (zoneSection, i, codeHigh));
            // Example: stored low 90 and high 40 show as 40..90; a stored 200 shows as 127.
            lowControls[r]->setValue (juce::jmin (a, b));
            highControls[r]->setValue (juce::jmax (a, b));
            showKeyRange (i);
        }
        // Unused rows keep their last values but are hidden.
        programControls[r]->setVisible (used);
        lowControls[r]->setVisible (used);
        highControls[r]->setVisible (used);
        keyboards[r]->setVisible (used);
    }

    for (int i = 0; i < numRows; ++i)
    {
        auto& curtain = *curtains[(size_t) i];
        // Unused rows and rows with status 2 have their curtain parked at (-10, -10), 5 px square,
        // outside the component. Every other used row is covered across its controls.
        if (i >= zoneCount || statusControls[(size_t) i]->getValue() == 2)
            curtain.setBounds (-10, -10, 5, 5);
        else
        {
            // The curtain spans x 25..589 and starts at y 8 + 28 * i, two pixels above the row's
            // controls.
            curtain.setBounds (25, 8 + 28 * i, 564, 26);
            curtain.setVisible (true);
            // The flag is cleared and then set, so it changes on every load. In JUCE, setting it
            // on a component whose flag was clear brings that component to the front, above the
            // row's controls.
            curtain.setAlwaysOnTop (false);
            curtain.setAlwaysOnTop (true);
        }
    }
    repaint();
}

void ZonesArray::showKeyRange (int row)
{
    const auto r = (size_t) row;
    // The keyboard takes the row's current low and high control values, not the multi's stored
    // bytes.
    keyboards[r]->setRange (lowControls[r]->getValue(), highControls[r]->getValue());
}

void ZonesArray::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    for (int i = 0; i < numRows; ++i)
    {
        const auto r = (size_t) i;
        auto& lowKey = *lowControls[r];
        auto& highKey = *highControls[r];
        if (source == &lowKey)
        {
            // The high key follows a low key dragged past it, and the keyboard hears of it too, so
            // screen and keyboard keep the same range.
            if (lowKey.getValue() >= highKey.getValue())
                highKey.setValueAndSend (lowKey.getValue());
            showKeyRange (i);
            return;
        }
        if (source == &highKey)
        {
            // This mirrors the low case: a high key moved to or below the low key pulls the low
            // key with it. Equal values also resend: with low at 60 and high moved to 60, low 60
            // is sent again.
            if (highKey.getValue() <= lowKey.getValue())
                lowKey.setValueAndSend (highKey.getValue());
            showKeyRange (i);
            return;
        }
        if (source == keyboards[r].get())
        {
            auto& keys = *keyboards[r];
            // Both keys are sent whether or not they changed: the keyboard always ends on what is shown.
            lowKey.setValue (keys.low);
            lowKey.postParameterEvent();
            lowKey.sendValue();
            highKey.setValue (keys.high);
            highKey.postParameterEvent();
            highKey.sendValue();
            return;
        }
        // Curtain clicks end the search and change nothing.
        if (source == curtains[r].get())
            return;
    }
}

void ZonesArray::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff161616));
    g.setFont (juce::Font ("Arial", "Regular", 11.0f));
    g.setColour (juce::Colour (0xffdddddd));
    // Zone numbers start at 1 and are right-aligned in an 18 px column, on the same 28 px pitch as
    // the rows.
    for (int i = 0; i < juce::jmin (zoneCount, numRows); ++i)
        TextFit::drawLine (g, *this, juce::String (i + 1) + ".", juce::Rectangle<int> { 0, 8 + 28 * i, 18, 28 }, juce::Justification::centredRight);
}
