/*
 * Keeps one slot per page code, filled from the editor's page table with a factory and a tab
 * command, and builds each page lazily when build first asks for it, as a hidden child of the
 * editor. The built page, its shown flag and its factory share the slot, so has, get, isShown and
 * pageOfTab all read one map ordered by code. Router events reach only built pages, in ascending
 * code order.
 */
#include "ui/frame/PageTable.h"

#include "ui/frame/EventRouter.h"

PageTable::PageTable (juce::Component& e, EditorHost& h, const EditorPages& pages) : editor (e), host (h)
{
    for (const auto& [code, entry] : pages.pageTable)
    {
        // operator[] makes the slot when needed; a second entry for the same code overwrites make
        // and tab.
        auto& slot = slots[code];
        slot.make = entry.make;
        slot.tab = entry.tab;
    }
}

bool PageTable::has (int code) const noexcept
{
    const auto slot = slots.find (code);
    // A slot made only by shownFlag, with no factory and no page, answers false.
    return slot != slots.end() && (slot->second.make || slot->second.page != nullptr);
}

EditorPages::Page* PageTable::get (int code) const noexcept
{
    const auto slot = slots.find (code);
    return slot != slots.end() ? slot->second.page.get() : nullptr;
}

EditorPages::Page* PageTable::build (int code, const std::function<void (EditorPages::Page&)>& prepare)
{
    const auto found = slots.find (code);
    if (found == slots.end())
        return nullptr;
    auto& slot = found->second;
    // Once built, later calls return the same page and skip prepare; if make returns null nothing
    // is added, and the next call tries again.
    if (slot.page == nullptr && slot.make)
    {
        slot.page = slot.make (host);
        if (slot.page != nullptr)
        {
            // prepare runs before addChildComponent, so the page is set up before it has a parent.
            if (prepare)
                prepare (*slot.page);
            editor.addChildComponent (*slot.page);
        }
    }
    return slot.page.get();
}

void PageTable::deletePages()
{
    // Only the pages go; factory, tab and shown flag stay, so build can make a page again.
    for (auto& entry : slots)
        entry.second.page.reset();
}

bool PageTable::isShown (int code) const noexcept
{
    const auto slot = slots.find (code);
    return slot != slots.end() && slot->second.shown;
}

void PageTable::setShown (int code, bool shown) noexcept
{
    if (const auto slot = slots.find (code); slot != slots.end())
        slot->second.shown = shown;
}

std::vector<int> PageTable::codes() const
{
    std::vector<int> all;
    for (const auto& entry : slots)
        all.push_back (entry.first);
    return all;
}

int PageTable::pageOfTab (int command) const noexcept
{
    for (const auto& [code, slot] : slots)
        if (command != 0 && slot.tab == command && (slot.make || slot.page != nullptr))
            return code;
    return 0;
}

//======================================================================================================
void PageTable::takeEventsFrom (EventRouter& router)
{
    router.showEveryGroup ([this] (int group, int index, int value) { showParameter (group, index, value); });
    router.showEveryKind ([this] (const EditorEvent& event) { showEditorEvent (event); });
}

void PageTable::showParameter (int group, int index, int value) const
{
    for (const auto& entry : slots)
        if (auto* page = entry.second.page.get(); page != nullptr && page->showsGroup (group))
            page->showParameter (index, value);
}

void PageTable::showEditorEvent (const EditorEvent& event) const
{
    for (const auto& entry : slots)
        if (auto* page = entry.second.page.get())
            page->showEditorEvent (event);
}

void PageTable::refresh() const
{
    for (const auto& entry : slots)
        if (auto* page = entry.second.page.get())
            page->refresh();
}
