#include "support/ControllerPump.h"
#include "support/TestSupport.h"

namespace testsupport
{
    bool pumpUntilEventsDelivered (const MidiCntrState& controller, const juce::AsyncUpdater& editor, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
        const auto delivered = [&] { return ! controller.hasUndeliveredEvents() && ! editor.isUpdatePending(); };
        // The editor's drain may post more (a change message, an event of its own): idle and look again.
        for (;;)
        {
            const auto left = (int) (end - juce::Time::getMillisecondCounter());
            if (! pumpUntil (delivered, juce::jmax (0, left)) || ! pumpUntilIdle (juce::jmax (0, left)))
                return false;
            if (delivered())
                return true;
            if (juce::Time::getMillisecondCounter() > end)
                return false;
        }
    }
}
