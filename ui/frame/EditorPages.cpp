#include "ui/frame/EditorPages.h"

#include "ui/frame/AboutPanel.h"
#include "ui/pages/KeyBrd.h"
#include "ui/pages/KeyPlayClass.h"
#include "ui/setup/MIDI_Setup.h"

EditorPages EditorPages::standard()
{
    // Each page registers its factory here as it joins the editor.
    EditorPages pages;
    pages.makeKeyboardStrip = [] (MidiCntrState& c) { return std::make_unique<KeyBrd> (c); };
    pages.makeAbout = [] (MidiCntrState& c, int closeMs) { return std::make_unique<AboutPanel> (c, closeMs); };
    pages.makeSetupOverlay = [] (MidiCntrState&) { return std::make_unique<MIDI_Setup>(); };
    pages.makeTestNotePlayer = [] (MidiCntrState& c)
    {
        auto player = std::make_unique<KeyPlayClass> (c);
        // Fully transparent: the footer shows through.
        player->backgroundColour = juce::Colour (0x000a0a0a);
        player->textColour = juce::Colour (0xffffffff);
        return std::unique_ptr<juce::Component> (std::move (player));
    };
    return pages;
}
