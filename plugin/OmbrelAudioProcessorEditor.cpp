#include "plugin/OmbrelAudioProcessorEditor.h"

#include "plugin/OmbrelAudioProcessor.h"
#include "ui/frame/MainComp.h"

OmbrelAudioProcessorEditor::OmbrelAudioProcessorEditor (OmbrelAudioProcessor& p, EditorPages pages)
    : juce::AudioProcessorEditor (p), owner (p)
{
    tooltips = std::make_unique<juce::TooltipWindow>();

    mainComp = std::make_unique<MainComp> (p, std::move (pages));
    addAndMakeVisible (*mainComp);
    mainComp->setBounds (0, 0, 10, 10);

    corner = std::make_unique<juce::ResizableCornerComponent> (this, &limits);
    addAndMakeVisible (*corner);

    limits.setSizeLimits (minWidth, minHeight, maxWidth, maxHeight);

    setSize (owner.editorWidth, owner.editorHeight);
}

OmbrelAudioProcessorEditor::~OmbrelAudioProcessorEditor()
{
    removeChildComponent (corner.get());
    corner.reset();
    removeChildComponent (mainComp.get());
    mainComp.reset();
    tooltips.reset();
}

void OmbrelAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void OmbrelAudioProcessorEditor::resized()
{
    if (mainComp != nullptr)
        mainComp->setBounds (mainComp->getX(), mainComp->getY(), getWidth(), getHeight());
    if (corner != nullptr)
        corner->setBounds (getWidth() - 16, getHeight() - 16, 16, 16);
    owner.editorWidth = getWidth();
    owner.editorHeight = getHeight();
}
