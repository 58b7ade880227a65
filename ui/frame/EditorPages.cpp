#include "ui/frame/EditorPages.h"

EditorPages EditorPages::standard()
{
    // Each page registers its factory here as it joins the editor.
    EditorPages pages;
    return pages;
}
