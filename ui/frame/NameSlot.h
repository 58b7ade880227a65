#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

// The mixer's text plate. The large plate (58 x 44) shows a channel's program as a number line and a
// name broken into two lines; the small plate (58 x 18) shows one short text (the program's category).
// A click is queued as a page event and announced with a change message; the plate keeps no selection.
class NameSlot : public juce::Component, public juce::ChangeBroadcaster
{
public:
    enum PlateKind { largePlate = 0, smallPlate = 1 };

    NameSlot (int plateKind, int plateId);
    ~NameSlot() override;

    // The small plate's text.
    void setName (const juce::String& text) override;
    // The large plate's number line and name.
    void setLines (const juce::String& number, const juce::String& name);
    // Breaks a name into the two lines of the large plate; does not repaint.
    void splitName (const juce::String& name);

    // Clicks not yet taken; the listener takes them all.
    std::vector<int64_t> takePendingEvents();
    const std::vector<int64_t>& getPendingEvents() const noexcept { return pendingEvents; }

    bool isPressed() const noexcept { return pressed; }
    int getPlateKind() const noexcept { return plateKind; }
    int getPlateId() const noexcept { return plateId; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

    juce::String categoryText, numberText, nameLine1, nameLine2;
    juce::Colour numberColour { 0xffffffff }, nameColour { 0xffd3ecf0 }, categoryColour { 0xffd3ecf0 };

private:
    const int plateKind, plateId;
    bool pressed = false;
    std::vector<int64_t> pendingEvents;
    juce::Image smallPicture, largePicture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NameSlot)
};
