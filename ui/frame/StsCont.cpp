/*
 * Implements a parameter control with several looks. setup picks the look, loads its artwork and
 * seeds per-look geometry. Mouse and wheel handlers turn a gesture into a clamped candidate in
 * pendingValue and report it to the listeners as a page event. The shown value moves only through
 * setValue, which also recomputes the knob frame or slider thumb offset. paint lays down the
 * captured background snapshot, then calls the painter for the current style, which reads value,
 * valueText, label and the colours. Handlers that report while still touching members afterwards
 * hold a SafePointer, because a listener may delete the control.
 */
#include "ui/frame/StsCont.h"

#include "ui/frame/Artwork.h"
#include "ui/frame/EditorHost.h"
#include "ui/frame/EditorSkin.h"
#include "ui/frame/PageEvent.h"
#include "ui/frame/TextFit.h"

#include <cmath>

namespace
{
    using Artwork::Id;

    juce::Font arial (float height) { return juce::Font ("Arial", height, juce::Font::plain); }

    // Sets the font and colour, then draws s as one fitted line centred in the given box.
    void centredText (juce::Graphics& g, const juce::Component& owner, const juce::String& s, int x, int y, int w, int h,
                      float fontHeight, juce::Colour c)
    {
        g.setFont (arial (fontHeight));
        g.setColour (c);
        TextFit::drawLine (g, owner, s, juce::Rectangle<int> { x, y, w, h }, juce::Justification::centred);
    }

    using Artwork::drawClamped;
}

StsCont::StsCont (EditorHost* hostToUse) : host (hostToUse)
{
}

// Drops the image handles held by this control before its members go.
StsCont::~StsCont()
{
    for (auto& img : images)
        img = {};
    backgroundSnapshot = {};
}

void StsCont::setup (int index, const juce::String& labelText, int px, int py, int w, int h, int minValue, int maxValue, int newStyle)
{
    parameterIndex = index;
    label = labelText;
    x = px;
    y = py;
    width = w;
    height = h;
    setBounds (x, y, width, height);
    minimum = minValue;
    maximum = maxValue;
    // Starts one below the range, so no clamped candidate can equal it before the first setValue
    // and the first gesture is always reported.
    value = minimum - 1;
    hasLabel = label.isNotEmpty();

    // Base colours, overridden below for the selector box and the two-state switch.
    labelColour = juce::Colour (0xddffffff);
    valueColour = juce::Colour (0xffffffff);
    if (newStyle == StsContStyle::selectorBox)
        valueColour = juce::Colour (0xfffcfcfc);
    else if (newStyle == StsContStyle::twoStateSwitch)
    {
        labelColour = juce::Colour (0xff555555);
        valueColour = juce::Colour (0xff6e6e6e);
    }

    style = newStyle;
    // Clears artwork left by an earlier setup; a drawbar's owner must therefore store its picture
    // in images[0] after calling setup.
    for (auto& img : images)
        img = {};

    // Range in floating point so the per-pixel steps below keep their fraction.
    const float range = (float) (maximum - minimum);
    switch (style)
    {
        case StsContStyle::selectorBox:
            images[0] = Artwork::get (Id::selectorBox);
            images[1] = Artwork::get (Id::selectorButton);
            images[2] = Artwork::get (Id::selectorOverlay);
            break;
        case StsContStyle::ledRight:
        case StsContStyle::ledBelow:
            images[0] = Artwork::get (Id::ledOff);
            images[1] = Artwork::get (Id::ledOn);
            break;
        case StsContStyle::knob:
            knobFrame = 0;
            valueStep = range;
            break;
        case StsContStyle::slider:
            // Slider travel is 137 pixels; offset 138 puts the thumb at the minimum's position
            // until setValue moves it.
            thumbSize = 13;
            // In floating point: in integers the step is 0 for every range under 137.
            valueStep = range / 137.0f;
            thumbOffset = 138;
            break;
        case StsContStyle::drawbar:
            thumbSize = 41;
            // Drawbar travel is 109 pixels; for a 0..127 range each pixel is worth about 1.17
            // value steps.
            valueStep = range / 109.0f;
            break;
        case StsContStyle::numberBox:
            images[0] = Artwork::get (Id::numberBox);
            break;
        case StsContStyle::twoStateSwitch:
            images[0] = Artwork::get (Id::switchUp);
            images[1] = Artwork::get (Id::switchDown);
            break;
        default:
            break;
    }
    repaint();
}

