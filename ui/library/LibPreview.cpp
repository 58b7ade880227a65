/*
 * Reads the 16 program numbers out of a program chunk and paints them as a panel of channel rows.
 * The owner gets numbers from readChannelValues or readRecordPrograms, hands them to fillRows with
 * a lookup for names and categories, then calls showArrangement to set the title and show the
 * panel. paint only draws the filled arrays, so rows keep their contents until fillRows runs
 * again.
 */
#include "ui/library/LibPreview.h"

#include "ui/library/LibraryArtwork.h"
#include "model/MidiChannel.h"

#include <cstring>

namespace
{
    constexpr const char* chunkHeader = "TZ5PluginSettings";
    // A chunk must begin with the 17 header characters, compared without a terminator, and hold at
    // least 327 bytes; its record starts 27 bytes in.
    constexpr size_t chunkHeaderSize = 17, chunkRecordOffset = 27, chunkSize = 327;
    constexpr size_t programsOffset = 24;   // in the record: 16 big-endian program numbers
}

LibPreview::LibPreview()
    : sheet (LibraryArtwork::categorySheet())
{
    for (int c = 0; c < numChannels; ++c)
        channelLabels[(size_t) c] = juce::String (MidiChannel::toMidiChannel (c)) + ".";
}

LibPreview::Programs LibPreview::readRecordPrograms (const uint8_t* record) noexcept
{
    Programs p {};
    for (size_t c = 0; c < (size_t) numChannels; ++c)
        p[c] = record[programsOffset + 2 * c] * 256 + record[programsOffset + 2 * c + 1];
    return p;
}

std::optional<LibPreview::Programs> LibPreview::readChannelValues (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    if (bytes == nullptr || numBytes < chunkSize || std::memcmp (bytes, chunkHeader, chunkHeaderSize) != 0)
        return std::nullopt;
    return readRecordPrograms (bytes + chunkRecordOffset);
}

void LibPreview::fillRows (const std::optional<Programs>& programs, const ProgramLookup& lookup)
{
    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        // Without numbers every row shows program 0; without a lookup the name is empty and the
        // icon is category 0, sub-category 0. paddedLeft only pads, so 7 becomes "0007" while
        // 12345 stays five digits.
        const int id = programs ? (*programs)[c] : 0;
        numberTexts[c] = juce::String (id).paddedLeft ('0', 4);
        const auto info = lookup ? lookup (id) : ProgramInfo {};
        programNames[c] = info.name;
        categories[c] = info.category;
        subCategories[c] = info.subCategory;
    }
}

void LibPreview::showArrangement (const juce::String& newTitle, bool hide)
{
    blank = hide;
    // Hiding leaves the title as it was; showing repaints in place when already visible, since
    // setVisible (true) does nothing then.
    if (hide)
    {
        setVisible (false);
        return;
    }
    title = newTitle;
    if (isVisible())
        repaint();
    else
        setVisible (true);
}

void LibPreview::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff373535));
    if (blank)
        return;

    const int w = getWidth();
    const juce::Font font ("Arial", 16.0f, juce::Font::plain);
    g.setFont (font);
    g.setColour (juce::Colours::white);
    g.drawFittedText (title, 12, 2, w, 30, juce::Justification::centredLeft, 1);

    g.setColour (juce::Colour (0xff7b7f94));
    for (int c = 0; c < numChannels; ++c)
    {
        const int y = 33 + 30 * c;
        g.drawEllipse (0.0f, (float) (y - 1), (float) w, 26.0f, 1.0f);
        // The icon is the sheet cell at (column * 50, row * 25), 49 x 24 pixels, drawn at x 36 in
        // its 30-pixel row.
        const auto cell = LibraryArtwork::categoryCell (categories[(size_t) c], subCategories[(size_t) c]);
        g.drawImage (sheet, 36, y, 49, 24, cell.x * 50, cell.y * 25, 49, 24);
    }

    for (int c = 0; c < numChannels; ++c)
    {
        const int y = 30 + 30 * c;
        g.setColour (juce::Colour (0xffeeeeee));
        g.drawText (channelLabels[(size_t) c], 6, y, 20, 30, juce::Justification::centredRight, true);
        g.setColour (juce::Colour (0xddeeeeee));
        g.drawText (numberTexts[(size_t) c], 96, y, 240, 30, juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (0xffeeeeee));
        g.drawText (programNames[(size_t) c], 138, y, 300, 30, juce::Justification::centredLeft, true);
    }
}
