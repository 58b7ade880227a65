/*
 * Builds the receive panel and binds it to its engine. startTransfer fills in the default range,
 * and START limits the fields' numbers and starts the engine. The engine's progress, object and
 * finish callbacks then redraw the bar and the status and problem lines. Every ending, whether by
 * finish, cancel or a refused start, goes through ended, which tells the owner once.
 */
#include "ui/setup/ProgBar.h"

#include <limits>

namespace
{
    const juce::Colour white (0xffffffff);

    void styleLabel (juce::Label& label, const juce::String& text, float height, juce::Justification justification)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font ("Arial", height, juce::Font::plain));
        label.setColour (juce::Label::textColourId, white);
        label.setJustificationType (justification);
        label.setEditable (false);
        // Each label is at least four pixels taller than its font: descenders stay inside.
        label.setBorderSize ({ 0, 2, 0, 2 });
    }

    void styleField (juce::TextEditor& field)
    {
        field.setMultiLine (false);
        field.setFont (juce::Font ("Arial", 16.0f, juce::Font::plain));
        field.setInputRestrictions (9);   // a number of the bank's range never needs more
    }

    void styleBar (juce::TextButton& bar, juce::uint32 off, juce::uint32 on)
    {
        bar.setColour (juce::TextButton::buttonColourId, juce::Colour (off));
        bar.setColour (juce::TextButton::buttonOnColourId, juce::Colour (on));
        // The bars only show progress; clicks pass through them to the panel.
        bar.setInterceptsMouseClicks (false, false);
    }
}

ProgBar::ProgBar (ReceiveTarget& target, MillisecondClock& clock, int width, int height) : engine (target, clock)
{
    const int x0 = originX, y0 = originY;

    styleLabel (title, "label text", 18.0f, juce::Justification::centredLeft);
    title.setBounds (x0, y0 - 131, 440, 26);
    styleLabel (status, "label text", 16.0f, juce::Justification::centredLeft);
    status.setBounds (x0, y0 - 100, 440, 24);
    styleLabel (problem, {}, 16.0f, juce::Justification::centredLeft);
    problem.setBounds (x0, y0 + 80, 440, 24);
    problem.setColour (juce::Label::textColourId, juce::Colour (0xffffc870));
    styleLabel (fromLabel, "From ID#", 16.0f, juce::Justification::centred);
    fromLabel.setBounds (x0 + 8, y0 - 62, 80, 20);
    styleLabel (toLabel, "To ID#", 16.0f, juce::Justification::centred);
    toLabel.setBounds (x0 + 108, y0 - 62, 80, 20);
    styleField (fromField);
    // Tall enough for the font with the field's border and indents.
    fromField.setBounds (x0 + 8, y0 - 40, 80, 28);
    styleField (toField);
    toField.setBounds (x0 + 108, y0 - 40, 80, 28);

    styleBar (backBar, 0xff767681, 0xff9b9ba6);
    backBar.setBounds (x0, y0, barWidth, 24);
    styleBar (frontBar, 0xff37a6c8, 0xff113f48);
    frontBar.setBounds (x0, y0, 0, 24);

    cancelButton.setButtonBounds (x0 + 180, y0 + 40, 90, 30);
    startButton.setButtonBounds (x0 + 290, y0 + 40, 90, 30);
    cancelButton.addListener (this);
    startButton.addListener (this);

    // Takes the keyboard focus away from the number fields; it has no size, so it is never seen.
    focusHolder.setBounds (0, 0, 0, 0);

    for (juce::Component* c : std::initializer_list<juce::Component*> { &title, &status, &fromLabel, &toLabel, &fromField, &toField,
                                                                        &backBar, &frontBar, &cancelButton, &startButton, &focusHolder, &problem })
        addAndMakeVisible (c);

    // The engine's callbacks capture this; the destructor clears them before the engine is
    // cancelled.
    engine.onProgress = [this] { updateProgress(); };
    engine.onObject = [this] (const BulkReceiveEngine::ObjectOutcome& o)
    {
        // Stored objects leave the problem line as it is, so it keeps the last failure while the
        // range goes on.
        if (o.result != BulkReceiveEngine::Result::stored)
            problem.setText (BulkReceiveEngine::describe (o), juce::dontSendNotification);
    };
    engine.onFinished = [this]
    {
        status.setText (BulkReceiveEngine::summary (engine.getProgress()), juce::dontSendNotification);
        showSaving();
        ended();
    };

    setBounds (0, 0, width, height);
}

ProgBar::~ProgBar()
{
    // The callbacks are cleared first, so whatever the cancel reports finds no callback into a
    // panel being destroyed.
    engine.onFinished = nullptr;
    engine.onProgress = nullptr;
    engine.onObject = nullptr;
    engine.cancel();
}

// An unknown code gives an empty title, which RecTrn uses to ignore ids that are no kind.
juce::String ProgBar::titleOf (int typeCode)
{
    switch (typeCode)
    {
        case 138: return "Programs";
        case 155: return "Multi";
        case 156: return "FX Chains";
        default:  return {};
    }
}

