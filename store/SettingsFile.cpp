#include "store/SettingsFile.h"
#include "store/DataFolder.h"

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
    juce::StringArray list;
    int pos = 0;
    for (;;)
    {
        const int start = text.indexOf (pos, "^|");
        if (start < 0)
            break;
        const int end = text.indexOf (start + 2, "|^");
        if (end < 0)
            break;
        list.add (text.substring (start + 2, end));
        pos = end + 1;
    }
    return list;
}

juce::String SettingsFile::readSettingsText (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};
    auto text = file.loadFileAsString();
    return text.length() < 6 ? juce::String() : text;
}

bool SettingsFile::writeSettingsText (const juce::String& text, const juce::File& file)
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
    return DataFolder::writeBlockToFile (juce::MemoryBlock (converted.toRawUTF8(), converted.getNumBytesAsUTF8()), file);
}

void SettingsFile::loadSaveSettings (Mode mode, juce::StringArray& list, uint8_t& settingsReset,
                                     const juce::File& file)
{
    if (! file.existsAsFile())
    {
        list = makeDefaultSettings();
        writeSettingsText (joinSettingsText (list), file);
    }

    if (mode == save)
    {
        writeSettingsText (joinSettingsText (list), file);
        return;
    }

    auto entries = parseSettingsText (readSettingsText (file));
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
