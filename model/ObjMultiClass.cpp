/*
 * Keeps a multi both as its whole image and as a common block plus one subObjZone per zone, all
 * under one guard. loadMulti replaces the image, walks its zones once while converting their final
 * lists in place, and gives each zone a copy of its bytes. Setters for received name, common and
 * zone blocks then change the common block or a zone and announce a change code. Readers walk the
 * image again on each call to find zone starts and sizes, and parameter reads look in the common
 * block first, falling back to the zone's own bytes.
 */
#include "model/ObjMultiClass.h"
#include "model/MultiZoneWalk.h"

ObjMultiClass::ObjMultiClass()
    : common (std::make_unique<subObjMltCommon>())
{
    // Every zone slot holds an object from the start, so zone lookups never meet null.
    for (auto& z : zones)
        z = std::make_unique<subObjZone>();
    zoneStarts.reserve (numZones);
    zoneSizes.reserve (numZones);
}

ObjMultiClass::~ObjMultiClass() = default;

void ObjMultiClass::notify (int code)
{
    // The setters call this outside the lock; the code is stored before the message, so a listener
    // can read which part changed.
    changeCode = code;
    sendChangeMessage();
}

//======================================================================================================
ObjMultiClass::Walked ObjMultiClass::walkImage (ByteView bytes, uint8_t* writable,
                                                std::array<bool, numZones>* convertedZones)
{
    Walked w;
    // An image shorter than minWalkedImage returns w untouched, so no zone is walked.
    if (bytes.size < (size_t) minWalkedImage)
        return w;

    const auto end = (int64_t) bytes.size;
    // The count byte is capped at numZones; zone j starts where zone j - 1's layout ended,
    // beginning at commonSize, and the loop stops early once a start leaves the bytes.
    w.count = std::min (bytes.u8 (zoneCountOffset), numZones);
    int64_t s = commonSize;
    for (int j = 0; j < w.count && s < end; ++j)
    {
        const auto layout = MultiZoneWalk::walk (bytes, s);
        // Final lists are rotated only when a writable buffer is passed, which in this file only
        // loadMulti does.
        if (writable != nullptr && MultiZoneWalk::rotateFinalList (writable, bytes.size, layout) && convertedZones != nullptr)
            (*convertedZones)[(size_t) j] = true;

        w.starts[(size_t) j] = (int) s;
        // A zone running past the image is clipped: start 300, layout end 420 and a 400-byte image
        // give size 100.
        w.sizes[(size_t) j] = (int) (std::min (layout.end, end) - s);
        s = layout.end;
    }
    return w;
}

void ObjMultiClass::loadMulti (std::vector<uint8_t> newImage)
{
    {
        const juce::ScopedLock sl (guard);
        // The caller's vector is swapped in, so no image copy is made, and newImage leaves holding
        // the previous image.
        image.swap (newImage);

        common->layoutFlag = true;
        // The common block is the first commonSize bytes, or fewer when the image is shorter.
        common->block.assign (image.begin(), image.begin() + (std::ptrdiff_t) std::min (image.size(), (size_t) commonSize));

        // The load is the one walk that converts the final lists; the zones get the converted bytes.
        converted.fill (false);
        // converted is cleared first, so only zones rotated by this load are flagged.
        const auto w = walkImage (image, image.data(), &converted);
        zoneStarts.assign (w.starts.begin(), w.starts.end());
        zoneSizes.assign (w.sizes.begin(), w.sizes.end());

        const ByteView view (image);
        for (int j = 0; j < numZones; ++j)
        {
            // Zones past the count are emptied, so nothing of the previous multi stays visible.
            const auto bytes = j < w.count ? view.copy (w.starts[(size_t) j], w.sizes[(size_t) j])
                                           : std::vector<uint8_t> {};
            // Zones get bytes this walk may already have rotated, passed with
            // Rotation::alreadyApplied, unlike setZoneData's Rotation::apply.
            zones[(size_t) j]->setData (bytes, subObjZone::Rotation::alreadyApplied);
        }
    }
}

