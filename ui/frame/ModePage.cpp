#include "ui/frame/ModePage.h"

#include "link/roles/EditorSession.h"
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

    // Program mode shows the current channel's program page, multi mode the multi page.
    if (const int code = newMode == 1 ? pageProgram : newMode == 2 ? pageMulti : 0; code != 0 && pages.hasPage (code))
    {
        pages.hideAllPages();
        pages.showPage (code);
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
