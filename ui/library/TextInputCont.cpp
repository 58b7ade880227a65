/*
 * Builds the overlay's three buttons, its text field and its message. setup relabels them for each
 * question, hides any button whose label is empty and lays the row out again. A button click is
 * passed on to the listeners, newest first, together with the stored result id.
 */
#include "ui/library/TextInputCont.h"


TextInputCont::TextInputCont()
{
    // addChildComponent leaves all three buttons hidden; only OK is shown until setup decides.
    for (auto* b : { &okButton, &cancelButton, &noButton })
    {
        b->setSize (100, 34);
        b->addListener (this);
        addChildComponent (*b);
    }
    okButton.setVisible (true);

    textField.setMultiLine (false);
    textField.setReadOnly (false);
    // The Enter key answers as OK does, as users expect of a name field.
    textField.onReturnKey = [this] { if (okButton.isVisible()) okButton.press(); };
    addAndMakeVisible (textField);

    message.setEditable (false);
    message.setFont (juce::Font (27.0f));
    message.setJustificationType (juce::Justification::centred);
    message.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (message);

    setSize (600, 400);
}

TextInputCont::~TextInputCont() = default;

LibBut& TextInputCont::getButton (int buttonId)
{
    // Any id other than noId or cancelId gives OK.
    return buttonId == noId ? noButton : buttonId == cancelId ? cancelButton : okButton;
}

void TextInputCont::setup (const juce::String& text, const juce::String& fieldText, const juce::String& cancelLabel,
                           const juce::String& okLabel, const juce::String& noLabel, int result)
{
    message.setText (text, juce::dontSendNotification);
    textField.setText (fieldText, false);
    resultId = result;

    const std::pair<LibBut*, juce::String> labels[] = { { &okButton, okLabel }, { &cancelButton, cancelLabel }, { &noButton, noLabel } };
    for (auto& [b, l] : labels)
    {
        b->setLabel (l);
        b->setVisible (l.isNotEmpty());
    }
    // The layout depends on whether NO is visible, so it is redone after the visibility changes.
    resized();
}

void TextInputCont::resized()
{
    const int w = getWidth();
    textField.setBounds ((w - 280) / 2, 64, 280, 24);
    message.setBounds (20, 24, w - 40, 30);

    const bool three = noButton.isVisible();
    // Three buttons form a 340-pixel row (100+20+100+20+100) and two form a 220-pixel row,
    // centred. For w = 600: with three buttons, left = 130, so CANCEL is at 130, NO at 250 and OK
    // at 370; with two, left = 190 and OK is at 310, where hidden NO also sits.
    const int left = three ? (w - 340) / 2 : (w - 220) / 2;
    cancelButton.setBounds (left, 116, 100, 34);
    noButton.setBounds (left + 120, 116, 100, 34);
    okButton.setBounds (left + (three ? 240 : 120), 116, 100, 34);
}

void TextInputCont::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void TextInputCont::libButClicked (LibBut*, int buttonId)
{
    // The id is copied into the lambda, so every listener gets this question's id even if one of
    // them calls setup for a new question.
    const int result = resultId;
    listeners.callNewestFirst ([result, buttonId] (textmsgListener* l) { l->textMsgAnswered (result, buttonId); });
}
