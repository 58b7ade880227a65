#pragma once

#include "model/ObjBankClass.h"

// The program bank (object type 138).
class ObjProgramBankClass : public ObjBankClass
{
public:
    ObjProgramBankClass() = default;
};