int StsCont::knobFrameFor (int v, int minValue, int maxValue)
{
    const double r = (double) maxValue - (double) minValue;
    if (r <= 0.0)
        return 0;   // an empty range has no travel to show
    const double d = (double) v - (double) minValue;
    // This is d / r * 300 / 5.3. For 0..127: v 0 gives 0; v 64 gives 151.18 / 5.3 = 28.52, frame
    // 29; v 127 gives 56.6, above 53, so frame 54.
    const double c = (300.0 - (r - d) * (300.0 / r)) / 5.3;
    if (c > 53.0)
        return 54;
    // Values below the minimum give a negative c, which is held at frame 0.
    return (int) std::nearbyint (std::max (c, 0.0));   // halves to even
}

void StsCont::updateValueGeometry()
{
    if (style == StsContStyle::knob)
        knobFrame = knobFrameFor (value, minimum, maximum);
    else if (style == StsContStyle::slider)
    {
        // (maximum - v) / step + 1, from 1 at the maximum to 138 at the minimum; an empty range sits
        // at the bottom. Computed from the range so that the minimum lands exactly on 138.
        const int range = maximum - minimum;
        // For 0..127: value 127 gives 1, value 0 gives 127 * 137 / 127 + 1 = 138, value 64 gives
        // 63 * 137 / 127 + 1 = 68.96, truncated to 68.
        thumbOffset = range > 0 ? (int) ((double) (maximum - value) * 137.0 / (double) range + 1.0) : 138;
    }
}

void StsCont::setValue (int newValue, const juce::String& displayText)
{
    // clamp uses max(minimum, maximum) as the upper bound, so when maximum is below minimum every
    // value becomes minimum.
    value = clamp (newValue);
    updateValueGeometry();
    valueText = displayText;
    repaint();
}

void StsCont::setValueAndNotify (int candidate)
{
    // The candidate is kept even when nothing is reported, so getPendingValue shows the last
    // gesture's result.
    pendingValue = clamp (candidate);
    if (pendingValue != value)
        notifyListeners (dragged, pendingValue);
}

void StsCont::toggle()
{
    // A text toggle swaps between the range ends; every other style swaps between 0 and 1 whatever
    // its range.
    if (style == StsContStyle::textToggle)
        pendingValue = value == minimum ? maximum : minimum;
    else
        pendingValue = value == 0 ? 1 : 0;
    notifyListeners (toggled, pendingValue);
}

void StsCont::notifyListeners (int kind, int eventValue)
{
    // The event packs kind, parameter index, objectType, channel and value through
    // PageEvent::make.
    const auto event = PageEvent::make (kind, parameterIndex, objectType, channel, eventValue);
    // self is captured by reference so the check lambda can see whether a listener has deleted
    // this control during the calls.
    juce::Component::SafePointer<StsCont> self (this);
    listeners.callNewestFirst ([this, event] (StsContListener* l) { l->stsContChanged (this, event); },
                               [&self] { return self != nullptr; });
}

// Copies the part of the owner's background under this control's bounds, so paint can restore it
// without the parent; a zero-sized control keeps its previous snapshot state.
void StsCont::captureBackground (const juce::Image& ownerBackground)
{
    const int w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return;
    hasSnapshot = true;
    setOpaque (true);
    backgroundSnapshot = juce::Image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (backgroundSnapshot);
    if (ownerBackground.isValid())
        g.drawImage (ownerBackground, 0, 0, w, h, getX(), getY(), w, h);
}

void StsCont::mouseEnter (const juce::MouseEvent&)
{
    // Hover is reported only when the owner turned hoverReports on, always with value 0.
    if (hoverReports)
        notifyListeners (entered, 0);
}

void StsCont::mouseExit (const juce::MouseEvent&)
{
    if (hoverReports)
        notifyListeners (left, 0);
}

void StsCont::pressToggle()
{
    // A listener may rebuild its page and delete this control while it is told.
    juce::Component::SafePointer<StsCont> self (this);
    toggle();
    if (self == nullptr)
        return;
    // Set after the toggle so mouseUp can clear it and repaint the released look.
    pressed = true;
    repaint();
}

