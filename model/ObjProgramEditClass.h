#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "model/ByteView.h"
#include "model/LayerHolder.h"
#include "model/ProgramImage.h"
#include "model/SubObjLayerClass.h"
#include "model/SubObjProgramCommClass.h"

// One MIDI channel's edit copy of its program: the keyboard's image, the parsed control-entry
// tables and the parts the keyboard sends for the channel.
//
// Written on the MIDI input thread (received parts) and the message thread (selection, edits),
// read by the editor and host threads. One short lock guards the image, the part-6 block and the
// tables together, so no reader sees a half-replaced program; readers get copies. Changes are
// announced by setting the change code, then sending a change message.
class ObjProgramEditClass : public juce::Component,
                            public juce::ChangeBroadcaster
{
public:
    static constexpr int codePart4 = 33;
    static constexpr int codePart2 = 35;
    static constexpr int codePart6 = 36;
    static constexpr int minParsedArea = 20;
    static constexpr int minParsedSegment = 10;

    ObjProgramEditClass();
    ~ObjProgramEditClass() override;

    void setProgramImage (std::vector<uint8_t> image);
    std::vector<uint8_t> getProgramImage() const;
    int getImageSize() const;

    juce::String getProgramName() const;
    std::vector<uint8_t> getCommonBytes() const;
    std::array<uint8_t, ProgramImage::commonSize> getCommonByteArray() const;
    int getCategory() const;
    int getLayerCount() const;
    int getVptAreaStart() const;
    int getVptAreaSize() const;
    int getPostVptBlockSize() const;
    bool isOrganProgram() const;

    // A received layer part goes to the layer sub-object at that index; the edit creates none, so
    // a part for a missing layer is dropped and nothing else changes.
    void setLayerData (ByteView block, int layerIndex);
    int getLayerCountHeld() const;
    void notifyPart2();
    void notifyPart4();
    void setPart6Block (std::vector<uint8_t> block);
    std::vector<uint8_t> getPart6Block() const;

    // Fills list 4 and the assignments from the image's virtual parameter area (emptied first,
    // so a program without an area never shows the previous program's entries).
    void parseProgramImage();
    void parseAux1Segment (ByteView block)    { parseSegment (block, 1); }
    void parseAux2Segment (ByteView block)    { parseSegment (block, 2); }
    void parseInsertSegment (ByteView block)  { parseSegment (block, 3); }

    int getByte111Low() const;
    int getByte112Low() const;
    int getByte111Top() const;
    int getByte112Top() const;
    void setByte111Low (int value);
    void setByte112Low (int value);
    void setByte111Top (int value);
    void setByte112Top (int value);
    void setByte108Bit (int bit, int value);
    void setByte61Bit (int bit, int value);
    void setImageByte (int pos, int value);
    int getImageByte (int pos) const;

    int getChangeCode() const noexcept                 { return changeCode.load(); }
    LayerHolder& getLayerHolder() noexcept             { return layerHolder; }
    const LayerHolder& getLayerHolder() const noexcept { return layerHolder; }
    SubObjProgramCommClass& getCommonSubObject() noexcept { return *common; }

private:
    void notify (int code);
    void parseSegment (ByteView block, int list);
    void setLowBits (int pos, int value);
    void setBit (int pos, int bit, int value);

    juce::CriticalSection guard;
    LayerHolder layerHolder { guard };
    std::unique_ptr<SubObjProgramCommClass> common;
    std::vector<std::unique_ptr<SubObjLayerClass>> layers;
    std::vector<uint8_t> part6Block;
    std::atomic<int> changeCode { 0 };
    std::vector<uint8_t> image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ObjProgramEditClass)
};
