#pragma once

#include "model/ObjBankClass.h"
#include "model/ProgramImage.h"

// The program bank (object type 138), with the readers of stored program images. Single bytes come
// through the store's byte reader; the virtual parameter area and the assignment block are found
// with the same layout rules as the program edit's (one area position for every layer count).
class ObjProgramBankClass : public ObjBankClass
{
public:
    ObjProgramBankClass() = default;

    int getLayerCount (int id) const              { return (int8_t) store.readByte (id, ProgramImage::layerCountOffset); }
    bool isOrganProgram (int id) const            { return store.readByte (id, ProgramImage::organMarkerOffset) == 'x'; }
    juce::String getArchitectureName (int id) const { return isOrganProgram (id) ? "QD7" : "IRBE"; }
    // The name and categories as the store reads them, for every page alike.
    int getCategory (int id) const                { return store.getCategory (id); }
    int getSubCategory (int id) const             { return store.getSubCategory (id); }
    bool hasObject (int id) const                 { return store.hasObject (id); }
    int getObjectOffset (int id) const            { return store.getObjectOffset (id); }

    juce::String getProgramName (int id) const    { return store.getObjectName (id); }
    juce::MemoryBlock getCommonBlock (int id) const { return readRange (id, ProgramImage::commonStart, ProgramImage::commonSize); }

    int getVptAreaSize (int id) const             { return (int) ProgramImage::vptAreaSize (store.getObject (id)); }
    juce::MemoryBlock getVptArea (int id) const   { return toBlock (ProgramImage::vptArea (store.getObject (id))); }
    int getPostVptBlockSize (int id) const        { return (int) ProgramImage::postVptBlockSize (store.getObject (id)); }
    juce::MemoryBlock getPostVptBlock (int id) const { return toBlock (ProgramImage::postVptBlock (store.getObject (id))); }

private:
    juce::MemoryBlock readRange (int id, int start, int count) const
    {
        juce::MemoryBlock b ((size_t) count, true);
        for (int i = 0; i < count; ++i)
            static_cast<uint8_t*> (b.getData())[i] = store.readByte (id, start + i);
        return b;
    }

    static juce::MemoryBlock toBlock (const std::vector<uint8_t>& v) { return { v.data(), v.size() }; }
};
