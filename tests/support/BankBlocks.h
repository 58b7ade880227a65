#pragma once

#include <juce_core/juce_core.h>

#include <map>

#include "model/ObjectBankStore.h"

namespace testsupport
{
    // A block of the given byte values.
    inline juce::MemoryBlock bytes (std::initializer_list<int> values)
    {
        juce::MemoryBlock b;
        for (int v : values)
        {
            const auto c = (uint8_t) v;
            b.append (&c, 1);
        }
        return b;
    }

    // A tagged bank block of the given type with a record for every id 1..lastId (images from the
    // map, empty slots elsewhere), as the built-in records and the bank files hold it.
    inline juce::MemoryBlock makeBankBlock (int type, const std::map<int, juce::MemoryBlock>& images, int lastId,
                                            int skipId = 0)
    {
        const auto* tags = ObjectBankStore::tagsForType (type);
        juce::MemoryOutputStream out;
        auto text = [&] (const char* s) { out.write (s, 10); };
        text (tags->header);
        for (int id = 1; id <= lastId; ++id)
        {
            if (id == skipId)
                continue;
            const auto digits = juce::String (id).paddedLeft ('0', 4);
            text (tags->openTag);
            out << digits;
            if (tags->subTag != nullptr)
                text (tags->subTag);
            if (auto it = images.find (id); it != images.end())
                out << it->second;
            if (tags->closeSubTag != nullptr)
                text (tags->closeSubTag);
            out << "<" << juce::String (tags->openTag, 9) << digits;
        }
        text (tags->trailer);
        return out.getMemoryBlock();
    }

    // An image of the given size whose first 20 bytes are the blank-padded name; the rest counts
    // up from seed.
    inline juce::MemoryBlock makeImage (int size, const juce::String& name = "Test", int seed = 1)
    {
        juce::MemoryBlock image ((size_t) size, true);
        auto* b = static_cast<uint8_t*> (image.getData());
        for (int i = 0; i < size; ++i)
            b[i] = i < 20 ? (uint8_t) (i < name.length() ? name[i] : ' ') : (uint8_t) ((seed + i) & 0x7F);
        return image;
    }
}
