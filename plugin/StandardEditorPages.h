#pragma once

#include "ui/frame/EditorPages.h"

// The pages that this build of the editor carries. The plug-in knows every page; the frame that
// drives them knows their interfaces only.
EditorPages standardEditorPages();