void ObjMultiClass::indexZones() const
{
    // Refreshes zoneStarts and zoneSizes from the current image without rotating anything; they
    // are changed inside a const method.
    const juce::ScopedLock sl (guard);
    const auto w = walkImage (image, nullptr, nullptr);
    zoneStarts.assign (w.starts.begin(), w.starts.end());
    zoneSizes.assign (w.sizes.begin(), w.sizes.end());
}

//======================================================================================================
void ObjMultiClass::setNameBlock (ByteView name, ByteView block)
{
    {
        const juce::ScopedLock sl (guard);
        // The name is cut to nameSize bytes; a part block of any size but namePartSize is ignored,
        // yet the change is still announced.
        common->writeAt (0, name.data, std::min (name.size, (size_t) nameSize));
        if (block.size == (size_t) namePartSize)
            common->writeAt (namePartOffset, block.data, block.size);
    }
    notify (codeNamePart);
}

void ObjMultiClass::setCommonBlock (ByteView block)
{
    {
        const juce::ScopedLock sl (guard);
        // Only an exact commonBlockSize block is written, at commonBlockOffset; other sizes change
        // nothing but still notify. These writes reach common->block, not image.
        if (block.size == (size_t) commonBlockSize)
            common->writeAt (commonBlockOffset, block.data, block.size);
    }
    notify (codeCommonBlock);
}

int ObjMultiClass::commonZoneCountByte() const
{
    // Reads the count from the common block, not the image; the callers hold the guard.
    return ByteView (common->block).u8 (zoneCountOffset);
}

void ObjMultiClass::setZoneData (ByteView block, int zoneIndex)
{
    {
        const juce::ScopedLock sl (guard);
        // Zones count from 0. The bound admits the two indexes just past the count: a zone being
        // added on the keyboard can arrive before the common part that raises the count.
        if (zoneIndex < 0 || zoneIndex >= numZones || zoneIndex > commonZoneCountByte() + 1)
            return;
        // Rotation::apply hands the conversion to the zone itself, since these bytes did not pass
        // through walkImage.
        zones[(size_t) zoneIndex]->setData (block, subObjZone::Rotation::apply);
    }
    notify (zoneIndex);
}

void ObjMultiClass::applyZoneEdit (int zone, int address, int value)
{
    {
        const juce::ScopedLock sl (guard);
        if (zone < 0 || zone >= numZones)
            return;
        auto& z = *zones[(size_t) zone];
        // Offsets in the zone's bytes: the keys in its head, the program (16 bits, high byte first)
        // where its tail starts, known only for a zone indexed from a whole image.
        std::vector<std::pair<int64_t, uint8_t>> bytes;
        // Address 15 writes byte 18 and address 16 writes byte 19, clamped to 0..127; address 14
        // writes two bytes, so 300 becomes 0x01 then 0x2C. Any other address changes nothing.
        if (address == 15 || address == 16)
            bytes.push_back ({ address == 15 ? 18 : 19, (uint8_t) juce::jlimit (0, 127, value) });
        else if (address == 14 && z.positions.tailPos > 0)
            bytes = { { z.positions.tailPos, (uint8_t) ((value >> 8) & 0xFF) }, { z.positions.tailPos + 1, (uint8_t) (value & 0xFF) } };

        // The walk only finds where the zone lies in the image; nothing is rotated, and no change
        // message is sent for these edits.
        const auto w = walkImage (image, nullptr, nullptr);
        for (const auto& [offset, byte] : bytes)
        {
            if (offset < (int64_t) z.block.size())
                z.block[(size_t) offset] = byte;
            // The image keeps the same bytes, for whoever reads the multi whole.
            const int64_t at = zone < w.count ? w.starts[(size_t) zone] + offset : -1;
            // The image byte is written only when the zone is within the walked count and the
            // offset lies inside that zone's walked size.
            if (at >= 0 && offset < w.sizes[(size_t) zone] && at < (int64_t) image.size())
                image[(size_t) at] = byte;
        }
    }
}

bool ObjMultiClass::hasImage() const
{
    const juce::ScopedLock sl (guard);
    return ! image.empty();
}

