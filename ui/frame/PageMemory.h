#pragma once

#include <array>

#include "ui/frame/EditorPages.h"

class EditorHost;
class PageTable;

// What the frame keeps for CONTROLS and the selection pages, which may be parked or not yet built
// when it changes: each channel's wheels as last reported, which CONTROLS shows when it is shown, and
// the multi that the MULTI page shows, which follows the current multi. A program or multi chosen
// here shows on the page that shows the choices.
class PageMemory
{
public:
    PageMemory (EditorHost& host, const PageTable& pages);

    // A wheel as reported, whichever page was shown; CONTROLS shows it while it is shown.
    void showControlsPitchBend (int channel, int value);
    void showControlsModWheel (int channel, int value);
    // Every channel's wheels, on CONTROLS as it is shown.
    void showWheelsOn (EditorPages::Controls& controls) const;

    // The MULTI page follows the multi that is current (the event's value only tells that one is).
    void showCurrentMulti (int value);
    // The multi that is current on the MULTI page, as it is shown: also the first time, and in a new
    // editor. Without one the page shows none.
    void showMultiThatIsCurrent();
    // A choice made here, on the page that shows the choices.
    void showProgramChoice (int channel, int program);
    void showMultiChoice (int multiNumber);

private:
    EditorHost& host;
    const PageTable& pages;
    int multiOnPage = 0;       // the multi the MULTI page shows, 0 before one is shown
    // The modulation wheels start where the keyboard last reported them.
    std::array<int, 16> modWheels {}, pitchBends {};

    JUCE_DECLARE_NON_COPYABLE (PageMemory)
};
