#pragma once

#include "model/ObjBankClass.h"

// The multi (setup) bank (object type 155).
class ObjSetupBankClass : public ObjBankClass
{
public:
    ObjSetupBankClass() = default;
};