void StsCont::mouseDown (const juce::MouseEvent& e)
{
    // Remembered as the origin for drag deltas in mouseDrag.
    downX = e.x;
    downY = e.y;
    switch (style)
    {
        case StsContStyle::selectorBox:
            // Only the lower part arms the selector; the release must then land below y 13 to
            // report.
            if (e.y > 10)
                pressed = true;
            break;
        case StsContStyle::ledRight:
            if (e.x < 25)
                pressToggle();
            break;
        case StsContStyle::knob:
            // A knob drag is relative to the value at press time.
            dragStartValue = value;
            dragging = true;
            break;
        case StsContStyle::slider:
        case StsContStyle::drawbar:
            dragStartValue = value;
            dragging = true;
            repaint();
            break;
        case StsContStyle::textToggle:
            pressToggle();
            break;
        case StsContStyle::ledBelow:
        {
            // The LED's hit area is the 20 pixels centred in the width; with width 60, c is 20 and
            // x 21..39 hit.
            const int c = (width - 20) / 2;
            if (c < e.x && e.x < c + 20)
                pressToggle();
            break;
        }
        case StsContStyle::twoStateSwitch:
            // The switch only shows its down image here; the value steps on release.
            pressed = true;
            repaint();
            break;
        default:
            break;
    }
}

void StsCont::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    const int dx = e.x - downX, dy = e.y - downY;
    switch (style)
    {
        case StsContStyle::knob:
            // Ranges whose maximum is under 15 need 15 pixels per step; right and up both raise
            // the value, and each division truncates on its own, so 45 pixels right with max 10
            // adds 3.
            if (maximum < 15)
                setValueAndNotify (dragStartValue + dx / 15 - dy / 15);
            else
                setValueAndNotify (dragStartValue + dx - dy);
            break;
        case StsContStyle::slider:
            // Absolute: pixel 6 maps to the maximum and lower pixels subtract valueStep each; for
            // 0..127 without a label, y 74 gives 127 - (int) 63.04 = 64. With a label 14 is added
            // to the value, not the pixel.
            setValueAndNotify (maximum - (int) ((float) (e.y - 6) * valueStep) + (hasLabel ? 14 : 0));
            break;
        case StsContStyle::drawbar:
            // Pixel 20 maps to the maximum; each pixel below takes off valueStep.
            setValueAndNotify (maximum - (int) ((float) (e.y - 20) * valueStep));
            break;
        default:
            break;
    }
}

void StsCont::mouseUp (const juce::MouseEvent& e)
{
    if (pressed)
    {
        switch (style)
        {
            case StsContStyle::selectorBox:
                if (e.y > 13)
                {
                    pressed = false;
                    dragging = false;
                    // Reports the current value, not a new one; the owner decides what a selector
                    // click does.
                    notifyListeners (selectorClicked, value);
                    return;
                }
                break;
            case StsContStyle::ledRight:
            case StsContStyle::textToggle:
            case StsContStyle::ledBelow:
                pressed = false;
                repaint();
                break;
            case StsContStyle::twoStateSwitch:
            {
                pressed = false;
                // Cycles upwards and wraps; with range 0..1, value 1 steps to 0.
                pendingValue = value + 1 > maximum ? minimum : value + 1;
                dragging = false;
                juce::Component::SafePointer<StsCont> self (this);
                notifyListeners (stepped, pendingValue);
                // Repaints only if no listener deleted this control during the report.
                if (self != nullptr)
                    repaint();
                return;
            }
            default:
                break;
        }
    }
    // Every path that did not return ends the drag and the press.
    dragging = false;
    pressed = false;
}

void StsCont::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f)
        return;
    // One step per wheel event whatever its size; scrolling up raises the value.
    pendingValue = clamp (wheel.deltaY > 0.0f ? value + 1 : value - 1);
    if (pendingValue != value)
        notifyListeners (stepped, pendingValue);
}

