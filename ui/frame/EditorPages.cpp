#include "ui/frame/EditorPages.h"
#include "ui/setup/RecTrn.h"

EditorPages EditorPages::standard()
{
    // Each page registers its factory here as it joins the editor.
    EditorPages pages;
    pages.makeTransferWindow = [] (MidiCntrState& c) { return std::make_unique<RecTrn> (c); };
    return pages;
}
