/*
 * Push button that keeps its own copy of its bounds beside the component's, so owners can place
 * it, move it by steps, send it back to homeX and homeY, and draw its shadow in their own paint
 * from the same numbers. A press reaches the listeners at once on mouse down, and mouse up only
 * clears the pressed look. The lit state comes only from setSelected.
 */
#include "ui/frame/StsBut.h"
#include "ui/frame/TextFit.h"

StsBut::StsBut (const juce::String& text, int id, bool noPress, float fontH, int bodyH)
    : noPressLook (noPress), buttonId (id), bodyHeight (bodyH), caption (text), fontHeight (fontH)
{
}

void StsBut::setButtonBounds (int x, int y, int width, int height)
{
    boundsX = x;
    boundsY = y;
    boundsWidth = width;
    boundsHeight = height;
    // The stored bounds and the component's bounds agree only while the button is placed through
    // these methods.
    setBounds (x, y, width, height);
}

void StsBut::setPosition (int x, int y)
{
    boundsX = x;
    boundsY = y;
    // Keeps the stored size, which is zero by zero before setButtonBounds.
    setBounds (x, y, boundsWidth, boundsHeight);
}

void StsBut::moveBy (int dx, int dy)
{
    boundsX += dx;
    // Moves from the stored position, not from getBounds.
    boundsY += dy;
    setBounds (boundsX, boundsY, boundsWidth, boundsHeight);
}

void StsBut::restoreHomePosition()
{
    boundsX = homeX;
    boundsY = homeY;
    setBounds (homeX, homeY, boundsWidth, boundsHeight);
}

void StsBut::setSelected (bool shouldBeSelected)
{
    // An unchanged state skips the repaint.
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    repaint();
}

void StsBut::paint (juce::Graphics& g)
{
    // Owners that place the button with the plain component bounds, never through the button's own
    // placement, get it drawn at its component size.
    const bool placed = boundsWidth != 0 || boundsHeight != 0;
    const int w = placed ? boundsWidth : getWidth(), h = placed ? boundsHeight : getHeight();
    // Centres the body vertically: a height of 30 with a body of 20 gives top 5; the body is inset
    // 2 pixels at each side.
    const int top = (h - bodyHeight) / 2;
    const juce::Rectangle<float> body (2.0f, (float) top, (float) (w - 4), (float) bodyHeight);

    g.setColour (juce::Colour (bodyColour));
    g.fillRoundedRectangle (body, 2.0f);

    // The pressed outline shows only on a lit button; an idle button keeps its idle outline while
    // pressed.
    const auto outline = ! selected ? outlineIdle : (pressed ? outlineLitPressed : outlineLit);
    const auto text = selected ? captionLit : captionIdle;

    g.setColour (juce::Colour (outline));
    g.drawRoundedRectangle (body, 2.0f, 2.0f);

    if (pressed)
    {
        g.setColour (juce::Colour (pressLine));
        g.drawRoundedRectangle (body, 1.0f, 1.0f);
    }

    if (caption.isNotEmpty())
    {
        g.setFont (juce::Font ("Arial", fontHeight, juce::Font::plain));
        g.setColour (juce::Colour (text));
        TextFit::drawLine (g, *this, caption, juce::Rectangle<int> { 2, top, w - 4, bodyHeight }, juce::Justification::centred);
    }
}

void StsBut::drawShadow (juce::Graphics& g, int dx, int, float grow, float cornerSize) const
{
    if (! isVisible())
        return;
    g.setColour (juce::Colour (0x6c000000));
    // Drawn in the owner's coordinates from the stored bounds, 2 pixels right and down plus dx,
    // with grow adding to its width and height.
    g.fillRoundedRectangle ((float) boundsX + (float) dx + 2.0f,
                            (float) (boundsY + (boundsHeight - bodyHeight) / 2) + 2.0f,
                            (float) boundsWidth + grow - 2.0f,
                            (float) (bodyHeight + 2) + grow - 1.0f,
                            cornerSize);
}

void StsBut::notifyListeners()
{
    juce::Component::SafePointer<StsBut> self (this);
    // The check reads null once a listener has deleted this button, before this is used again.
    listeners.callNewestFirst ([this] (stsbutListener* l) { l->stsbutClicked (this, buttonId); },
                               [&self] { return self != nullptr; });
}

void StsBut::mouseDown (const juce::MouseEvent&)
{
    // With noPressLook the pressed look is skipped, but the listeners still hear the press.
    if (! noPressLook)
        pressed = true;
    repaint();
    notifyListeners();
}

void StsBut::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    repaint();
}
