#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>


// The footer: the link status on the left (the test-note player sits in the middle).
class AppFoot : public juce::Component,
                public juce::ChangeBroadcaster
{
public:
    AppFoot();

    void setStatusText (const juce::String& text);

    // Takes the test-note player and places it in the middle of the footer.
    void setPlayer (std::unique_ptr<juce::Component> player);
    juce::Component* getPlayer() const noexcept { return player.get(); }
    const juce::String& getStatusText() const noexcept { return statusText; }

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void mouseMove (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}

    static constexpr int textX = 10, textY = 5, textHeight = 10;
    static const juce::Rectangle<int> textBox;

private:
    juce::String statusText;
    std::unique_ptr<juce::Component> player;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppFoot)
};
