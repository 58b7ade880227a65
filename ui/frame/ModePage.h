#pragma once

class AppBar;
class EditorHost;
class PageSwitcher;

// The keyboard's mode on the tab bar and in the page area: PROGRAM or MULTI lit as the mode is, and
// the mode's page shown (the program page of the current channel below the mixer strip, or the multi
// page) when the mode is chosen on the tab bar or switched elsewhere.
class ModePage
{
public:
    ModePage (EditorHost& host, PageSwitcher& pages);

    // The tab bar whose PROGRAM and MULTI tabs name the mode, for as long as it is there.
    void useModeTabs (AppBar* tabs) noexcept                   { modeTabs = tabs; }

    void setMode (int mode);
    // The mode's tab lit and its page shown, as its tab shows them, without switching the keyboard:
    // for a mode chosen elsewhere (an arrangement, the host).
    void showModePage (int mode);
    void lightModeTabs();      // PROGRAM or MULTI lit as the keyboard-mode value says
    // The tabs and every built page again, as after the keyboard switched its mode.
    void refreshModeTabs();
    int getMode() const noexcept                               { return mode; }

private:
    EditorHost& host;
    PageSwitcher& pages;
    AppBar* modeTabs = nullptr;
    int mode;
};
