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
    {
        // The pages are drawn for the default size: an editor smaller than that shows the whole
        // picture scaled down (centred), never a part of it; a larger one gives the pages more room.
        const int W = getWidth(), H = getHeight();
        const float scale = std::min ({ 1.0f, (float) W / (float) MainComp::layoutWidth, (float) H / (float) MainComp::layoutHeight });
        const int w = juce::jlimit (MainComp::layoutWidth, maxWidth, (int) ((float) W / scale + 0.01f));
        const int h = juce::jlimit (MainComp::layoutHeight, maxHeight, (int) ((float) H / scale + 0.01f));
        const bool same = mainComp->getBounds() == juce::Rectangle<int> (w, h);
        mainComp->setTransform (scale < 1.0f ? juce::AffineTransform::scale (scale).translated (((float) W - (float) w * scale) / 2.0f,
                                                                                                ((float) H - (float) h * scale) / 2.0f)
                                             : juce::AffineTransform());
        mainComp->setBounds (0, 0, w, h);
        // The size kept for the next editor is the editor's, also when the picture keeps its own.
        if (same)
            mainComp->resized();
    }
    if (corner != nullptr)
        corner->setBounds (getWidth() - 16, getHeight() - 16, 16, 16);
    owner.editorWidth = getWidth();
    owner.editorHeight = getHeight();
}
