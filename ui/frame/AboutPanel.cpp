#include "ui/frame/AboutPanel.h"

#include "ui/frame/Artwork.h"

const juce::StringArray AboutPanel::creditLines {
    "TZ5 Ombrel: the editor, librarian and MIDI link of the TZ5 stage keyboard.",
    "Copyright Zentrova. All rights reserved.",
    "Built with the JUCE framework."
};

AboutPanel::AboutPanel (int closeMs)
{
    // The fill is translucent: the editor shows through, darkened, so the panel is not opaque.
    setOpaque (false);
    artwork = Artwork::get (Artwork::Id::aboutArt);

    versionLabel.setText ("Version: 1.1.0 - 0 3 7", juce::dontSendNotification);
    versionLabel.setFont (juce::Font ("Arial", "Regular", 15.0f));
    versionLabel.setJustificationType (juce::Justification::centredLeft);
    versionLabel.setEditable (false);
    versionLabel.setColour (juce::Label::textColourId, juce::Colour (0xfffffbfb));
    versionLabel.setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xff000000));
    versionLabel.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0x00000000));
    versionLabel.setBounds (50, 32, 150, 24);
    versionLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (versionLabel);

    setWantsKeyboardFocus (true);

    if (closeMs > 0)
    {
        timerRunning = true;
        startTimer (juce::jmax (1, closeMs));
    }
}

AboutPanel::~AboutPanel()
{
    stopTimer();
}

void AboutPanel::stopCloseTimer()
{
    timerRunning = false;
    stopTimer();
}

void AboutPanel::mouseDown (const juce::MouseEvent&)
{
    sendChangeMessage();
}

void AboutPanel::timerCallback()
{
    // On screen it waits for its first picture, which starts the time again.
    if (getPeer() != nullptr && ! shownOnScreen)
        return;
    timerRunning = false;
    stopTimer();
    sendChangeMessage();
}

void AboutPanel::paint (juce::Graphics& g)
{
    // On screen the close time runs from the first picture, however long the editor took to draw
    // it: a busy machine still shows the splash for the whole time.
    if (timerRunning && ! shownOnScreen && getPeer() != nullptr)
    {
        shownOnScreen = true;
        startTimer (getTimerInterval());
    }
    const int W = getWidth();
    const int x = (W - artWidth) / 2;
    {
        // The artwork is opaque and drawn 1:1 over its rectangle: darkening what lies under it first
        // would only be covered again. Only on whole pixels: a scaled picture's edges are blended.
        const juce::Graphics::ScopedSaveState state (g);
        if (artwork.isValid() && artwork.getWidth() == artWidth && artwork.getHeight() == artHeight
            && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f)
            g.excludeClipRegion ({ x, artY, artWidth, artHeight });
        g.fillAll (juce::Colour (0xdd000000));
    }

    g.setColour (juce::Colours::black);
    if (artwork.isValid())
        g.drawImage (artwork, x, artY, artWidth, artHeight, 0, 0, artwork.getWidth(), artwork.getHeight());

    g.setColour (juce::Colour (0xffdddddd));
    g.setFont (juce::Font ("Arial", "Regular", 13.0f));
    const int baselines[3] { 596, 612, 628 };
    for (int i = 0; i < 3; ++i)
        g.drawSingleLineText (creditLines[i], x + 10, baselines[i]);
}
