/*
 * Accessors for one channel's program edit. Every reader takes the one lock, reads the image
 * through ProgramImage's layout helpers and returns a copy; every writer edits under the same
 * lock. Received parts are stored under the lock and announced after it is released, by notify.
 * setProgramImage only replaces the bytes, so parseProgramImage must follow it for the tables to
 * match the new image. The byte and bit setters ignore positions outside the image.
 */
#include "model/ObjProgramEditClass.h"

ObjProgramEditClass::ObjProgramEditClass()
    : common (std::make_unique<SubObjProgramCommClass>())
{
}

ObjProgramEditClass::~ObjProgramEditClass() = default;

void ObjProgramEditClass::notify (int code)
{
    // The code is stored before the message is sent, so a listener that reads getChangeCode when
    // the message arrives finds this code or a later one.
    changeCode = code;
    sendChangeMessage();
}

void ObjProgramEditClass::setProgramImage (std::vector<uint8_t> newImage)
{
    const juce::ScopedLock sl (guard);
    // Swapping takes the caller's vector without a copy. The previous image leaves with the
    // parameter, after the lock is released. Nothing is reparsed here.
    image.swap (newImage);
}

std::vector<uint8_t> ObjProgramEditClass::getProgramImage() const
{
    const juce::ScopedLock sl (guard);
    return image;
}

int ObjProgramEditClass::getImageSize() const
{
    const juce::ScopedLock sl (guard);
    return (int) image.size();
}

juce::String ObjProgramEditClass::getProgramName() const
{
    const juce::ScopedLock sl (guard);
    return ProgramImage::nameText (image);
}

std::vector<uint8_t> ObjProgramEditClass::getCommonBytes() const
{
    const juce::ScopedLock sl (guard);
    return ProgramImage::commonBlock (image);
}

std::array<uint8_t, ProgramImage::commonSize> ObjProgramEditClass::getCommonByteArray() const
{
    // Zero-filled first, so a common block shorter than commonSize leaves the remaining bytes
    // zero.
    std::array<uint8_t, ProgramImage::commonSize> out {};
    const auto block = getCommonBytes();
    std::copy (block.begin(), block.end(), out.begin());
    return out;
}

int ObjProgramEditClass::getCategory() const
{
    const juce::ScopedLock sl (guard);
    return ProgramImage::category (image);
}

int ObjProgramEditClass::getLayerCount() const
{
    const juce::ScopedLock sl (guard);
    return ProgramImage::layerCount (image);
}

int ObjProgramEditClass::getVptAreaStart() const
{
    const juce::ScopedLock sl (guard);
    return (int) ProgramImage::vptAreaStart (image);
}

int ObjProgramEditClass::getVptAreaSize() const
{
    const juce::ScopedLock sl (guard);
    return (int) ProgramImage::vptAreaSize (image);
}

int ObjProgramEditClass::getPostVptBlockSize() const
{
    const juce::ScopedLock sl (guard);
    return (int) ProgramImage::postVptBlockSize (image);
}

bool ObjProgramEditClass::isOrganProgram() const
{
    const juce::ScopedLock sl (guard);
    return ProgramImage::isOrganProgram (image);
}

//======================================================================================================
void ObjProgramEditClass::setLayerData (ByteView block, int layerIndex)
{
    {
        const juce::ScopedLock sl (guard);
        if (layerIndex < 0 || (size_t) layerIndex >= layers.size())
            return;
        layers[(size_t) layerIndex]->data.assign (block.data, block.data + block.size);
    }
    // Sent outside the lock, with the layer index itself as the change code.
    notify (layerIndex);
}

int ObjProgramEditClass::getLayerCountHeld() const
{
    const juce::ScopedLock sl (guard);
    return (int) layers.size();
}

void ObjProgramEditClass::notifyPart2()  { notify (codePart2); }
void ObjProgramEditClass::notifyPart4()  { notify (codePart4); }

