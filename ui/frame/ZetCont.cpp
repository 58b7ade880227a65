/*
 * Implements a value selector in two styles: a value box changed by click, drag or wheel, and a
 * program box that reports a click. Every value change clamps, repaints, queues a parameter event
 * and sends an addressed edit through ObjectChoice when address1 is non-zero. Owners drain
 * pendingEvents with takeEvents after each change message. setParameter must come before setup,
 * since setup reads maximum for the drag divisor and the look.
 */
#include "ui/frame/ZetCont.h"
#include "ui/frame/TextFit.h"

#include "link/roles/ObjectChoice.h"
#include "ui/frame/Artwork.h"
#include "ui/frame/PageEvent.h"

#include <utility>

ZetCont::ZetCont (ObjectChoice* o) : objects (o)
{
}

ZetCont::~ZetCont()
{
    stopTimer();
}

void ZetCont::setParameter (int parameter, const juce::String& labelText, int minValue, int maxValue, int code)
{
    // The parameter number is kept in 8 bits, matching the event's parameter field; higher bits
    // are dropped.
    objectParameter = (uint8_t) parameter;
    label = labelText;
    minimum = minValue;
    maximum = maxValue;
    displayCode = code;
    // Starting at the minimum posts no event and sends nothing.
    value = minimum;
}

void ZetCont::setup (int px, int py, int w, int h, int newStyle)
{
    style = newStyle;
    x = (float) px;
    y = (float) py;
    width = (float) w;
    height = (float) h;
    applyLook (0);
    // A small range moves one step per 15 pixels of drag; otherwise dragDivisor keeps its earlier
    // value.
    if (maximum < 15)
        dragDivisor = 15.0f;

    using Artwork::Id;
    if (style == ZetContStyle::valueBox)
    {
        images[0] = Artwork::get (Id::selectorBox);
        images[1] = Artwork::get (Id::selectorButton);
        images[2] = Artwork::get (Id::selectorOverlay);
    }
    else if (style == ZetContStyle::programBox)
        images[0] = Artwork::get (Id::selectorBox);
    setBounds (px, py, w, h);
}

void ZetCont::applyLook (int mode)
{
    if (mode == 1)
    {
        // Mode 1 switches to the program-box artwork in bold white and skips the per-style colour
        // below.
        images[0] = Artwork::get (Artwork::Id::programBox);
        valueColour = juce::Colour (0xffffffff);
        valueFontStyle = juce::Font::bold;
        return;
    }
    if (style == ZetContStyle::programBox)
        valueColour = juce::Colour (0xfffcfcfc);
    else if (style == ZetContStyle::valueBox)
        valueColour = juce::Colour (maximum - minimum < 4 ? 0xffeeeeee : 0xffdadada);
}

//======================================================================================================
void ZetCont::setValue (int newValue)
{
    newValue = clamp (newValue);
    if (newValue == value)
        return;
    value = newValue;
    repaint();
}

void ZetCont::setValueAndSend (int candidate)
{
    candidate = clamp (candidate);
    if (candidate == value)
        return;
    setValue (candidate);
    postParameterEvent();
    sendValue();
}

void ZetCont::increment()
{
    // At the maximum a step wraps to the minimum, so for range 0..2, value 2 becomes 0. The
    // equality test sends a one-value range into the first branch, where clamping gives no change
    // and nothing is posted.
    if (value < maximum || value == minimum)
    {
        const int candidate = clamp (value + 1);
        if (candidate != value)
        {
            setValue (candidate);
            postParameterEvent();
            sendValue();
        }
    }
    else
        setValueAndSend (minimum);
    repaint();
}

void ZetCont::sendValue()
{
    if (address1 == 0 || objects == nullptr)
        return;
    objects->sendAddressedEdit (0, address1, midiChannel, address2, address3, address4, address5, value);
}

void ZetCont::queue (int64_t e)
{
    if (queuesEvents)
    {
        // When the queue is full the oldest event is dropped, so at most maxPendingEvents remain.
        if (pendingEvents.size() >= maxPendingEvents)
            pendingEvents.erase (pendingEvents.begin());
        pendingEvents.push_back (e);
    }
    // The change message goes out even when queuing is off, so owners still hear of every change.
    sendChangeMessage();
}

