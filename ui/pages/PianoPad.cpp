/*
 * Creates the 127 keys with their pictures, hands each key's pointer to one mouse overlay, and
 * lays the keys out. setScale places the white keys edge to edge and the black keys at their
 * octave offsets, and records where each key's hit area starts. setKeyArea then shows only the
 * keys that start within the strip. setKeyArea reads the keyX values set by the last setScale, and
 * setScale sizes the pad from the area that setKeyArea stored.
 */
#include "ui/pages/PianoPad.h"

#include "ui/frame/StsResor.h"

PianoPad::PianoPad (NotePlayer& c, const StsResor& resor) : player (c)
{
    setOpaque (true);

    // White keys carry their width, black keys their x within the octave.
    constexpr int octaveBlack[12] { 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0 };
    // Black keys sit at x 15, 44, 90, 116 and 144 of each 175-pixel octave at scale 1.
    constexpr int octaveOffset[12] { 25, 15, 25, 44, 25, 25, 90, 25, 116, 25, 144, 25 };
    for (size_t i = 0; i < blackKey.size(); ++i)
    {
        blackKey[i] = octaveBlack[i % 12];
        keyOffset[i] = octaveOffset[i % 12];
    }

    overlay = std::make_unique<KeyOverlay>();
    addChildComponent (*overlay);


    for (int k = 0; k < numKeys; ++k)
    {
        const bool isBlack = blackKey[(size_t) k] != 0;
        auto key = std::make_unique<PianoKey> (player, k, isBlack);
        key->setImages (isBlack ? resor.blackKey : resor.whiteKey, isBlack ? resor.blackKeyDown : resor.whiteKeyDown);
        addAndMakeVisible (*key);
        overlay->keys.push_back (key.get());
        keys.push_back (std::move (key));
    }
    overlay->setVisible (true);
}

PianoPad::~PianoPad()
{
    // A pad that goes away while a key is held still ends that note.
    overlay->releaseAll();
    overlay->keys.clear();
}

void PianoPad::setKeyArea (int y, int width, int height)
{
    areaX = 180;
    areaY = (float) y;
    areaWidth = (float) (width - 30);
    areaHeight = (float) height;

    // Only whole white-key widths count: a 970-pixel area gives a limit of 38 × 25 = 950.
    const float limit = (float) ((int) (areaWidth / 25.0f) * 25);
    int lastShown = -1;
    for (int k = 0; k < numKeys; ++k)
    {
        const bool show = keys[(size_t) k]->keyX < limit;
        keys[(size_t) k]->setVisible (show);
        if (show)
            lastShown = k;
    }
    // The rightmost shown key is dropped when it is black, so the visible piano ends on a white
    // key.
    if (lastShown >= 0 && blackKey[(size_t) lastShown] != 0)
        keys[(size_t) lastShown]->setVisible (false);

    setBounds (180, y, width - 30, height);
}

void PianoPad::setScale (float factor)
{
    scale = factor;
    setBounds ((int) (areaX * factor), (int) (areaY * factor), (int) (areaWidth * factor), (int) (areaHeight * factor));

    const int whiteWidth = (int) (25.0f * factor), whiteHeight = (int) (152.0f * factor);
    float x = 0;
    for (int k = 0; k < numKeys; ++k)
    {
        auto& key = *keys[(size_t) k];
        if (key.black != 0)
            continue;
        key.scale = factor;
        key.keyX = x;
        key.keyWidth = (float) whiteWidth;
        key.keyHeight = (float) whiteHeight;
        key.hitStart = x;
        key.setBounds ((int) x, 0, whiteWidth, whiteHeight);
        x += (float) whiteWidth;
    }

    const int blackWidth = (int) (16.0f * factor), blackHeight = (int) (100.0f * factor);
    for (int k = 0; k < numKeys; ++k)
    {
        auto& key = *keys[(size_t) k];
        if (key.black == 0)
            continue;
        key.scale = factor;
        // At factor 1, key 13 (octave 1, offset 15) lands at 25 × 1 × 7 + 15 = 190.
        key.keyX = (float) (int) ((float) (whiteWidth * (k / 12) * 7) + (float) keyOffset[(size_t) k] * factor);
        key.keyWidth = (float) blackWidth;
        key.keyHeight = (float) blackHeight;
        key.hitStart = key.keyX;
        key.setBounds ((int) key.keyX, 0, blackWidth, blackHeight);
        // The white key after a black one starts its hit area 2 pixels past the black key's right
        // edge: 190 + 16 + 2 = 208 for key 14.
        if (k + 1 < numKeys)
            keys[(size_t) k + 1]->hitStart = key.keyX + key.keyWidth + 2.0f * factor;
        key.setAlwaysOnTop (true);
        key.toFront (false);
    }

    overlay->setBounds (0, 0, getWidth(), (int) (152.0f * factor));
    overlay->setAlwaysOnTop (false);
    // Clearing and then setting always-on-top, followed by toFront, puts the overlay in front of
    // the black keys that were made always-on-top above.
    overlay->setAlwaysOnTop (true);
    overlay->toFront (false);
    overlay->keyCount = numKeys;
}

void PianoPad::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff111111));
}
