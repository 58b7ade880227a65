/*
 * Keeps each channel's wheel values and the multi shown on the MULTI page, and passes a change on
 * to a page only when the PageTable reports that page as built and shown. Wheel values reported
 * while CONTROLS is parked are stored here, and showWheelsOn replays them when CONTROLS opens.
 * multiOnPage records what the MULTI page shows, so a repeated current-multi event leaves the page
 * and its edits alone.
 */
#include "ui/frame/PageMemory.h"

#include "link/roles/EditorSession.h"
#include "link/roles/ObjectChoice.h"
#include "link/roles/ParameterView.h"
#include "model/ObjMultiClass.h"
#include "model/ParameterTable.h"
#include "ui/frame/EditorHost.h"
#include "ui/frame/PageTable.h"

namespace
{
    using enum EditorPages::PageCode;
}

PageMemory::PageMemory (EditorHost& h, const PageTable& p) : host (h), pages (p)
{
    // Pitch bends start at 64, the centre of the 7-bit range. Mod wheels start from each channel's
    // controller parameter, clamped to 0-127.
    pitchBends.fill (64);
    for (int c = 0; c < (int) modWheels.size(); ++c)
        modWheels[(size_t) c] = juce::jlimit (0, 127, h.getParameters().getParameterValue (ParameterTable::controllerIndex (c, 1)));
}

//======================================================================================================
void PageMemory::showControlsPitchBend (int channel, int value)
{
    // Only channels 0-15 are stored. A channel outside that range still reaches a shown CONTROLS
    // page, but nothing remembers it.
    if (channel >= 0 && channel < (int) pitchBends.size())
        pitchBends[(size_t) channel] = value;
    if (auto* controls = pages.getAs<EditorPages::Controls> (pageControls); pages.isShown (pageControls) && controls != nullptr)
        controls->setPitchBend (channel, value);
}

void PageMemory::showControlsModWheel (int channel, int value)
{
    if (channel >= 0 && channel < (int) modWheels.size())
        modWheels[(size_t) channel] = value;
    if (auto* controls = pages.getAs<EditorPages::Controls> (pageControls); pages.isShown (pageControls) && controls != nullptr)
        controls->setModWheel (channel, value);
}

void PageMemory::showWheelsOn (EditorPages::Controls& controls) const
{
    for (int c = 0; c < (int) modWheels.size(); ++c)
    {
        // All 16 channels are set, so a channel that was never reported shows its starting value.
        controls.setModWheel (c, modWheels[(size_t) c]);
        controls.setPitchBend (c, pitchBends[(size_t) c]);
    }
}

//======================================================================================================
void PageMemory::showCurrentMulti (int value)
{
    // Whoever made it current (the page, the host, an arrangement), the page shows the multi that is
    // current now: a choice made after this event was posted has already replaced its value. The
    // multi the page already shows keeps its rows as they are, edits made on them included.
    const int current = host.getObjects().getLoadedMultiId();
    auto* multiPage = pages.getAs<EditorPages::MultiPage> (pageMulti);
    // Example: if the page shows 3 and 3 is current, nothing happens and the edits stay; if 5 is
    // current, 5 is selected and shown. While the page is hidden nothing changes, and
    // showMultiThatIsCurrent catches up when the page opens.
    if (pages.isShown (pageMulti) && multiPage != nullptr && value > 0 && current > 0 && current != multiOnPage)
    {
        host.getSession().setSelectedMulti (current);
        multiOnPage = current;
        multiPage->showMulti (current);
    }
}

void PageMemory::showMultiThatIsCurrent()
{
    auto* multiPage = pages.getAs<EditorPages::MultiPage> (pageMulti);
    if (multiPage == nullptr)
        return;
    const auto& objects = host.getObjects();
    const int loaded = objects.getLoadedMultiId();
    // No loaded multi, or one without an image, counts as none. The page is told to show 0, and
    // the session's selection is left as it was.
    const int current = loaded > 0 && objects.getCurrentMulti().hasImage() ? loaded : 0;
    if (current > 0)
        host.getSession().setSelectedMulti (current);
    multiOnPage = current;
    multiPage->showMulti (current);
}

void PageMemory::showProgramChoice (int channel, int program)
{
    // A choice for a hidden or unbuilt page is dropped. The page loads its list again when it
    // opens.
    if (auto* programPage = pages.getAs<EditorPages::ProgramPage> (pageProgram); pages.isShown (pageProgram) && programPage != nullptr)
        programPage->setSelection (channel, program);
}

void PageMemory::showMultiChoice (int multi)
{
    if (auto* multiPage = pages.getAs<EditorPages::MultiPage> (pageMulti); pages.isShown (pageMulti) && multiPage != nullptr)
    {
        // The selection and multiOnPage change only while the page is shown, so showCurrentMulti
        // compares against what the page really shows.
        host.getSession().setSelectedMulti (multi);
        multiOnPage = multi;
        multiPage->showMulti (multi);
    }
}