void ZetCont::postParameterEvent()
{
    // For example, editTag 2 and channel 3 give 35 in bits 16-31. The value's low 16 bits fill
    // bits 0-15, the parameter bits 32-39, and the kind starts at bit 48.
    const auto tagAndChannel = (uint64_t) (uint16_t) (editTag * 16 + midiChannel);
    queue ((int64_t) (((uint64_t) PageEvent::KIND_VALUE_PARAMETER << 48) | ((uint64_t) objectParameter << 32)
                      | (tagAndChannel << 16) | (uint64_t) (uint16_t) value));
}

void ZetCont::postEvent (int kind, int argument, int channel)
{
    queue ((int64_t) (((uint64_t) (uint16_t) kind << 48) | ((uint64_t) (uint16_t) argument << 32)
                      | ((uint64_t) (uint16_t) channel << 16)));
}

std::vector<int64_t> ZetCont::takeEvents()
{
    return std::exchange (pendingEvents, {});
}

juce::String ZetCont::getValueText() const
{
    // Without an ObjectChoice the value is shown as its plain number.
    return objects != nullptr ? objects->getObjectValueText (displayCode, value) : juce::String (value);
}

//======================================================================================================
void ZetCont::mouseDown (const juce::MouseEvent& e)
{
    if (locked)
    {
        // The owner hears of the press and finds no new event.
        sendChangeMessage();
        return;
    }
    downX = e.x;
    downY = e.y;
    if (style == ZetContStyle::valueBox)
    {
        // Small ranges step with wrap on each click instead of starting a drag.
        if (maximum - minimum < 4)
            increment();
        else
        {
            dragStartValue = value;
            dragging = true;
            repaint();
        }
    }
    else if (style == ZetContStyle::programBox)
    {
        pressed = true;
        // Only presses below the top 10 pixels repaint, though the press is recorded either way.
        if (e.y > 10)
            repaint();
    }
}

void ZetCont::mouseDrag (const juce::MouseEvent& e)
{
    if (locked || ! dragging)
        return;
    // Screen y grows downward, so dragging up or right raises the value. For example, with divisor
    // 15, a drag 30 up and 15 right adds 3 to the start value; partial steps truncate toward zero.
    const int up = (int) ((float) (e.y - downY) / dragDivisor);
    const int right = (int) ((float) (e.x - downX) / dragDivisor);
    setValueAndSend (dragStartValue + right - up);
}

void ZetCont::mouseUp (const juce::MouseEvent&)
{
    if (locked)
        return;
    // The program box reports its click on release, as a value event carrying the parameter and
    // channel.
    if (pressed && style == ZetContStyle::programBox)
        postEvent (PageEvent::KIND_VALUE_VALUE, objectParameter, midiChannel);
    dragging = false;
    pressed = false;
}

void ZetCont::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f)
        return;
    // Each wheel event moves exactly one step whatever its size, and unlike increment it stops at
    // the ends instead of wrapping.
    const int candidate = clamp (value + (wheel.deltaY > 0.0f ? 1 : -1));
    if (candidate == value)
        return;
    setValue (candidate);
    postParameterEvent();
    sendValue();
}

void ZetCont::paint (juce::Graphics& g)
{
    const int w = (int) width;
    int textTop = 1, textWidth = w;
    if (style == ZetContStyle::valueBox)
    {
        // The value stays left of the box's arrow.
        textWidth = w - 14;
        // The box background is drawn at a fixed 200 pixels wide, the arrow button on the right 14
        // pixels, and the overlay stretched to the full width.
        Artwork::drawClamped (g, images[0], 0, 0, 200, 16, 0, 0, 200, 18);
        Artwork::drawClamped (g, images[1], w - 14, 0, 14, 16, 0, 0, 14, 18);
        Artwork::drawClamped (g, images[2], 0, 0, w, 18, 0, 0, 100, 18);
    }
    else if (style == ZetContStyle::programBox)
    {
        Artwork::drawClamped (g, images[0], 0, 0, 180, 24, 0, 0, 180, 24);
        textTop = 5;
    }
    else
        return;

    g.setFont (juce::Font ("Arial", valueFontHeight, valueFontStyle));
    g.setColour (valueColour);
    TextFit::drawLine (g, *this, getValueText(), juce::Rectangle<int> { 0, textTop, textWidth, 14 }, juce::Justification::centred);
}
