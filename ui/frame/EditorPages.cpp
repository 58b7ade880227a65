#include "ui/frame/EditorPages.h"
#include "ui/frame/EditorHost.h"
#include "ui/setup/RecTrn.h"

EditorPages EditorPages::standard()
{
    // Each page registers its factory here as it joins the editor.
    EditorPages pages;
    pages.makeTransferWindow = [] (EditorHost& host) { return std::make_unique<RecTrn> (host.getController()); };
    return pages;
}
