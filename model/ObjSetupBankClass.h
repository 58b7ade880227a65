#pragma once

#include "model/ObjBankClass.h"
#include "model/ObjMultiClass.h"

// The multi (setup) bank (object type 155).
class ObjSetupBankClass : public ObjBankClass
{
public:
    ObjSetupBankClass() = default;

    // Makes multi id the current multi. An id without an image leaves the current multi as it is,
    // so a choice of an empty slot cannot blank what the editor shows; returns whether it loaded.
    bool loadIntoMulti (int id, ObjMultiClass& multi) const
    {
        const auto image = store.getObject (id);
        if (image.isEmpty())
            return false;
        const auto* bytes = static_cast<const uint8_t*> (image.getData());
        multi.loadMulti (std::vector<uint8_t> (bytes, bytes + image.getSize()));
        return true;
    }
};
