#pragma once

#include "ui/frame/StsListenerList.h"
#include "ui/library/LibBut.h"
#include "ui/library/textmsgListener.h"

#include <memory>

// The overlay that puts a question, or a name entry, over a whole tab. It covers what lies under
// it, so nothing else takes clicks until it is answered; the owner hides it in its answer handler.
class TextInputCont : public juce::Component,
                      public LibButListener,
                      public juce::ChangeBroadcaster
{
public:
    static constexpr int okId = 1201, noId = 1200, cancelId = 1202;

    TextInputCont();
    ~TextInputCont() override;

    void addListener (textmsgListener* listener)   { listeners.add (listener); }

    // An empty label hides its button.
    void setup (const juce::String& message, const juce::String& text, const juce::String& cancelLabel,
                const juce::String& okLabel, const juce::String& noLabel, int resultId);

    juce::String getText() const                { return textField.getText(); }
    juce::TextEditor& getTextField() noexcept   { return textField; }
    juce::String getMessage() const             { return message.getText(); }
    int getResultId() const noexcept            { return resultId; }
    LibBut& getButton (int buttonId);           // okId, noId or cancelId

    void libButClicked (LibBut* source, int buttonId) override;

    bool keyPressed (const juce::KeyPress&) override   { return false; }
    void mouseDown (const juce::MouseEvent&) override  {}
    void mouseUp (const juce::MouseEvent&) override    {}
    void resized() override;
    void paint (juce::Graphics&) override;

private:
    StsListenerList<textmsgListener> listeners;
    juce::TextEditor textField;
    juce::Colour background { 0xff191919 };
    int resultId = 0;
    LibBut okButton { "OK", okId, 12.0f };
    LibBut cancelButton { "Cancel", cancelId, 12.0f };
    LibBut noButton { "NO", noId, 12.0f };
    juce::Label message;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextInputCont)
};
