#include "ui/pages/KeyOverlay.h"

#include "ui/pages/PianoKey.h"

KeyOverlay::KeyOverlay()
{
    setInterceptsMouseClicks (true, false);
}

int KeyOverlay::keyAt (int x, int y) const
{
    const int n = juce::jmin (keyCount, (int) keys.size());
    if (n <= 1)
        return n == 1 ? 0 : -1;

    const float fx = (float) x;
    if ((float) y < keys[1]->keyHeight)
    {
        // Upper part: each black key's zone runs from its left edge to just past its right edge.
        int found = 0;
        for (int k = 0; k < n; ++k)
            if (keys[(size_t) k]->hitStart <= fx)
                found = k;
        return found;
    }

    int found = -1;
    for (int k = 0; k < n; ++k)
        if (keys[(size_t) k]->black == 0 && keys[(size_t) k]->keyX <= fx)
            found = k;
    return found;
}

void KeyOverlay::releaseAll()
{
    offScreen.forget();
    for (auto* key : keys)
        key->releaseKey();
}

void KeyOverlay::mouseDown (const juce::MouseEvent& e)
{
    const int k = keyAt (e.x, e.y);
    if (k >= 0 && k < keyCount)
    {
        keys[(size_t) k]->pressKey (e.y);
        offScreen.watch();
    }
}

void KeyOverlay::mouseDrag (const juce::MouseEvent& e)
{
    const int k = keyAt (e.x, e.y);
    if (k < 0 || k >= keyCount || k == currentKey)
        return;

    // A glide ends the old key on one event and starts the new one on the next.
    if (currentKey < 0)
    {
        currentKey = k;
        keys[(size_t) k]->pressKey (e.y);
        offScreen.watch();
    }
    else
    {
        keys[(size_t) currentKey]->releaseKey();
        currentKey = -1;
    }
}

void KeyOverlay::mouseUp (const juce::MouseEvent&)
{
    releaseAll();
}
