#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A mouse event at (x, y) of a component, for calling its mouse handlers directly.
inline juce::MouseEvent mouseAt (juce::Component& c, int x, int y,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> p ((float) x, (float) y);
    return juce::MouseEvent (source, p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, false);
}

inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> p,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    return mouseAt (c, p.x, p.y, mods);
}
