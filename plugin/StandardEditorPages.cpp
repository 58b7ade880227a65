#include "plugin/StandardEditorPages.h"

#include "ui/frame/AboutPanel.h"
#include "ui/frame/AppBar.h"
#include "ui/frame/EditorHost.h"
#include "ui/frame/EditorSkin.h"
#include "ui/library/Lib_Manager_Comp.h"
#include "ui/pages/ChMixerComp.h"
#include "ui/selectors/PrgSelClass.h"
#include "ui/pages/kontrols.h"
#include "ui/selectors/StpSelClass.h"
#include "ui/pages/KeyBrd.h"
#include "ui/pages/KeyPlayClass.h"
#include "ui/setup/ConnectionCheckOverlay.h"
#include "ui/setup/MIDI_Setup.h"
#include "ui/setup/RecTrn.h"

EditorPages standardEditorPages()
{
    // Every page joins the editor here with its code, the tab that shows it (0 for none: the PROGRAM
    // and MULTI tabs switch the keyboard's mode, which shows its page) and its factory.
    EditorPages pages;
    pages.addPage (ChMixerComp::pageCode, AppBar::cmdMixer, [] (EditorHost& host) { return std::make_unique<ChMixerComp> (host); });
    pages.addPage (PrgSelClass::pageCode, 0, [] (EditorHost& host) { return std::make_unique<PrgSelClass> (host); });
    pages.addPage (kontrols::pageCode, AppBar::cmdControls, [] (EditorHost& host) { return std::make_unique<kontrols> (host); });
    pages.addPage (StpSelClass::pageCode, 0, [] (EditorHost& host) { return std::make_unique<StpSelClass> (host); });

    // The parts that are not pages.
    pages.makeLibraryContent = [] (EditorHost& host) { return std::make_unique<Lib_Manager_Comp> (host); };
    pages.makeKeyboardStrip = [] (EditorHost& h) { return std::make_unique<KeyBrd> (h.getNotePlayer(), h.getSkin().resor); };
    pages.makeAbout = [] (EditorHost&, int closeMs) { return std::make_unique<AboutPanel> (closeMs); };
    pages.makeSetupOverlay = [] (EditorHost&) { return std::make_unique<MIDI_Setup>(); };
    pages.makeTestNotePlayer = [] (EditorHost& h)
    {
        auto player = std::make_unique<KeyPlayClass> (h.getNotePlayer());
        // Fully transparent: the footer shows through.
        player->backgroundColour = juce::Colour (0x000a0a0a);
        player->textColour = juce::Colour (0xffffffff);
        return std::unique_ptr<juce::Component> (std::move (player));
    };
    pages.makeTransferWindow = [] (EditorHost& host) { return std::make_unique<RecTrn> (host.getTransfers()); };
    pages.makeConnectionCheck = [] (EditorHost& host) { return std::make_unique<ConnectionCheckOverlay> (host.getConnection()); };
    return pages;
}
