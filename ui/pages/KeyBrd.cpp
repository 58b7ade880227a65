/*
 * Builds the keyboard strip: velocity bar, piano pad, octave map and two wheels, laid out at a
 * base geometry and then scaled. placeKeyboard records the base strip rectangle. setScale rebuilds
 * every child's bounds from that record and from fixed base numbers, so repeated scaling does not
 * compound. The top 20-pixel band works as a vertical drag grip that keeps x fixed. Artwork for
 * the bar and the wheel wells is fetched on the first paint.
 */
#include "ui/pages/KeyBrd.h"

#include "link/roles/NotePlayer.h"
#include "ui/frame/Artwork.h"

KeyBrd::KeyBrd (NotePlayer& c, const StsResor& resor) : player (c)
{
    setOpaque (true);

    velocityBar = std::make_unique<VelIndClass> (player);
    velocityBar->setSize (70, 118);
    velocityBar->setVelocity (player.getFixedVelocity());
    addAndMakeVisible (*velocityBar);

    keyPad = std::make_unique<PianoPad> (player, resor);
    keyPad->setKeyArea (848, 1000, 151);
    keyPad->setScale (1.0f);
    addAndMakeVisible (*keyPad);

    octaveMap = std::make_unique<OctaveKeyClass>();
    octaveMap->scale = 0.7f;
    // The controller keeps the octave across editors; the map starts where the piano plays.
    octaveMap->setLowNote (player.getKeyboardOctave() * 12);
    octaveMap->setBounds (427, 7, 188, 11);
    addAndMakeVisible (*octaveMap);

    // The pitch wheel starts at its centre, 64, and the modulation wheel at 0.
    pitchWheel = std::make_unique<WheelCnt> (64, true);
    pitchWheel->setBaseBounds (86, 45, 31, 112);
    addAndMakeVisible (*pitchWheel);

    modWheel = std::make_unique<WheelCnt> (0, false);
    modWheel->setBaseBounds (136, 45, 31, 112);
    addAndMakeVisible (*modWheel);
}

KeyBrd::~KeyBrd()
{
    // Ends any note still held on the piano, so destroying the strip cannot leave a note sounding.
    keyPad->getOverlay().releaseAll();
}

void KeyBrd::placeKeyboard (int, int y, int width, int height)
{
    // The x argument is ignored: the strip always sits at 16.
    stripX = 16;
    stripY = (float) y;
    stripWidth = (float) width;
    stripHeight = (float) height;
    // Centres the octave map: a width of 944 with a 188-wide map gives x = (944 - 188) * 0.5 =
    // 378.
    octaveMap->setBounds ((int) ((float) (width - octaveMap->getWidth()) * 0.5f), octaveMap->getY(),
                          octaveMap->getWidth(), octaveMap->getHeight());
    // The key area changes only for widths above 280, and its height is capped at 156: a height of
    // 170 gives 150.
    if (width - 180 > 100)
        keyPad->setKeyArea (20, width - 180, juce::jmin (156, height - 20));   // inside the strip
    setBounds (16, y, width, height);
}

void KeyBrd::setScale (float factor)
{
    scale = factor;
    setBounds ((int) (stripX * factor), (int) (stripY * factor), (int) (stripWidth * factor), (int) (stripHeight * factor));

    const float mapScale = 0.7f * factor;
    octaveMap->scale = mapScale;
    // At factor 1 the map scale is 0.7, giving (427, 7, 188, 11), the same bounds the constructor
    // used.
    octaveMap->setBounds ((int) (610 * mapScale), (int) (11 * mapScale), (int) (269 * mapScale), (int) (16 * mapScale));

    pitchWheel->setScale (factor);
    modWheel->setScale (factor);
    keyPad->setScale (factor);

    velocityBar->setBounds ((int) (VelIndClass::baseX * factor), (int) (VelIndClass::baseY * factor),
                            (int) (VelIndClass::baseWidth * factor), (int) (VelIndClass::baseHeight * factor));
    velocityBar->scale = factor;
}

void KeyBrd::mouseMove (const juce::MouseEvent& e)
{
    const float s = scale;
    const bool inSquare = (float) e.x > 10 * s && (float) e.x < 19 * s && (float) e.y > 7 * s && (float) e.y < 16 * s;
    // The band 20*s pixels high at the top shows a resize cursor as a grip, except over the small
    // square at 10..19, 7..16 (scaled).
    if ((float) e.y >= 20 * s || inSquare)
        setMouseCursor (juce::MouseCursor::NormalCursor);
    else
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

void KeyBrd::mouseDown (const juce::MouseEvent& e)
{
    // Brings the strip above its siblings so it stays visible while it is moved.
    setAlwaysOnTop (true);
    toFront (false);
    dragX = getX();
    pressY = e.y;
    // Only a press in the top 20 pixels starts a drag; presses lower down are left to the
    // children.
    dragging = e.y < 20;
}

void KeyBrd::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    // e.y is relative to the strip, which moves with each drag, so e.y - pressY is the movement
    // since the last position.
    int top = getY() + e.y - pressY;
    // Dragged near the editor's bottom edge, the strip drops out of sight below it.
    const int editorHeight = getParentComponent() != nullptr ? getParentComponent()->getHeight() : 730;
    // Example with no parent and scale 1: a top of 690 is past 730 - 50 = 680, so it jumps to 730,
    // fully below the editor.
    if ((float) top > (float) (editorHeight - 50) * scale)
        top = (int) ((float) editorHeight * scale);
    // stripTopLimit is applied last, so even the drop-out position can never place the strip above
    // y 64.
    top = juce::jmax (top, stripTopLimit);
    stripY = (float) top;
    setBounds (dragX, top, getWidth(), getHeight());
}

void KeyBrd::paint (juce::Graphics& g)
{
    const float s = scale;
    // The strip is hidden until KEYS shows it: its artwork is decoded when it is first drawn.
    if (! imagesLoaded)
    {
        barImage = Artwork::get (Artwork::Id::keysBar);
        wellImage = Artwork::get (Artwork::Id::wheelWell);
        imagesLoaded = true;
    }
    g.fillAll (juce::Colour (0xff111111));
    g.setColour (juce::Colours::black);
    if (barImage.isValid())
        g.drawImage (barImage, 0, 0, (int) (stripWidth * s), (int) (20 * s), 0, 0, 1024, 24);
    if (wellImage.isValid())
    {
        // The same well image sits behind each wheel: at x 85 for pitch and 135 for modulation,
        // scaled from 81x206 to 43x116.
        g.drawImage (wellImage, (int) (85 * s), (int) (43 * s), (int) (43 * s), (int) (116 * s), 0, 0, 81, 206);
        g.drawImage (wellImage, (int) (135 * s), (int) (43 * s), (int) (43 * s), (int) (116 * s), 0, 0, 81, 206);
    }
}
