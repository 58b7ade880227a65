#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ui/frame/EditorPages.h"

class EditorHost;
class EventRouter;

// The editor's pages by page code, as the editor's page table lists them: each is built on its first
// opening as a hidden child of the editor and kept until the editor goes, with whether it counts as
// shown (the page switcher shows and parks them). It hands the controller's events to every built
// page, which shows what it asks for (EditorPages::Page).
class PageTable
{
public:
    PageTable (juce::Component& editor, EditorHost& host, const EditorPages& pages);

    // Whether this build has a page of that code, built or not.
    bool has (int code) const noexcept;
    // A page by its code: null before its first opening, and for a code this build has no page for.
    EditorPages::Page* get (int code) const noexcept;
    // The page of a code as the kind the frame drives it as; null when it is not of that kind.
    template <typename Kind>
    Kind* getAs (int code) const noexcept                { return dynamic_cast<Kind*> (get (code)); }
    // Builds the page on its first call, as a hidden child of the editor; `prepare` sees it once,
    // before it joins the editor. Null when this build has no page of that code.
    EditorPages::Page* build (int code, const std::function<void (EditorPages::Page&)>& prepare = {});
    void deletePages();

    // Whether the page of a code counts as shown. The flag of a code, made for it when the table has
    // none, lives as long as the table; setting it for a code the table does not have does nothing.
    bool& shownFlag (int code)                            { return slots[code].shown; }
    bool isShown (int code) const noexcept;
    void setShown (int code, bool shown) noexcept;
    // Every code of the table, in order.
    std::vector<int> codes() const;
    // The page that a tab of the tab bar shows, 0 for none.
    int pageOfTab (int command) const noexcept;

    //==================================================================================================
    // The controller's events, to every built page in the order of their codes: the value changes of
    // the groups a page names, every editor event, and a refresh.
    void takeEventsFrom (EventRouter& router);
    void showParameter (int group, int index, int value) const;
    void showEditorEvent (const EditorEvent& event) const;
    void refresh() const;

private:
    struct Slot
    {
        std::function<std::unique_ptr<EditorPages::Page> (EditorHost&)> make;
        int tab = 0;
        std::unique_ptr<EditorPages::Page> page;
        bool shown = false;
    };

    juce::Component& editor;
    EditorHost& host;
    std::map<int, Slot> slots;

    JUCE_DECLARE_NON_COPYABLE (PageTable)
};