//======================================================================================================
int ObjMultiClass::getZoneStart (int zone) const
{
    // Zone 0 always starts right after the common block, so it is answered without a walk.
    if (zone == 0)
        return commonSize;
    if (zone < 0 || zone >= numZones)
        return 0;
    const juce::ScopedLock sl (guard);
    // Each call walks the whole image again, so a loop over zones repeats the walk once per zone.
    return walkImage (image, nullptr, nullptr).starts[(size_t) zone];
}

int ObjMultiClass::getZoneSize (int zone) const
{
    if (zone < 0 || zone >= numZones)
        return 0;
    const juce::ScopedLock sl (guard);
    return walkImage (image, nullptr, nullptr).sizes[(size_t) zone];
}

std::vector<uint8_t> ObjMultiClass::getSection (int zone) const
{
    if (zone < 0 || zone >= numZones)
        return {};
    const juce::ScopedLock sl (guard);
    const auto w = walkImage (image, nullptr, nullptr);
    return ByteView (image).copy (w.starts[(size_t) zone], w.sizes[(size_t) zone]);
}

std::vector<uint8_t> ObjMultiClass::getCommonBytes() const
{
    const juce::ScopedLock sl (guard);
    // Taken from the image, so name and common-block writes made after the load do not show here;
    // getCommonBlock returns those.
    return ByteView (image).copy (0, commonSize);
}

int ObjMultiClass::getZoneCount() const
{
    const juce::ScopedLock sl (guard);
    // The stored count byte, capped at numZones; zones past it may still hold bytes from
    // setZoneData.
    return std::min (commonZoneCountByte(), numZones);
}

std::vector<uint8_t> ObjMultiClass::getImage() const
{
    const juce::ScopedLock sl (guard);
    return image;
}

std::vector<uint8_t> ObjMultiClass::getCommonBlock() const
{
    const juce::ScopedLock sl (guard);
    return common->block;
}

std::vector<uint8_t> ObjMultiClass::getZoneData (int zone) const
{
    if (zone < 0 || zone >= numZones)
        return {};
    const juce::ScopedLock sl (guard);
    return zones[(size_t) zone]->block;
}

subObjZone::Positions ObjMultiClass::getZonePositions (int zone) const
{
    if (zone < 0 || zone >= numZones)
        return {};
    const juce::ScopedLock sl (guard);
    return zones[(size_t) zone]->positions;
}

bool ObjMultiClass::isZoneConverted (int zone) const
{
    if (zone < 0 || zone >= numZones)
        return false;
    const juce::ScopedLock sl (guard);
    return converted[(size_t) zone];
}

//======================================================================================================
int ObjMultiClass::getMultiParameter (int section, int zone, int parameter) const
{
    const juce::ScopedLock sl (guard);
    // INT32_MIN marks a section the common block does not own; only then is the zone asked.
    const int fromCommon = readCommonParameter (section, parameter);
    if (fromCommon != INT32_MIN)
        return fromCommon;
    if (zone < 0 || zone >= numZones)
        return 0;
    return readZoneParameter (section, zone, parameter);
}

namespace
{
    int codeForSection (int section, int parameter)
    {
        // Per-zone sections map parameter p to base + p; for example, section 19 with p = 2 gives
        // 3102, which readCode reads at byte 199 + 2 * 2 = 203.
        const bool perZone = parameter >= 0 && parameter < ObjMultiClass::numZones;
        switch (section)
        {
            case 13: return perZone ? 3000 + parameter : -1;
            case 19: return perZone ? 3100 + parameter : -1;
            case 25: return perZone ? 3200 + parameter : -1;
            case 17: return perZone ? 3300 + parameter : -1;
            case 23: return perZone ? 3400 + parameter : -1;
            // These sections use the parameter itself as the code.
            case 15: case 21: case 46: return parameter;
            case 27:  return 3167;
            case 29:  return 3171;
            case 33:  return 3173;
            case 271: return 3174;
            case 272: return 3162;
            case 311: return 3175;
            case 312: return 3164;
            default:  return -1;
        }
    }

