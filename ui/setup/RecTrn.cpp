/*
 * Builds the window's four buttons from one table and runs the panel's life. A kind's button makes
 * a new ProgBar covering the whole window, and the panel's end only starts a short timer. The
 * timer's close copies the engine's summary and failures onto the window, then destroys the panel.
 * At most one panel exists at a time.
 */
#include "ui/setup/RecTrn.h"
#include "link/roles/Transfers.h"

RecTrn::RecTrn (Transfers& t, MillisecondClock& clk) : transfers (t), clock (clk)
{
    struct Button { const char* caption; int id; int x, y, w, h; };
    // CLOSE comes first, so buttons[0] is the button getCloseButton returns and the panel hides.
    // The other ids are the kinds' type codes.
    const Button layout[] = { { "CLOSE", closeWindowCode, 400, 110, 100, 20 },
                           { "Programs", 138, 100, 30, 140, 20 },
                           { "Multi", 155, 100, 70, 140, 20 },
                           { "FX Chains", 156, 100, 110, 140, 20 } };
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        const auto& s = layout[i];
        buttons[i] = std::make_unique<StsBut> (s.caption, s.id, 0, false, 12.0f, 20);
        buttons[i]->setButtonBounds (s.x, s.y, s.w, s.h);
        buttons[i]->addListener (this);
        addAndMakeVisible (*buttons[i]);
    }

    lastResult.setFont (juce::Font ("Arial", 16.0f, juce::Font::plain));
    lastResult.setColour (juce::Label::textColourId, juce::Colours::white);
    lastResult.setJustificationType (juce::Justification::centredLeft);
    lastResult.setBounds (100, 160, 600, 24);
    addAndMakeVisible (lastResult);
    lastFailures.setFont (juce::Font ("Arial", 14.0f, juce::Font::plain));
    lastFailures.setColour (juce::Label::textColourId, juce::Colour (0xffffc870));
    lastFailures.setJustificationType (juce::Justification::topLeft);
    lastFailures.setBounds (100, 186, 800, 100);
    addAndMakeVisible (lastFailures);
}

RecTrn::~RecTrn()
{
    // The timer stops first, so no pending close runs against a panel that is already gone.
    stopTimer();
    panel.reset();   // its engine stops and routing ends with it
}

void RecTrn::stsbutClicked (StsBut* button, int id)
{
    juce::ignoreUnused (button);
    clickButton (id);
}

void RecTrn::clickButton (int id)
{
    if (id == closeWindowCode)
    {
        closeCode = closeWindowCode;
        sendChangeMessage();
        return;
    }
    // Only ids with a title open a panel; any other id is ignored.
    if (ProgBar::titleOf (id).isNotEmpty())
        openPanel (id);
}

void RecTrn::openPanel (int typeCode)
{
    // A kind's click while a panel is open does nothing.
    if (panel != nullptr)
        return;
    panel = std::make_unique<ProgBar> (transfers.getReceiveTarget(), clock, getWidth(), getHeight());
    // The close is deferred because onEnded runs inside the panel's own code, which must not
    // destroy the panel.
    panel->onEnded = [this] { startTimer (panelCloseDelayMs); };
    addAndMakeVisible (*panel);
    panel->toFront (true);
    panel->startTransfer (typeCode, mode);
    lastResult.setText ({}, juce::dontSendNotification);
    lastFailures.setText ({}, juce::dontSendNotification);
    buttons[0]->setVisible (false);
}

void RecTrn::timerCallback()
{
    stopTimer();
    closePanel();
}

void RecTrn::closePanel()
{
    if (panel == nullptr)
        return;
    const auto& progress = panel->getEngine().getProgress();
    if (progress.status == BulkReceiveEngine::Status::finished || progress.status == BulkReceiveEngine::Status::cancelled
        || progress.status == BulkReceiveEngine::Status::noAnswer)
    {
        lastResult.setText (BulkReceiveEngine::summary (progress), juce::dontSendNotification);
        constexpr int shown = 4;
        // First what concerns everything received, then the objects that were not.
        juce::StringArray failures;
        const auto saving = BulkReceiveEngine::describeSaving (progress);
        if (saving.isNotEmpty())
            failures.add (saving);
        // The saving line takes no place from the four failure lines. With a saving line and six
        // failures, the window shows the saving line, four failures and "and 2 more".
        const int lines = failures.size() + shown;
        int more = 0;
        for (const auto& o : panel->getEngine().getOutcomes())
            if (o.result == BulkReceiveEngine::Result::failed)
            {
                if (failures.size() < lines)
                    failures.add (BulkReceiveEngine::describe (o));
                else
                    ++more;
            }
        if (more > 0)
            failures.add ("and " + juce::String (more) + " more");
        lastFailures.setText (failures.joinIntoString ("\n"), juce::dontSendNotification);
    }
    else
    {
        // It never started (another transfer held the keyboard): the panel's word stays.
        lastResult.setText (panel->getStatusText(), juce::dontSendNotification);
    }
    panel.reset();
    buttons[0]->setVisible (true);
}

void RecTrn::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff191919));
}

void RecTrn::resized()
{
    // The panel keeps covering the whole window when it is resized.
    if (panel != nullptr)
        panel->setBounds (getLocalBounds());
}
