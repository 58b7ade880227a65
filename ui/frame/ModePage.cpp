#include "ui/frame/ModePage.h"

#include "link/roles/EditorSession.h"
#include "link/roles/NotePlayer.h"
#include "link/roles/ParameterView.h"
#include "model/ParameterTable.h"
#include "ui/frame/AppBar.h"
#include "ui/frame/EditorHost.h"
#include "ui/frame/PageSwitcher.h"

ModePage::ModePage (EditorHost& h, PageSwitcher& p)
    : host (h), pages (p),
      // Before PROGRAM or MULTI is pressed here, the editor's mode is the keyboard mode it finds.
      mode (h.getParameters().getPlayingMode())
{
}

void ModePage::setMode (int newMode)
{
    mode = newMode;
    // Pauses incoming MIDI while the keyboard switches, stores the mode and tells the host.
    host.setKeyboardMode (newMode);
    showModePage (newMode);
}

void ModePage::showModePage (int newMode)
{
    using enum EditorPages::PageCode;

    mode = newMode;
    modeTabs->getTab (modeTabs->programTab)->setSelected (newMode == 1);
    modeTabs->getTab (modeTabs->multiTab)->setSelected (newMode == 2);

    if (newMode == 1)
    {
        const int ch = host.getNotePlayer().getMidiChannel();
        const int program = pages.programOfChannel (ch);
        if (pages.hasPage (pageProgram))
        {
            pages.hideAllPages();
            pages.openProgramPage (true, ch, program);
        }
    }
    else if (newMode == 2 && pages.hasPage (pageMulti))
    {
        pages.hideAllPages();
        pages.showSetupSelector (true, 0);
    }

    if (host.getSession().isKeyboardShown())
        pages.bringStripToFront();
}

void ModePage::lightModeTabs()
{
    if (host.getParameters().getParameterCount() <= ParameterTable::playingMode)
        return;
    const int v = host.getParameters().getParameterValue (ParameterTable::playingMode);
    if (v != 1 && v != 2)
        return;
    modeTabs->getTab (modeTabs->programTab)->setSelected (v == 1);
    modeTabs->getTab (modeTabs->multiTab)->setSelected (v == 2);
}

void ModePage::refreshModeTabs()
{
    lightModeTabs();
    pages.getTable().refresh();
}