void ProgBar::startTransfer (int type, int m)
{
    typeCode = type;
    first = 4096;
    last = 8191;
    mode = m;
    if (mode == receiveMode)
    {
        updateProgress();
        title.setText ("Receive " + titleOf (typeCode), juce::dontSendNotification);
    }
    fromField.setText (juce::String (first), false);
    toField.setText (juce::String (last), false);
    status.setText ({}, juce::dontSendNotification);
    // The hidden button takes the keyboard focus, so neither number field holds it when the panel
    // opens.
    focusHolder.toFront (true);
}

int ProgBar::leadingNumber (const juce::String& text) noexcept
{
    // Digits are accumulated in 64 bits and capped at INT_MAX at each step, so "99999999999" gives
    // 2147483647. The run stops at the first non-digit, so "12ab" gives 12 and "-5" gives 0.
    constexpr int64_t ceiling = std::numeric_limits<int>::max();
    int64_t n = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && juce::CharacterFunctions::isDigit (*p); ++p)
        n = juce::jmin (ceiling, n * 10 + (*p - '0'));
    return (int) n;
}

std::pair<int, int> ProgBar::limitRange (int type, int from, int to) noexcept
{
    // firstId lies in 1 to top - 1 and lastId in firstId to top. With a top of 100, from 150 and
    // to 20 give 99 and 99, and from 0 and to 0 give 1 and 1.
    const int top = BulkReceiveEngine::lastIdOf (type);
    const int firstId = juce::jmax (1, juce::jmin (from, top - 1));
    const int lastId = juce::jmax (firstId, juce::jmin (to, top));
    return { firstId, lastId };
}

void ProgBar::startReceive()
{
    // A START outside receive mode, or while the engine runs, is ignored.
    if (mode != receiveMode || engine.isRunning())
        return;

    // A one-pixel bar shows the start before the first progress arrives.
    frontBar.setSize (1, 24);
    std::tie (first, last) = limitRange (typeCode, leadingNumber (fromField.getText()), leadingNumber (toField.getText()));
    fromField.setText (juce::String (first), false);
    toField.setText (juce::String (last), false);
    fromField.setEnabled (false);
    toField.setEnabled (false);

    cancelButton.setButtonBounds (originX + 290, originY + 40, 90, 30);
    startButton.setVisible (false);

    // A refused start ends the panel at once, with only this line as its status.
    if (! engine.startRange (typeCode, first, last))
    {
        status.setText ("Another transfer is running", juce::dontSendNotification);
        ended();
    }
}

void ProgBar::cancelReceive()
{
    engine.cancel();
    // The summary and saving line are shown only when the engine reports cancelled; otherwise the
    // panel just ends.
    if (engine.getProgress().status == BulkReceiveEngine::Status::cancelled)
    {
        status.setText (BulkReceiveEngine::summary (engine.getProgress()), juce::dontSendNotification);
        showSaving();
    }
    ended();
}

void ProgBar::showSaving()
{
    // Above any object's problem: it concerns everything received.
    if (const auto saving = BulkReceiveEngine::describeSaving (engine.getProgress()); saving.isNotEmpty())
        problem.setText (saving, juce::dontSendNotification);
}

void ProgBar::ended()
{
    // A panel reports its end at most once in its life, whichever ending comes first.
    if (endReported)
        return;
    endReported = true;
    if (onEnded)
        onEnded();
}

void ProgBar::stsbutClicked (StsBut* button, int)
{
    if (button == &startButton)
        startReceive();
    else if (button == &cancelButton)
        cancelReceive();
}

void ProgBar::updateProgress()
{
    const auto& p = engine.getProgress();
    // While the engine is idle the bar measures from first, so it is empty.
    const int id = p.status == BulkReceiveEngine::Status::idle ? first : p.objectId;
    int width = 0;
    if (last != first)
    {
        // For example, with first 4096, last 8191 and object 6143: 2047 × 384 / 4095 ≈ 191.95,
        // giving 191 pixels. An id below first gives 1 pixel, and a width past the end is capped
        // at barWidth. A one-id range keeps the bar at 0.
        const double x = (double) (id - first) * ((double) barWidth / (double) (last - first));
        width = x < 0.0 ? 1 : (int) juce::jmin ((double) barWidth, x);
    }
    frontBar.setSize (width, 24);
    // The status follows progress only while running, so the summary set on finish is not
    // overwritten.
    if (p.status == BulkReceiveEngine::Status::running)
        status.setText (BulkReceiveEngine::describe (p), juce::dontSendNotification);
}

void ProgBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x88000000));
    // The bar's dark track.
    g.setColour (juce::Colour (0xff050606));
    // The track reaches 4 pixels past the bar on every side: the bar is 24 high and the track 32.
    g.fillRoundedRectangle (juce::Rectangle<float> ((float) originX - 4.0f, (float) originY - 4.0f, barWidth + 8.0f, 32.0f), 10.0f);
}
