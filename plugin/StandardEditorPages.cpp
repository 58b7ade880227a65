#include "plugin/StandardEditorPages.h"

#include "ui/frame/AboutPanel.h"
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
    // Each page registers its factory here as it joins the editor. A further page joins with its
    // code, the tab that shows it (0 for none) and its factory: pages.addPage (code, tab, factory).
    EditorPages pages;
    pages.makeLibraryContent = [] (EditorHost& host) { return std::make_unique<Lib_Manager_Comp> (host); };
    pages.makeMixer = [] (EditorHost& host) { return std::make_unique<ChMixerComp> (host); };
    pages.makeProgramPage = [] (EditorHost& host) { return std::make_unique<PrgSelClass> (host); };
    pages.makeControls = [] (EditorHost& host) { return std::make_unique<kontrols> (host); };
    pages.makeMultiPage = [] (EditorHost& host) { return std::make_unique<StpSelClass> (host); };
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