    int readCode (ByteView c, int code)
    {
        if (code >= 3000 && code < 3016)
        {
            // Example: k = 1 with byte 71 = 5 and byte 87 = 10 gives 15; byte 71 = 0 gives 0
            // whatever byte 87 holds.
            const int k = code - 3000;
            const int a = c.u8 (70 + k);
            return a == 0 ? 0 : a + c.u8 (86 + k);
        }
        if (code >= 3100 && code < 3116) return c.u8 (199 + 2 * (code - 3100));
        if (code >= 3200 && code < 3216) return c.u8 (231 + 2 * (code - 3200));
        if (code >= 3300 && code < 3316) return c.s16 (102 + 2 * (code - 3300));
        if (code >= 3400 && code < 3416) return c.s16 (134 + 2 * (code - 3400));
        switch (code)
        {
            case 3162: return c.s16 (294);
            case 3164: return c.s16 (296);
            case 3167: return c.u8 (301);
            case 3171: return c.u8 (307);
            case 3173: return c.u8 (309);
            case 3174: return c.u8 (312);
            case 3175: return c.u8 (313);
            default:   return 0;
        }
    }
}

// INT32_MIN when the section is not one of the common block's.
int ObjMultiClass::readCommonParameter (int section, int parameter) const
{
    const ByteView c (common->block);
    if (section == 3)
    {
        switch (parameter)
        {
            case 15: return c.u8 (38);
            case 16: return c.u8 (39);
            case 22: return c.u8 (46);
            case 24: return c.u8 (48);
            // These parameters are read at the byte offset equal to their own number.
            case 26: case 27: case 28: case 30: case 31: case 32: case 34: case 35: case 36:
                return c.u8 (parameter);
            default: return 0;
        }
    }
    if (section == 31)
        return c.u8 (303);

    const int code = codeForSection (section, parameter);
    if (code == -1)
    {
        // A per-zone section with an out-of-range parameter answers 0 here instead of INT32_MIN,
        // so it never falls through to a zone read.
        const bool commonSection = section == 13 || section == 19 || section == 25 || section == 17 || section == 23;
        return commonSection ? 0 : INT32_MIN;
    }
    return readCode (c, code);
}

