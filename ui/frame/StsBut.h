#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/frame/StsListenerList.h"
#include "ui/frame/stsbutListener.h"

// The editor's push button: a dark rounded body with an outline and a centred caption, a lit state
// chosen by its owner and a pressed look while held. Every press is reported at once to the listeners.
class StsBut : public juce::Component
{
public:
    StsBut (const juce::String& text, int id, bool noPress, float fontH, int bodyH);

    // The form the controller's panels use: a spare value that the button ignores comes before the flag.
    StsBut (const juce::String& text, int id, int unused, bool noPress, float fontH, int bodyH)
        : StsBut (text, id, noPress, fontH, bodyH) { juce::ignoreUnused (unused); }

    void addListener (stsbutListener* listener)   { listeners.add (listener); }

    void setButtonBounds (int x, int y, int width, int height);
    void setPosition (int x, int y);
    void moveBy (int dx, int dy);
    void restoreHomePosition();

    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept              { return selected; }
    bool isPressed() const noexcept               { return pressed; }

    void setCaption (const juce::String& text)    { caption = text; }
    const juce::String& getCaption() const noexcept { return caption; }
    void setFontHeight (float h) noexcept         { fontHeight = h; }
    int getButtonId() const noexcept              { return buttonId; }

    // Draws this button's shadow into its owner's paint; dy is accepted for the callers' symmetry.
    void drawShadow (juce::Graphics& g, int dx, int dy, float grow, float cornerSize) const;

    // Calls every listener with this button, newest first. Stops when a listener deletes the button,
    // so a close button whose owner goes away never touches freed memory.
    void notifyListeners();

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    bool noPressLook = false;
    int homeX = 0, homeY = 0;
    int boundsX = 0, boundsY = 0, boundsWidth = 0, boundsHeight = 0;

    static constexpr juce::uint32 bodyColour = 0xff292929;
    static constexpr juce::uint32 outlineIdle = 0xff7e7e7e, captionIdle = 0xffc8c8c8;
    static constexpr juce::uint32 outlineLit = 0xff0063e8, outlineLitPressed = 0xff0096d7, captionLit = 0xff71adff;
    static constexpr juce::uint32 pressLine = 0xff363636;

private:
    StsListenerList<stsbutListener> listeners;
    const int buttonId;
    bool selected = false;
    const int bodyHeight;
    juce::String caption;
    float fontHeight;
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StsBut)
};
