#include "store/SettingsFile.h"
#include "store/DataFolder.h"

#include <string_view>

juce::StringArray SettingsFile::makeDefaultSettings()
{
    juce::StringArray list;
    list.add ("1.1.0 - 0 3 7");             // 0: version text
    for (int i = 1; i <= 3; ++i)
        list.add ("-1");
    list.add ("100");                       // 4
    list.add ("0");                         // 5
    list.add ({});                          // 6, 7: editor size, written by the editor
    list.add ({});
    list.add ("1");                         // 8: host MIDI thru to the keyboard port
    while (list.size() < 47)
        list.add ("0");                     // 9..46
    list.add ("1");                         // 47: program change with automation
    while (list.size() < numEntries)
        list.add ("0");                     // 48..54
    return list;
}

juce::String SettingsFile::joinSettingsText (const juce::StringArray& list)
{
    juce::String text;
    for (const auto& entry : list)
        text << "^|" << entry << "|^";
    return text;
}

juce::StringArray SettingsFile::parseSettingsText (const juce::String& text)
{
    // Searched as UTF-8 bytes in one pass: the markers are ASCII, which no byte of a longer character
    // can match, and every search starts where the last one ended.
    const std::string_view bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    juce::StringArray list;
    size_t pos = 0;
    for (;;)
    {
        const auto start = bytes.find ("^|", pos);
        if (start == std::string_view::npos)
            break;
        const auto end = bytes.find ("|^", start + 2);
        if (end == std::string_view::npos)
            break;
        list.add (juce::String::fromUTF8 (bytes.data() + start + 2, (int) (end - start - 2)));
        pos = end + 1;
    }
    return list;
}

juce::String SettingsFile::settingsTextFrom (const juce::MemoryBlock& bytes)
{
    // The decoding a whole-file text read does (byte-order marks, UTF-16).
    auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
    return text.length() < 6 ? juce::String() : text;
}

juce::String SettingsFile::readSettingsText (const juce::File& file)
{
    return settingsTextFrom (DataFolder::readFile (file, DataFolder::maxSmallFileBytes).bytes);
}

juce::MemoryBlock SettingsFile::settingsBytes (const juce::String& text)
{
    juce::String converted;
    converted.preallocateBytes (text.getNumBytesAsUTF8() + 64);
    juce::juce_wchar previous = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '\n' && previous != '\r')
            converted << '\r';
        converted << juce::String::charToString (c);
        previous = c;
    }
    return juce::MemoryBlock (converted.toRawUTF8(), converted.getNumBytesAsUTF8());
}

bool SettingsFile::writeSettingsText (const juce::String& text, const juce::File& file)
{
    return DataFolder::writeBlockToFile (settingsBytes (text), file);
}

void SettingsFile::loadSaveSettings (Mode mode, juce::StringArray& list, uint8_t& settingsReset,
                                     const juce::File& file, DataFileGuard& files)
{
    if (files.isHeld (file))
    {
        // Found unreadable before: its content is the user's, whatever this instance runs on.
        if (mode == load)
            list = makeDefaultSettings();
        return;
    }

    if (mode == save)
    {
        if (! file.existsAsFile())
            list = makeDefaultSettings();
        files.write (settingsBytes (joinSettingsText (list)), file);
        return;
    }

    auto read = files.read (file, DataFolder::maxSmallFileBytes);
    if (read.status == DataFolder::ReadStatus::unreadable)
    {
        list = makeDefaultSettings();
        return;
    }
    if (read.status == DataFolder::ReadStatus::absent)
    {
        // Created with the defaults, then read as any file (a folder that takes no file gives none).
        list = makeDefaultSettings();
        files.write (settingsBytes (joinSettingsText (list)), file);
        read = files.read (file, DataFolder::maxSmallFileBytes);
    }

    auto entries = parseSettingsText (settingsTextFrom (read.bytes));
    if (entries.size() <= 2)
    {
        list = makeDefaultSettings();
        settingsReset = 1;
        return;
    }

    entries.removeRange (numEntries, entries.size());
    while (entries.size() < numEntries)
        entries.add ("0");
    list = entries;
}