int ObjMultiClass::readZoneParameter (int section, int zone, int parameter) const
{
    const auto& z = *zones[(size_t) zone];
    const ByteView d (z.block);
    const auto& pos = z.positions;
    // T, M and E are the zone's tail, main-block and main-end positions, all relative to the
    // zone's own bytes.
    const int64_t T = pos.tailPos, M = pos.mainPos, E = pos.mainEnd;

    switch (section)
    {
        case 43:
            switch (parameter)
            {
                case 2:  return d.s8 (2);
                case 3:  return d.u8 (3);
                case 4:  return d.s8 (5);
                case 5:  return d.s8 (6);
                case 11: return d.s16 (11);
                case 12: return d.u8 (13);
                case 13: return d.s8 (14);
                case 14: return d.s8 (15);
                case 17: return d.u8 (18);
                case 18: return d.u8 (19);
                case 19: return d.s8 (20);
                case 21: return d.s16 (21);
                case 22: return d.s8 (23);
                case 26: return d.s8 (T + 11);
                case 28: return d.s8 (T + 15);
                case 31: return d.s16 (27);
                case 33: return d.s16 (29);
                case 34: return d.u8 (31);
                case 35: return d.u8 (32);
                case 36: return d.u8 (33);
                case 37: return d.u8 (34);
                case 38: return d.u8 (35);
                case 93: return d.s16 (T);
                case 95: return d.s8 (T + 2);
                default: return 0;
            }

        case 470:
            switch (parameter)
            {
                case 1:  return d.u8 (M + 13);
                case 2:  return d.u8 (M + 15);
                case 3:  return d.u8 (M + 37);
                case 4:  return d.u8 (M + 39);
                case 5:  return d.u8 (M + 5);
                case 6:  return d.u8 (M + 4);
                case 7:  return d.u8 (M + 7);
                case 8:  return d.u8 (M + 23);
                case 9:  return d.s8 (M + 41);
                case 11: return d.u8 (M + 8);
                case 12: return d.s8 (M + 21);
                case 13: return d.u8 (M + 22);
                case 14: return d.u8 (M + 26);
                case 15: return d.u8 (M + 45);
                case 16: return d.u8 (M + 6);
                case 17: return d.u16 (M + 16);
                // Example: 12345 at M + 16 gives 12345 for parameter 17 and 45 for parameter 18.
                case 18: return d.u16 (M + 16) % 100;
                case 19: return d.u8 (M + 18);
                case 20: return d.u8 (M + 19);
                case 21: return d.u8 (M + 11);
                default: return 0;
            }

        case 4:
        {
            // This section always reads zone 0's bytes, whatever zone was asked for.
            const auto& z0 = *zones[0];
            const ByteView d0 (z0.block);
            const int64_t m0 = z0.positions.mainPos;
            const bool tooShort = ! d0.holds (m0 + 17);
            const int v = tooShort ? 0 : d0.u16 (m0 + 16);
            switch (parameter)
            {
                // Example: v = 12345 gives 123, 0 and 45 for parameters 100, 101 and 102; v = 1500
                // gives 19, 1 and 0, and so does a zone 0 too short to hold the value.
                case 100: return v / 100 >= 20 ? v / 100 : 19;
                case 101: return (tooShort || v / 100 < 20) ? 1 : 0;
                case 102: return v % 100;
                default:  return 0;
            }
        }

        case 35:
            if (parameter >= 262 && parameter <= 271)
                return d.s8 (E + parameter - 255);
            switch (parameter)
            {
                case 257: return d.s8 (E + 2);
                case 260: return (int) d.u32 (E + 3);
                case 272: case 274: return d.s8 (E + 17);
                case 273: case 275: return d.s8 (E + 18);
                case 276: return d.s16 (E + 19);
                case 278: return d.s8 (E + 23);
                case 281: return (int) d.u32 (E + 27);
                case 285: return (int) d.u32 (E + 31);
                case 288: return d.s8 (E + 33);
                case 290: return d.s16 (E + 34);
                case 291: return d.s16 (E + 36);
                case 292:
                {
                    const int w = d.s16 (E + 19);
                    // Example: 12000 gives 120, and any value of 19 or less also gives 120.
                    return w > 19 ? w / 100 : 120;
                }
                default: return 0;
            }

        case 7: case 37: case 70: case 441:
        {
            if (parameter < 0)
                return 0;
            // Parameter p selects record p / 10 and field p % 10; for example, 23 reads a signed
            // 16-bit value at R + 15 of record 2. A record past the list or the bytes gives 0.
            const auto R = MultiZoneWalk::list1Record (d, z.layout(), parameter / 10);
            if (R < 0)
                return 0;
            switch (parameter % 10)
            {
                case 0: return d.s16 (R + 3);
                case 2: return d.s16 (R + 13);
                case 3: return d.s16 (R + 15);
                case 4: return d.s8 (R + 20);
                case 5: return d.s8 (R + 22);
                case 6: return d.s8 (R + 17);
                case 7: return d.s8 (R + 2);
                default: return 0;
            }
        }

        case 39: case 41: case 111:
        {
            if (parameter < 0)
                return 0;
            // Here p / 100 is the record and p % 100 the field; for example, 312 reads record 3's
            // signed byte at R + 47.
            const auto R = MultiZoneWalk::list2Record (d, z.layout(), parameter / 100);
            if (R < 0)
                return 0;
            const int field = parameter % 100;
            if (field >= 10 && field <= 17)
                return d.s8 (R + 45 + (field - 10));
            switch (field)
            {
                case 0:  return d.s16 (R + 4);
                case 2:  return d.s16 (R + 24);
                case 3:  return d.s16 (R + 26);
                case 4:  return d.s8 (R + 32);
                case 5:  return d.s8 (R + 34);
                case 6:  return d.s8 (R + 2);
                case 7:  return d.s8 (R + 3);
                case 8:  return d.s8 (R + 53);
                case 9:  return d.s8 (R + 54);
                case 18: return d.s8 (R + 44);
                case 19: return d.s8 (R + 53);
                default: return 0;
            }
        }

        default:
            return 0;
    }
}
