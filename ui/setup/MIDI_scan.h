#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KeyboardConnection;

// The connection check: tries every pair of MIDI input and output in turn, one pair per step,
// polling the keyboard on each, until the served model answers; without an answer it shows a
// "NOT CONNECTED!" notice with two hints. The pair that answered stays open (and reaches the port
// file at its next save); a scan that fails or is cancelled opens the ports of before again.
//
// The change message says the scan is over: the keyboard answered, or the user clicked the overlay.
// Message thread only; the keyboard's answer arrives through the connection's match flag.
class MIDI_scan : public juce::Component,
                  public juce::ChangeBroadcaster,
                  private juce::Timer
{
public:
    static constexpr int defaultStepPeriodMs = 200;
    enum class Outcome { none, found, failed, cancelled };

    explicit MIDI_scan (KeyboardConnection& connection);
    ~MIDI_scan() override;

    void rescan();
    // One timer tick; the timer calls it every step period.
    void tick();
    // Tests drive the ticks themselves with a period that never comes.
    void setStepPeriod (int ms) noexcept    { stepPeriod = ms; }

    bool isScanning() const noexcept        { return scanning; }
    bool isNotConnected() const noexcept    { return notConnected; }
    Outcome getOutcome() const noexcept     { return outcome; }

    static constexpr int noticeX = 214, noticeY = 79, noticeWidth = 600, noticeHeight = 100;

    // What a click on the overlay does: the scan ends at once.
    void cancelScan()                       { finish (Outcome::cancelled); }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override  { tick(); }
    void step (bool scanInputs, int inputBefore, int outputBefore);
    void poll();
    void finish (Outcome how);
    void restorePreviousPorts();

    KeyboardConnection& connection;
    int stepPeriod = defaultStepPeriodMs;
    bool nextStepScansInputs = false;
    bool notConnected = false;
    bool scanning = false;
    int inputCandidate = 0, outputCandidate = 0;
    juce::StringArray inputNames, outputNames;
    int inputCount = 0, outputCount = 0;
    juce::String inputBeforeScan, outputBeforeScan;
    // A step that changed only the output may see a late answer to the previous pair's poll: the
    // pair is asked once more before it counts.
    bool answerNeedsConfirming = false, confirming = false;
    Outcome outcome = Outcome::none;

    // No support page address is decided: the link is shown and opens nothing.
    juce::HyperlinkButton link { "Host settings", juce::URL() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_scan)
};
