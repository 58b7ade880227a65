/*
 * Runs the connection check as a chain of timer steps. rescan records the device lists and the
 * ports in use, then opens the first input. Each tick either accepts the answer the last poll
 * brought or opens the next output, and after the last output the next input. finish and the
 * failure branch end the chain, and the shared outcome lets only the first ending count.
 */
#include "ui/setup/MIDI_scan.h"
#include "link/roles/KeyboardConnection.h"

MIDI_scan::MIDI_scan (KeyboardConnection& c) : connection (c)
{
    link.setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xcc8ed3ff));
    link.setBounds (350, 10, 150, 24);
    addAndMakeVisible (link);
}

MIDI_scan::~MIDI_scan()
{
    // The timer stops first, so no tick runs while the object is being destroyed.
    stopTimer();
    // Going away in the middle of a scan is a cancel: the ports of before come back.
    if (scanning && outcome == Outcome::none)
        restorePreviousPorts();
}

void MIDI_scan::rescan()
{
    // Without ports nothing changes: the outcome and the flags of an earlier scan stay as they
    // were.
    if (! connection.hasPorts())
        return;
    // The device lists as they are now, not as they were when a port was last opened.
    inputNames = KeyboardConnection::namesOf (connection.getSystemInputs());
    outputNames = KeyboardConnection::namesOf (connection.getSystemOutputs());
    inputCount = inputNames.size();
    outputCount = outputNames.size();
    inputBeforeScan = connection.getChosenInputName();
    outputBeforeScan = connection.getChosenOutputName();
    // The match flag is cleared before the first poll, so only an answer to this scan counts.
    connection.setDeviceMatch (false);
    outcome = Outcome::none;
    notConnected = false;
    confirming = false;

    // The scan starts at input 1 with output index 0, so the first step opens output 1 against it.
    inputCandidate = 1;
    outputCandidate = 0;
    scanning = true;
    connection.selectInputPort (1);
    nextStepScansInputs = false;
    answerNeedsConfirming = false;
    startTimer (stepPeriod);
    poll();
}

void MIDI_scan::poll()
{
    connection.pollKeyboard();
}

void MIDI_scan::tick()
{
    // Every path that goes on restarts the timer itself, so each tick handles exactly one step.
    stopTimer();
    if (! scanning || outcome != Outcome::none)
        return;

    if (connection.isDeviceMatch())
    {
        // A match right after an output-only change is polled once more on the same pair before it
        // is accepted.
        if (answerNeedsConfirming && ! confirming)
        {
            confirming = true;
            startTimer (stepPeriod);
            poll();
            return;
        }
        finish (Outcome::found);
        return;
    }
    confirming = false;

    step (nextStepScansInputs, inputCandidate, outputCandidate);
    // From the first unanswered step on, the component takes the notice's bounds and draws it.
    notConnected = true;
    setBounds (noticeX, noticeY, noticeWidth, noticeHeight);
    repaint();
}

void MIDI_scan::step (bool scanInputs, int i, int o)
{
    scanning = true;
    if (! scanInputs)
    {
        // Output indexes run from 1 to outputCount + 1. The step after that selects nothing and
        // sets nextStepScansInputs, so the next tick opens the next input. With two outputs the
        // order is 1, 2, 3, then the switch.
        outputCandidate = o + 1;
        answerNeedsConfirming = false;
        if (o < outputCount + 1)
        {
            connection.selectOutputPort (o + 1);   // one past the last device selects none
            answerNeedsConfirming = true;
        }
        else
        {
            nextStepScansInputs = true;
        }
        startTimer (stepPeriod);
        poll();
        return;
    }

    // Each new input starts again from output 0, so every input is tried with every output.
    inputCandidate = i + 1;
    if (i < inputCount + 1)
    {
        connection.selectInputPort (i + 1);
        outputCandidate = 0;
        nextStepScansInputs = false;
        answerNeedsConfirming = false;
        startTimer (stepPeriod);
        poll();
        return;
    }

    if (connection.isDeviceMatch())
    {
        finish (Outcome::found);
        return;
    }
    // Every pair tried, no answer: the notice stays until it is clicked.
    outcome = Outcome::failed;
    scanning = false;
    restorePreviousPorts();
    toFront (false);
    setVisible (true);
}

void MIDI_scan::restorePreviousPorts()
{
    connection.restorePorts (inputBeforeScan, outputBeforeScan);
}

void MIDI_scan::finish (Outcome how)
{
    stopTimer();
    // Only the first ending sets the outcome. A click after a failure keeps the outcome failed but
    // still sends the change message.
    if (outcome == Outcome::none)
    {
        outcome = how;
        if (how == Outcome::cancelled)
            restorePreviousPorts();
    }
    scanning = false;
    sendChangeMessage();
}

void MIDI_scan::mouseDown (const juce::MouseEvent&)
{
    finish (Outcome::cancelled);
}

void MIDI_scan::paint (juce::Graphics& g)
{
    // Nothing is painted until a step has gone unanswered.
    if (! notConnected)
        return;
    const auto area = juce::Rectangle<float> (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f);
    g.setColour (juce::Colour (0xee15222a));
    g.fillRoundedRectangle (area, 10.0f);
    g.setColour (juce::Colour (0xddffffff));
    g.drawRoundedRectangle (area, 10.0f, 3.0f);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ("Arial", 17.0f, juce::Font::bold));
    g.drawSingleLineText ("NOT CONNECTED!", 10, 30);
    g.setFont (juce::Font ("Arial", 15.0f, juce::Font::plain));
    g.drawSingleLineText ("- Check USB/MIDI cables.", 30, 55);
    g.drawSingleLineText ("- Check TZ5 global setting: Destination should be set to USB.", 30, 75);
}