void StsCont::paint (juce::Graphics& g)
{
    // The snapshot is skipped when nothing in the control needs painting.
    if (hasSnapshot && backgroundSnapshot.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (backgroundSnapshot, 0, 0);

    switch (style)
    {
        case StsContStyle::selectorBox:     paintSelectorBox (g); break;
        case StsContStyle::knob:            paintKnob (g); break;
        case StsContStyle::slider:          paintSlider (g); break;
        case StsContStyle::textToggle:      paintTextToggle (g); break;
        case StsContStyle::drawbar:         paintDrawbar (g); break;
        case StsContStyle::ledRight:        paintLed (g, false); break;
        case StsContStyle::ledBelow:        paintLed (g, true); break;
        case StsContStyle::numberBox:       paintNumberBox (g); break;
        case StsContStyle::twoStateSwitch:  paintSwitch (g); break;
        default: break;
    }
}

void StsCont::paintSelectorBox (juce::Graphics& g)
{
    const int w = width;
    g.setColour (juce::Colours::black);
    // Three layers: the box, the button at the right edge and the overlay across the full width;
    // label in the top 12 pixels, value text in 16..32.
    drawClamped (g, images[0], 0, 16, 200, 16, 0, 0, 200, 18);
    drawClamped (g, images[1], w - 14, 16, 14, 16, 0, 0, 14, 18);
    drawClamped (g, images[2], 0, 16, w, 18, 0, 0, 100, 18);
    centredText (g, *this, label, 0, 0, w, 12, 12.0f, labelColour);
    centredText (g, *this, valueText, 0, 16, w, 16, 12.0f, valueColour);
}

void StsCont::paintKnob (juce::Graphics& g)
{
    const int w = width;
    // Places the 46-pixel knob centred; a label pushes it 16 pixels lower.
    const int kx = w / 2 - 23;
    const int ky = hasLabel ? 30 : 14;

    // With a host the knob images come from its skin; knobLit picks the lit strip.
    const StsResor* resor = host != nullptr ? &host->getSkin().resor : nullptr;
    const auto base = resor != nullptr ? resor->knobBase : Artwork::get (Id::knobBase);
    const auto frames = resor != nullptr ? (knobLit ? resor->knobFramesLit : resor->knobFrames)
                                         : Artwork::get (knobLit ? Id::knobStripLit : Id::knobStrip);
    g.setColour (juce::Colours::black);
    drawClamped (g, base, kx + 10, ky, 47, 47, 0, 0, 47, 47);
    // knobFrame times the pitch picks the frame within the strip.
    drawClamped (g, frames, kx, ky - 14, 46, 46, Artwork::knobFramePitch * knobFrame, 0, 46, 46);

    if (hasLabel)
    {
        centredText (g, *this, label, 0, 0, w, 14, 12.0f, labelColour);
        centredText (g, *this, valueText, 0, 64, w, 14, 11.0f, valueColour);
    }
    else
        centredText (g, *this, valueText, 0, 46, w, 14, 11.0f, valueColour);
}

void StsCont::paintSlider (juce::Graphics& g)
{
    const int w = width;
    // A label shifts every part of the slider 14 pixels down.
    const float t = hasLabel ? 14.0f : 0.0f;

    g.setColour (juce::Colour (0xffbbbbbb));
    // Long marks at top, middle and bottom of the travel, short ones between.
    for (float my : { 8.0f, 74.0f, 140.0f })
        g.fillRect (36.0f, t + my, 10.0f, 2.0f);
    for (float my : { 24.0f, 40.0f, 56.0f, 90.0f, 106.0f, 122.0f })
        g.fillRect (36.0f, t + my, 6.5f, 1.0f);

    const juce::Rectangle<float> track (14.0f, 4.0f + t, 8.0f, 140.0f);
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (track, 7.0f);
    g.setColour (juce::Colour (0xff434242));
    g.drawRoundedRectangle (track, 7.0f, 1.0f);

    g.setColour (juce::Colour (0xaa070707));
    // The thumb shadow moves one pixel right while dragging.
    g.fillRoundedRectangle (dragging ? 2.0f : 1.0f, (float) thumbOffset + t + 1.0f, 38.0f, 15.0f, 5.0f);
    const auto plate = host != nullptr ? host->getSkin().resor.valuePlate : Artwork::get (Id::sliderThumb);
    g.setColour (juce::Colours::black);
    if (plate.isValid())
        g.drawImageAt (plate, 0, thumbOffset + (int) t);

    if (hasLabel)
        centredText (g, *this, label, 0, 0, w, 12, 12.0f, labelColour);
    centredText (g, *this, valueText, 0, hasLabel ? 170 : 158, w, 12, 11.0f, valueColour);
}

void StsCont::paintTextToggle (juce::Graphics& g)
{
    const int w = width;
    // The button body takes the bottom 20 pixels, leaving room for the label above.
    const int by = height - 20;
    if (label.isNotEmpty())
        centredText (g, *this, label, 0, 0, w, 14, 12.0f, juce::Colour (0xffffffff));

    const juce::Rectangle<float> body (2.0f, (float) by, (float) (w - 4), 19.0f);
    g.setColour (juce::Colour (0xff292929));
    g.fillRoundedRectangle (body, 2.0f);

    auto colour = juce::Colour (0xff7e7e7e);
    // Any positive value lights the toggle; altLitColour 1 chooses pink, otherwise blue.
    if (value > 0)
        colour = altLitColour == 1 ? juce::Colour (0xffff80c0) : juce::Colour (0xff0063e8);
    if (caption.isNotEmpty())
    {
        g.setFont (juce::Font ("Arial", "Bold", 14.0f));
        g.setColour (colour);
        TextFit::drawLine (g, *this, caption, body, juce::Justification::centred);
    }
    g.setColour (colour);
    g.drawRoundedRectangle (body, 2.0f, 2.0f);
}

void StsCont::paintDrawbar (juce::Graphics& g)
{
    const int w = getWidth();
    const int dx = (w - 32) / 2;
    // The picture's travel is laid out for 0..127; other ranges are mapped onto it.
    const int range = maximum - minimum;
    // For 0..127, value 127 gives b = -(127 * 0.72 + 3) = -94.44 and value 0 gives -3, so the
    // picture rises as the value grows; a 0..1 range at 1 also reaches -94.44.
    const float v = range > 0 ? (float) (value - minimum) * 127.0f / (float) range : 0.0f;
    const float b = -(v * 0.72f + 3.0f);

    g.setColour (juce::Colour (0x44000000));
    g.fillRect ((float) dx + 5.0f, b + 101.0f, 32.0f, 54.0f);
    g.fillRect ((float) dx + 26.0f, b, 8.0f, 100.0f);
    g.setColour (juce::Colours::black);
    if (images[0].isValid())
        g.drawImageAt (images[0], dx, (int) b);
    centredText (g, *this, valueText, 0, 150, w, 12, 11.0f, valueColour);
    g.setColour (juce::Colour (0x44000000));
    // Three bands of falling alpha shade the top 10 pixels over the drawbar.
    g.fillRect (dx, 0, 32, 7);
    g.setColour (juce::Colour (0x33000000));
    g.fillRect (dx, 7, 32, 2);
    g.setColour (juce::Colour (0x22000000));
    g.fillRect (dx, 9, 32, 1);
}

void StsCont::paintLed (juce::Graphics& g, bool labelBelow)
{
    const int w = width, h = height;
    // Any non-zero value shows the lit image, drawn at alpha 230 instead of 102.
    const auto& img = value != 0 ? images[1] : images[0];
    g.setColour (juce::Colours::black.withAlpha (value != 0 ? 230.0f / 255.0f : 102.0f / 255.0f));
    if (labelBelow)
        drawClamped (g, img, (w - 19) / 2, 0, juce::jmin (w, 19), 12, 0, 0, 19, 12);
    else
        drawClamped (g, img, (w - 19) / 2, (h - 12) / 2, 19, 12, 0, 0, 19, 12);

    if (label.isEmpty())
        return;
    g.setFont (arial (12.0f));
    g.setColour (labelColour);
    if (labelBelow)
        TextFit::drawLine (g, *this, label, juce::Rectangle<int> { 0, 10, w, 16 }, juce::Justification::centred);
    else
        TextFit::drawLine (g, *this, label, juce::Rectangle<int> { 36, 0, w - 36, h }, juce::Justification::centredLeft);
}

void StsCont::paintNumberBox (juce::Graphics& g)
{
    const int w = width, h = height;
    g.setColour (juce::Colours::black);
    // The 54-pixel box is centred in the bottom 13 pixels; the value text is fitted into the same
    // box.
    if (images[0].isValid())
        g.drawImageAt (images[0], (w - 54) / 2, h - 13);
    centredText (g, *this, label, 0, 0, w, 12, 12.0f, labelColour);
    g.setFont (juce::Font ("Arial", "Regular", 9.0f));
    g.setColour (valueColour);
    TextFit::drawLine (g, *this, valueText, juce::Rectangle<int> { (w - 54) / 2, h - 13, 54, 13 }, juce::Justification::centred);
}

void StsCont::paintSwitch (juce::Graphics& g)
{
    // The caption is indexed by value; a value with no caption shows empty text.
    const auto text = juce::isPositiveAndBelow (value, valueCaptions.size()) ? valueCaptions[value] : juce::String();
    if (pressed)
    {
        // The pressed switch draws its down image and caption in labelColour, the released one in
        // valueColour.
        g.setColour (labelColour);
        drawClamped (g, images[1], 0, 0, 34, 11, 0, 0, 34, 11);
        g.setFont (arial (10.0f));
        TextFit::drawLine (g, *this, text, juce::Rectangle<int> { 0, 0, 34, 11 }, juce::Justification::centred);
    }
    else
    {
        g.setColour (valueColour);
        drawClamped (g, images[0], 0, 0, 34, 11, 0, 0, 34, 11);
        g.setFont (arial (9.0f));
        TextFit::drawLine (g, *this, text, juce::Rectangle<int> { 0, 1, 34, 10 }, juce::Justification::centred);
    }
}
