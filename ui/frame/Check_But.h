#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The check box of the MIDI set-up overlay. A press toggles it at once and sends a change message;
// the owner reads the state. The owner draws the caption next to the box (`drawCaption`), so the box
// itself stays small.
class Check_But : public juce::Component,
                  public juce::ChangeBroadcaster
{
public:
    Check_But();

    // Caption, y, caption width and height; the two spare arguments are accepted for the callers' form.
    void setup (const juce::String& caption, int y, int captionWidth, float captionFontHeight, int = 0, int = 0);

    // Both set the state quietly: no change message.
    void setTicked (bool state);
    void setChecked (bool state)                 { setTicked (state); }
    bool isTicked() const noexcept               { return ticked; }
    bool isPressed() const noexcept              { return pressed; }

    void drawCaption (juce::Graphics& ownerGraphics) const;

    const juce::String& getCaption() const noexcept { return caption; }
    juce::Colour getCaptionColour() const noexcept  { return captionColour; }
    float getCaptionFontHeight() const noexcept     { return captionFontHeight; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    bool ticked = false;
    bool pressed = false;
    juce::String caption;
    juce::Colour captionColour { 0xff000000 };
    float captionFontHeight = 14.0f;
    int captionWidth = 0;
    juce::Image tickedImage, clearImage, pressedImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Check_But)
};