void ObjProgramEditClass::setPart6Block (std::vector<uint8_t> block)
{
    {
        const juce::ScopedLock sl (guard);
        part6Block.swap (block);
    }
    notify (codePart6);
}

std::vector<uint8_t> ObjProgramEditClass::getPart6Block() const
{
    const juce::ScopedLock sl (guard);
    return part6Block;
}

//======================================================================================================
void ObjProgramEditClass::parseProgramImage()
{
    const juce::ScopedLock sl (guard);
    layerHolder.clearProgramTables();

    const auto area = ProgramImage::vptArea (image);
    if (area.size() < (size_t) minParsedArea)
        return;
    // List 4 comes from the image's own area. Lists 1 to 3 come only from the received segments.
    layerHolder.parseEntryList (area, 4);

    const auto assignments = ProgramImage::postVptBlock (image);
    // A block under minParsedArea bytes is skipped, so after the clear above the assignments stay
    // empty.
    if (assignments.size() >= (size_t) minParsedArea)
        layerHolder.parseAssignBlock (assignments);
}

void ObjProgramEditClass::parseSegment (ByteView block, int list)
{
    // Segments under minParsedSegment bytes are dropped without touching the tables.
    if (block.size >= (size_t) minParsedSegment)
        layerHolder.parseEntryList (block, list);
}

//======================================================================================================
int ObjProgramEditClass::getImageByte (int pos) const
{
    const juce::ScopedLock sl (guard);
    return ByteView (image).u8 (pos);
}

void ObjProgramEditClass::setImageByte (int pos, int value)
{
    const juce::ScopedLock sl (guard);
    if (pos >= 0 && (size_t) pos < image.size())
        image[(size_t) pos] = (uint8_t) value;
}

void ObjProgramEditClass::setLowBits (int pos, int value)
{
    const juce::ScopedLock sl (guard);
    if (pos >= 0 && (size_t) pos < image.size())
        image[(size_t) pos] = (uint8_t) ((image[(size_t) pos] & 0x80) | (value & 0x7F));
}

void ObjProgramEditClass::setBit (int pos, int bit, int value)
{
    const juce::ScopedLock sl (guard);
    if (pos >= 0 && (size_t) pos < image.size())
    {
        // Every caller here passes a bit from 0 to 7. A nonzero value sets the bit and zero clears
        // it.
        const auto mask = (uint8_t) (1u << bit);
        image[(size_t) pos] = (uint8_t) (value != 0 ? (image[(size_t) pos] | mask) : (image[(size_t) pos] & ~mask));
    }
}

// Low is the seven value bits and Top is bit 7. For example, byte 0xC5 gives Low 69 (0x45) and Top
// 1.
int ObjProgramEditClass::getByte111Low() const  { return getImageByte (111) & 0x7F; }
int ObjProgramEditClass::getByte112Low() const  { return getImageByte (112) & 0x7F; }
int ObjProgramEditClass::getByte111Top() const  { return getImageByte (111) >> 7; }
int ObjProgramEditClass::getByte112Top() const  { return getImageByte (112) >> 7; }
void ObjProgramEditClass::setByte111Low (int value)  { setLowBits (111, value); }
void ObjProgramEditClass::setByte112Low (int value)  { setLowBits (112, value); }
void ObjProgramEditClass::setByte111Top (int value)  { setBit (111, 7, value); }
void ObjProgramEditClass::setByte112Top (int value)  { setBit (112, 7, value); }

void ObjProgramEditClass::setByte108Bit (int bit, int value)
{
    // Only bits 0 to 2 of byte 108 can be changed through here; any other bit number changes
    // nothing.
    if (bit >= 0 && bit <= 2)
        setBit (108, bit, value);
}

void ObjProgramEditClass::setByte61Bit (int bit, int value)
{
    // Only bits 0 to 4 of byte 61 are accepted; others are ignored.
    if (bit >= 0 && bit <= 4)
        setBit (61, bit, value);
}
