#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "model/ByteView.h"
#include "model/subObjMltCommon.h"
#include "model/subObjZone.h"

// The current multi: the loaded image decoded into its 462-byte common part and 16 zones.
//
// The parts from the keyboard are stored on the MIDI input thread while the editor and host threads
// read; one short lock guards the image, the sub-objects and the zone offsets together and readers
// get copies. Queries never change the image: the final-list conversion runs once, when loading.
class ObjMultiClass : public juce::Component,
                      public juce::ChangeBroadcaster
{
public:
    static constexpr int numZones = 16;
    static constexpr int commonSize = 462;
    static constexpr int zoneCountOffset = 67;
    static constexpr int nameSize = 20;
    static constexpr int namePartOffset = 23, namePartSize = 45;
    static constexpr int commonBlockOffset = 68, commonBlockSize = 394;
    static constexpr int minWalkedImage = 1000;
    static constexpr int codeNamePart = 16;
    static constexpr int codeCommonBlock = 17;

    ObjMultiClass();
    ~ObjMultiClass() override;

    void loadMulti (std::vector<uint8_t> image);

    void setNameBlock (ByteView name, ByteView block);
    void setCommonBlock (ByteView block);
    void setZoneData (ByteView block, int zoneIndex);

    // Recomputes the zone starts and sizes from the image (no conversion; nothing is kept from the
    // previous image when this one is too short to walk).
    void indexZones() const;
    int getZoneStart (int zone) const;
    int getZoneSize (int zone) const;
    std::vector<uint8_t> getSection (int zone) const;
    std::vector<uint8_t> getCommonBytes() const;

    int getMultiParameter (int section, int zone, int parameter) const;

    // A zone edit the keyboard was sent, by the last byte of its address: 14 the program, 15 the low
    // key, 16 the high key. The current multi then holds what the keyboard holds; other addresses,
    // and zones or bytes the image does not hold, change nothing.
    void applyZoneEdit (int zone, int address, int value);
    // Whether a multi was loaded at all.
    bool hasImage() const;

    // The zone count of the common part (byte 67), at most 16.
    int getZoneCount() const;
    std::vector<uint8_t> getImage() const;
    std::vector<uint8_t> getCommonBlock() const;
    std::vector<uint8_t> getZoneData (int zone) const;
    subObjZone::Positions getZonePositions (int zone) const;
    bool isZoneConverted (int zone) const;
    int getChangeCode() const noexcept   { return changeCode.load(); }

private:
    struct Walked { std::array<int, numZones> starts {}, sizes {}; int count = 0; };
    // Walks the image's zones. Given writable bytes, it converts each zone's final list in place as
    // it finds it and records which zones it converted.
    static Walked walkImage (ByteView bytes, uint8_t* writable, std::array<bool, numZones>* convertedZones);
    void notify (int code);
    int commonZoneCountByte() const;
    int readCommonParameter (int section, int parameter) const;
    int readZoneParameter (int section, int zone, int parameter) const;

    juce::CriticalSection guard;
    std::unique_ptr<subObjMltCommon> common;
    std::array<std::unique_ptr<subObjZone>, numZones> zones;
    std::array<bool, numZones> converted {};
    std::atomic<int> changeCode { 0 };
    std::vector<uint8_t> image;
    // An index of the image, rebuilt by indexZones().
    mutable std::vector<int> zoneStarts, zoneSizes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ObjMultiClass)
};
