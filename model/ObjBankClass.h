#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "model/ObjectBankStore.h"

// One bank of the object model: a holder of one ObjectBankStore. The banks that are never loaded
// (only bulk receive of programs, multis and effect chains exists) are plain holders of this kind.
class ObjBankClass : public juce::Component,
                     public juce::ChangeBroadcaster
{
public:
    ObjBankClass() = default;
    ~ObjBankClass() override
    {
        deleteAllChildren();
        store.release();
    }

    ObjectBankStore store;

private:
    JUCE_DECLARE_NON_COPYABLE (ObjBankClass)
};

using ObjKeyMapClass   = ObjBankClass;
using ObjArpClass      = ObjBankClass;
using ObjPatIntClass   = ObjBankClass;
using ObjPatShiftClass = ObjBankClass;
using ObjPatVelClass   = ObjBankClass;
using ObjAlgClass      = ObjBankClass;
using ObjSampleClass   = ObjBankClass;
using ObjSongClass     = ObjBankClass;
