#include "plugin/OmbrelAudioProcessorEditor.h"

#include "plugin/OmbrelAudioProcessor.h"
#include "ui/frame/MainComp.h"

OmbrelAudioProcessorEditor::OmbrelAudioProcessorEditor (OmbrelAudioProcessor& p, EditorPages pagesToUse, Build build)
    : juce::AudioProcessorEditor (p), owner (p), pages (std::move (pagesToUse))
{
    tooltips = std::make_unique<juce::TooltipWindow>();

    corner = std::make_unique<juce::ResizableCornerComponent> (this, &limits);
    addAndMakeVisible (*corner);

    limits.setSizeLimits (minWidth, minHeight, maxWidth, maxHeight);

    setSize (owner.editorWidth, owner.editorHeight);
    addMouseListener (&pointerWatch, true);

    if (build == Build::now)
        buildMainComp();
}

void OmbrelAudioProcessorEditor::buildMainComp()
{
    if (mainComp != nullptr)
        return;
    mainComp = std::make_unique<MainComp> (owner, std::move (pages));
    // Behind the resize corner.
    addAndMakeVisible (*mainComp, 0);
    mainComp->setBounds (0, 0, 10, 10);
    resized();
}

MainComp* OmbrelAudioProcessorEditor::getMainComp()
{
    buildMainComp();
    return mainComp.get();
}

void OmbrelAudioProcessorEditor::parentHierarchyChanged()
{
    // On screen now (a window of its own or the host's): the picture is needed.
    if (mainComp == nullptr && getPeer() != nullptr)
        buildMainComp();
}

void OmbrelAudioProcessorEditor::PointerWatch::mouseDown (const juce::MouseEvent&)
{
    processor.setEditorPointerDown (true);
}

void OmbrelAudioProcessorEditor::PointerWatch::mouseUp (const juce::MouseEvent&)
{
    processor.setEditorPointerDown (false);
}

OmbrelAudioProcessorEditor::~OmbrelAudioProcessorEditor()
{
    removeMouseListener (&pointerWatch);
    // A pointer still held over a closing editor lets go with it.
    owner.setEditorPointerDown (false);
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
