#include "ui/frame/EditorPages.h"

#include "ui/library/Lib_Manager_Comp.h"
#include "ui/pages/ChMixerComp.h"
#include "ui/selectors/PrgSelClass.h"

EditorPages EditorPages::standard()
{
    // Each page registers its factory here as it joins the editor.
    EditorPages pages;
    pages.makeLibraryContent = [] (EditorHost& host) { return std::make_unique<Lib_Manager_Comp> (host); };
    pages.makeMixer = [] (EditorHost& host) { return std::make_unique<ChMixerComp> (host); };
    pages.makeProgramPage = [] (EditorHost& host) { return std::make_unique<PrgSelClass> (host); };
    return pages;
}
