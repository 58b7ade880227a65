#include <gtest/gtest.h>

#include "model/ObjectNameSource.h"
#include "model/ParDes.h"

#include <map>
#include <vector>

namespace
{
    struct Case { int code; int value; const char* text; };

    // Passes no name source, so object-name codes can show only the number.
    void expectTexts (const std::vector<Case>& cases)
    {
        for (const auto& c : cases)
            EXPECT_EQ (ParDes::getValueText (c.code, c.value, nullptr), juce::String (c.text))
                << "code " << c.code << " value " << c.value;
    }

    using Formatter = juce::String (*) (int);

    void expectList (Formatter format, const std::vector<std::pair<int, const char*>>& cases)
    {
        for (const auto& [value, text] : cases)
            EXPECT_EQ (format (value), juce::String (text)) << "value " << value;
    }

    // Listed values by name; any other value up to 127 as "MIDI n", above that nothing.
    void expectNamedOrMidi (Formatter format, const std::map<int, const char*>& listed)
    {
        // Negative values also count as "up to 127": -2 gives "MIDI -2", while an unlisted 200
        // gives an empty string.
        for (int v = -300; v <= 300; ++v)
        {
            const auto it = listed.find (v);
            const juce::String expected = it != listed.end() ? juce::String (it->second)
                                        : v <= 127 ? "MIDI " + juce::String (v) : juce::String();
            EXPECT_EQ (format (v), expected) << v;
        }
    }

    // A bank with a few named objects per type: names keep their trailing blanks.
    class FakeNames : public ObjectNameSource
    {
    public:
        // Counts every call, so a test can show a code never consulted the bank; unknown pairs
        // return an empty string.
        juce::String getObjectName (int typeCode, int id) const override
        {
            ++reads;
            const auto it = names.find ({ typeCode, id });
            return it != names.end() ? it->second : juce::String();
        }

        std::map<std::pair<int, int>, juce::String> names;
        // Mutable because getObjectName is const.
        mutable int reads = 0;
    };
}

// Codes below 100 and in 400–499 print the value, with 400 naming 0 to 2; 600–743 and 745–776
// print nothing. 744 shows value + 1 as a bank, so 31 gives "Bank 32" and -1 gives "Bank 0". 778
// treats any nonzero value as ON, 779 and 783 give -1 a word, and 2001, 2150 and INT_MAX print the
// number and a blank, or NONE for 0.
TEST (ValueText, PlainCodesUnitsAndBanks)
{
    expectTexts ({
        { 0, 0, "0" }, { 99, -7, "-7" }, { -5, 12, "12" },
        { 400, 0, "NONE" }, { 400, 1, "PROGRAM" }, { 400, 2, "MULTI" }, { 400, 3, "3" }, { 400, -1, "-1" },
        { 401, 5, "5" }, { 450, -9, "-9" }, { 499, 3, "3" },
        { 600, 5, "" }, { 743, 5, "" },
        { 744, 0, "Bank 1" }, { 744, 31, "Bank 32" }, { 744, -1, "Bank 0" },
        { 745, 1, "" }, { 776, 1, "" },
        { 777, 60, "C4" }, { 777, 0, "C-1" }, { 777, 127, "G9" },
        { 778, 0, "OFF" }, { 778, 1, "ON" }, { 778, -1, "ON" },
        { 779, 0, "0" }, { 779, 5, "5" }, { 779, -1, "OFF" },
        { 780, -12, "-12 ST" }, { 781, 50, "50 ct" }, { 782, 100, "100%" },
        { 783, 0, "0" }, { 783, -1, "NONE" },
        { 784, -6, "-6 dB" },
        { 785, 1, "" }, { 2000, 1, "" },
        { 2001, 9, "9 " }, { 2150, 9, "9 " }, { 2150, 0, "NONE" },
        { 2147483647, 3, "3 " },
    });
}

// Each code in the table reads the bank for its paired type number. The code itself shows "n name"
// and code + 1 shows the name alone; names keep their two trailing blanks.
TEST (ValueText, ObjectNamesByCodeThroughTheNameSource)
{
    FakeNames bank;
    const std::pair<int, int> typeOfCode[] = { { 2100, 138 }, { 2200, 156 }, { 2300, 112 }, { 2400, 163 },
                                               { 2500, 164 }, { 2600, 103 }, { 2700, 133 }, { 2800, 155 },
                                               { 2900, 168 } };
    for (const auto& [code, type] : typeOfCode)
        bank.names[{ type, 7 }] = "Name " + juce::String (type) + "  ";
    bank.names[{ 168, 1 }] = "Arp One";

    for (const auto& [code, type] : typeOfCode)
    {
        const auto name = "Name " + juce::String (type) + "  ";
        EXPECT_EQ (ParDes::getValueText (code, 7, &bank), "7 " + name) << code;
        EXPECT_EQ (ParDes::getValueText (code + 1, 7, &bank), name) << code + 1;
        // A missing object: its number and a blank, or nothing for the name-only codes.
        EXPECT_EQ (ParDes::getValueText (code, 8, &bank), "8 ") << code;
        // Only ids 7 and 1 are named, so 8 is a missing object.
        EXPECT_EQ (ParDes::getValueText (code + 1, 8, &bank), "") << code + 1;
        EXPECT_EQ (ParDes::getValueText (code, 0, &bank), "NONE") << code;
        // Both 0 and -5 give NONE without reading a name.
        EXPECT_EQ (ParDes::getValueText (code + 1, -5, &bank), "NONE") << code + 1;
    }

    // 2102 behaves like 2100.
    EXPECT_EQ (ParDes::getValueText (2102, 7, &bank), "7 Name 138  ");
    // 2900 with value 1 is a fixed text, while 2901 with value 1 reads the bank name.
    EXPECT_EQ (ParDes::getValueText (2900, 1, &bank), "Edited Arp");
    EXPECT_EQ (ParDes::getValueText (2901, 1, &bank), "Arp One");

    // Without a bank the number-and-name codes still show the number.
    EXPECT_EQ (ParDes::getValueText (2100, 12, nullptr), "12 ");
    EXPECT_EQ (ParDes::getValueText (2101, 12, nullptr), "");

    // Codes that name no bank never read one.
    bank.reads = 0;
    // 2150 is not in the code table above, so it shows just the number.
    EXPECT_EQ (ParDes::getValueText (2150, 7, &bank), "7 ");
    EXPECT_EQ (ParDes::getValueText (2900, 1, &bank), "Edited Arp");
    EXPECT_EQ (bank.reads, 0);
}

// Several codes reuse other formatters: 104 gives cents (20 → "22 ct"), 105 a controller name (139
// → "Multi Incr") and 103 a key rate. Levels at 118, 119 and 126 show value − 96 dB, so 100 → 4 dB
// and 1 → -95 dB; 0 means OFF at 118, and 0 and 1 name units at 126. 107 prints the pan magnitude
// with an L: or R: side. 131 shows value − 1 past its names, so 5 → "4".
TEST (ValueText, CommonBlock)
{
    expectTexts ({
        { 100, -3, "-3" }, { 102, 4, "4" }, { 110, 1, "1" }, { 199, 9, "9" },
        { 103, 0, "1.0 Key/s" }, { 104, 20, "22 ct" }, { 105, 139, "Multi Incr" },
        { 106, 0, "Fixed" }, { 106, 1, "+MIDI" }, { 106, 2, "1.4 Key/s" },
        { 107, 0, "< 0 >" }, { 107, 12, "R: 12" }, { 107, -12, "L: 12" },
        { 108, -3, "-3 dB" },
        { 109, 0, "OFF" }, { 109, 1, "Zent 1" }, { 109, 2, "Zent 2" }, { 109, 3, "3 dB" },
        { 112, 4, "" }, { 117, 4, "" }, { 123, 4, "" }, { 124, 4, "" }, { 125, 4, "" }, { 127, 4, "" },
        { 118, 0, "OFF" }, { 118, 96, "0 dB" }, { 119, 100, "4 dB" }, { 119, 1, "-95 dB" },
        { 120, 0, "Pre" }, { 120, 3, "Post" }, { 121, 0, "A" }, { 121, -1, "B" },
        { 122, 0, "OFF" }, { 122, -1, "ON" },
        { 126, 0, "dB" }, { 126, 1, "%" }, { 126, 90, "-6 dB" },
        { 130, -1, "Current" }, { 130, 0, "Auto" }, { 130, 3, "Channel 3" },
        { 131, -1, "Switch" }, { 131, 0, "Arp" }, { 131, 1, "CC Sequencer" }, { 131, 2, "Note/Chords" },
        { 131, 3, "2" }, { 131, 5, "4" },
        { 132, -1, "None" }, { 132, 0, "C -1" }, { 132, 61, "C# 4" }, { 132, 71, "B 4" },
        { 134, 0, "Off" }, { 134, 2, "On" },
        { 135, -1, "Per Note" }, { 135, 0, "Auto" }, { 135, 7, "7" },
    });
}

// 254 and 259 reuse the cents scale, whose table ends at 123, so 124 is blank. 209, 214, 243 and
// 249 are controller names, and 200 has none. Unlisted codes such as 201 print the number, and the
// codes in the second and third rows print nothing.
TEST (ValueText, ChannelBlock)
{
    expectTexts ({
        { 200, -1, "-1" }, { 201, 5, "5" }, { 215, 5, "5" }, { 220, 5, "5" }, { 241, 5, "5" }, { 262, 5, "5" },
        { 264, 5, "5" }, { 299, 5, "5" },
        { 202, 5, "" }, { 203, 5, "" }, { 205, 5, "" }, { 208, 5, "" }, { 216, 5, "" }, { 219, 5, "" },
        { 221, 5, "" }, { 240, 5, "" }, { 242, 5, "" }, { 244, 5, "" }, { 246, 5, "" }, { 248, 5, "" },
        { 250, 5, "" }, { 251, 5, "" }, { 253, 5, "" }, { 257, 5, "" }, { 258, 5, "" }, { 263, 5, "" },
        { 204, -20, "-20 ct" }, { 254, 123, "7200 ct" }, { 259, 124, "" },
        { 206, 0, "OFF" }, { 206, 2, "ON" },
        { 207, -12, "-12 ST" }, { 255, 2, "2 ST" },
        { 209, 7, "Volume" }, { 214, -1, "NONE" }, { 243, 1, "Mod Wheel" }, { 249, 64, "Sustain" },
        { 252, 200, "" },
        { 245, -6, "-6 dB" }, { 256, 3, "3 ct" },
        { 260, 0, "OFF" }, { 260, 4, "ON" }, { 261, 0, "Pre" }, { 261, 1, "Post" },
    });
}

// Many master codes reuse the unit formatters below: 303 2 → 0.2 mS and 305 255 → 230 mS (fine
// ms), 307 102 → 144 mS, 308 24 → 0.048, 309 57 → 440 Hz, 310 84 → 19.5:1, 311 -128 → OFF. 324
// shows value + 1 as a channel, and 358 shows value + 1 except -1 (ALL). 339, 340, 377 and 378
// give NONE for -1, PER KEY below that, and the number past the list. 355 maps 1–16 to Riff n and
// 18–33 to Arp value − 17.
TEST (ValueText, MasterBlock)
{
    expectTexts ({
        { 300, 4, "4" }, { 302, 4, "4" }, { 316, 4, "4" }, { 322, 4, "4" }, { 323, 4, "4" }, { 325, 4, "4" },
        { 326, 4, "4" }, { 334, 4, "4" }, { 335, 4, "4" }, { 345, 4, "4" }, { 351, 4, "4" }, { 360, 4, "4" },
        { 362, 4, "4" }, { 374, 4, "4" }, { 386, 4, "4" }, { 399, 4, "4" },
        { 338, 4, "" }, { 341, 4, "" }, { 342, 4, "" }, { 343, 4, "" }, { 367, 4, "" }, { 369, 4, "" },
        { 303, 0, "MASTER" }, { 303, 1, "MULTI" }, { 303, 2, "0.2 mS" },
        { 304, 0, "EQ=>Compressor" }, { 304, 1, "Compressor=>EQ" }, { 304, 100, "10 mS" },
        { 305, 0, "Master FX Enabled" }, { 305, 1, "Master FX Bypassed" }, { 305, 255, "230 mS" },
        { 306, 0, "0 mS" }, { 307, 102, "144 mS" }, { 308, 24, "0.048" }, { 309, 57, "440 Hz" },
        { 310, 84, "19.5:1" }, { 311, -128, "OFF" },
        { 312, 0, "OUT" }, { 312, 1, "IN" }, { 312, 2, "RIGHT" }, { 312, 3, "" }, { 312, -1, "" },
        { 313, 0, "L+R" }, { 313, 1, "LEFT" }, { 313, 2, "RIGHT" }, { 313, 3, "" },
        { 314, 0, "(L + R) / 2" }, { 314, 1, "LEFT" }, { 314, 2, "RIGHT" }, { 314, 3, "" },
        { 315, 0, "N" }, { 315, 1, "(Y)" }, { 315, 2, "Y" }, { 315, 3, "" },
        { 317, 0, "Auto" }, { 317, 1, "A" }, { 317, 2, "B" }, { 317, 3, "" },
        { 318, 0, "NO" }, { 318, 1, "YES" }, { 318, 2, "Breath" }, { 318, -1, "NONE" },
        { 319, 32, "Bank MSB" }, { 337, 12, "MIDI 12" },
        { 320, 0, "Zone Mutes " }, { 320, 1, "QD7 Control" }, { 320, 2, "Once" }, { 320, 3, "" },
        { 321, 0, "None" }, { 321, 1, "Forever" }, { 321, 2, "Once" }, { 321, 3, "" },
        { 324, 0, "Channel 1" }, { 324, 15, "Channel 16" },
        { 327, 1, "Muted" }, { 327, 2, "Active" }, { 327, 5, "Solo + Muted" }, { 327, 6, "Solo" },
        { 327, 0, "" }, { 327, 3, "" }, { 327, 4, "" }, { 327, 7, "" },
        { 328, 0, "" }, { 328, 1, "LOCAL" }, { 328, 2, "MIDI" }, { 328, 3, "MIDI+LOCAL" }, { 328, 4, "USB_MIDI" },
        { 328, 5, "USB_MIDI+LOCAL" }, { 328, 6, "USB_MIDI MIDI" }, { 328, 7, "USB_MIDI+MIDI+LOCAL" }, { 328, 8, "" },
        { 329, 0, "---" }, { 329, 1, "Ctl 0" }, { 329, 2, "Ctl 32" }, { 329, 3, "Ctl 0/32" }, { 329, 4, "ZM7300" },
        { 329, 5, "" }, { 329, -1, "" },
        { 330, -1, "NONE" }, { 330, -2, "-2" }, { 330, 3, "3" },
        { 331, -2, "-2 ST" },
        { 332, -1, "" }, { 332, 0, "OFF" }, { 332, 1, "Linear" }, { 332, 2, "1 of 2" }, { 332, 3, "2 of 2" },
        { 332, 4, "1 of 3" }, { 332, 5, "2 of 3" }, { 332, 6, "3 of 3" }, { 332, 7, "1 of 4" }, { 332, 8, "2 of 4" },
        { 332, 9, "3 of 4" }, { 332, 10, "4 of 4" }, { 332, 11, "Inverse" }, { 332, 12, "Constant" }, { 332, 13, "" },
        { 333, 50, "50%" }, { 366, -5, "-5%" },
        { 336, 0, "" }, { 336, 1, "Linear" }, { 336, 2, "Compress" }, { 336, 3, "Expand" }, { 336, 4, "Crossfade" },
        { 336, 5, "Bump" }, { 336, 6, "Rvrs Linear" }, { 336, 7, "Rvrs Expand" }, { 336, 8, "Rvrs Compress" },
        { 336, 9, "Rvrs Crossfade" }, { 336, 10, "" },
        { 339, 0, "Absolute" }, { 339, 1, "Relative" }, { 339, 2, "Compress" }, { 339, 9, "Rvrs Crossfade" },
        { 339, -1, "NONE" }, { 339, -2, "PER KEY" }, { 339, -5, "PER KEY" }, { 339, 10, "10" },
        { 340, 0, "One Section" }, { 340, 1, "Three Sections" }, { 340, 2, "Compress" }, { 340, -1, "NONE" },
        { 340, -3, "PER KEY" }, { 340, 11, "11" },
        { 344, 0, "OFF" }, { 344, 3, "Arp 3" },
        { 352, -1, "PROG" }, { 352, 0, "0 ST" }, { 353, -1, "PROG" }, { 353, 7, "7 ct" },
        { 354, -1, "NONE" }, { 354, 0, "0" },
        { 355, -1, "" }, { 355, 0, "First Available" }, { 355, 1, "Riff 1" }, { 355, 16, "Riff 16" },
        { 355, 17, "Main Seq." }, { 355, 18, "Arp 1" }, { 355, 33, "Arp 16" }, { 355, 34, "First Riff Avl" },
        { 355, 35, "First Arp Avl" }, { 355, 36, "" },
        { 356, 16, "1/16" },
        { 357, -1, "" }, { 357, 0, "-----" }, { 357, 1, "Down Beat" }, { 357, 2, "Any Beat" },
        { 357, 3, "DownBeat Wait" }, { 357, 4, "Any Beat Wait" }, { 357, 5, "Start" }, { 357, 6, "Loop" },
        { 357, 7, "Stop" }, { 357, 8, "Start Wait" }, { 357, 9, "Loop Wait" }, { 357, 10, "Stop Wait" },
        { 357, 11, "" },
        { 358, -1, "ALL" }, { 358, 0, "1" }, { 358, -2, "-1" },
        { 359, 120, "120 bpm" },
        { 363, -1, "NONE" }, { 363, 61, "C#4" },
        { 364, -1, "PRG" }, { 364, -2, "-2" },
        { 365, 0, "OFF" }, { 365, -1, "ON" },
        { 368, 0, "Internal" }, { 368, 1, "External" }, { 368, 2, "" },
        { 370, 0, "AUTO" }, { 370, 4, "4" },
        { 371, 0, "This Zone" }, { 371, 1, "All Zones" }, { 371, 2, "PRE" }, { 371, 3, "" },
        { 372, 0, "Start/Stop" }, { 372, 1, "One Shot" }, { 372, 2, "PRE" }, { 372, 3, "" },
        { 373, 0, "Parameter" }, { 373, 1, "Controller" }, { 373, 2, "PRE" }, { 373, -1, "" },
        { 375, 0, "PRG" }, { 375, 1, "POST" }, { 375, 2, "PRE" }, { 375, 3, "" },
        { 376, 1, "1 Local + MIDI" },
        { 377, 0, "Momentary" }, { 377, 1, "Linear" }, { 377, 9, "Rvrs Crossfade" }, { 377, -1, "NONE" },
        { 377, -2, "PER KEY" }, { 377, 10, "10" },
        { 378, 0, "Momentary" }, { 378, 1, "Toggled" }, { 378, -1, "NONE" }, { 378, -2, "PER KEY" }, { 378, 2, "2" },
        { 379, 0, "OFF" }, { 379, 1, "ON" }, { 379, -1, "NONE" }, { 379, -9, "PER KEY" }, { 379, 2, "2" },
        { 380, -3, "BPM" }, { 380, -2, "SEQUENCE" }, { 380, -1, "MULTI" }, { 380, 0, "EXTERNAL" }, { 380, 120, "BPM" },
        { 381, 254, "Slider 9 + Sw 9" },
        { 382, -1, "OFF" }, { 382, 0, "MIDI CC" }, { 382, 1, "Chord" }, { 382, -2, "PER KEY" }, { 382, 2, "2" },
        { 383, 0, "Both" }, { 383, 1, "Only SW" }, { 383, -1, "PER KEY" }, { 383, 2, "2" },
        { 384, 0, "AUTO" }, { 384, -1, "PER KEY" }, { 384, 3, "3" },
        { 385, 0, "Traditional" }, { 385, 1, "Fixed" }, { 385, -1, "Fixed" },
    });
}

// 516 pads to two digits after a dot (9 → ".09"), and 515 treats 19 and -1 as System. 513 and 519
// each give NONE for two values (-1 and 0, or 0 and 1) and print others as plain numbers. 511
// reuses the arp velocity list.
TEST (ValueText, ArpeggiatorBlock)
{
    expectTexts ({
        { 503, 4, "4" }, { 510, 4, "4" }, { 514, 4, "4" }, { 517, 4, "4" }, { 520, 4, "4" }, { 599, -4, "-4" },
        { 500, 0, "OFF" }, { 500, 5, "ON" },
        { 501, -1, "" }, { 501, 0, "Keys" }, { 501, 1, "Overplay" }, { 501, 2, "Arpeg" }, { 501, 3, "Add" },
        { 501, 4, "Auto" }, { 501, 5, "Pedals" }, { 501, 6, "AutoHold" }, { 501, 7, "1NoteAuto" },
        { 501, 8, "1NoteAutoLow" }, { 501, 9, "1NoteAutoHi" }, { 501, 10, "" },
        { 502, -1, "" }, { 502, 0, "Played" }, { 502, 1, "Upwards" }, { 502, 2, "Downwards" }, { 502, 3, "UpDown" },
        { 502, 4, "UpDown Repeat" }, { 502, 5, "Random" }, { 502, 6, "Shuffle" }, { 502, 7, "Walking" },
        { 502, 8, "Simultaneous" }, { 502, 9, "" },
        { 504, 8, "1/8" },
        { 505, -2, "" }, { 505, -1, "Off" }, { 505, 0, "Classic" }, { 505, 1, "Step Sequencer" }, { 505, 2, "" },
        { 506, -1, "" }, { 506, 0, "Stop" }, { 506, 1, "Reset" }, { 506, 2, "Unipolar" }, { 506, 3, "Bipolar" },
        { 506, 4, "Float Reset" }, { 506, 5, "Float Unipolar" }, { 506, 6, "Float Bipolar" }, { 506, 7, "" },
        { 507, 0, "Fixed" }, { 507, 1, "Pattern" }, { 507, -1, "Pattern" },
        { 508, 0, "Alg" }, { 508, 1, "Pattern" }, { 508, 2, "" },
        { 509, 75, "75%" },
        { 511, 0, "First" }, { 511, 23, "MissNotes9" }, { 511, 24, "" },
        { 512, -12, "-12 ST" },
        { 513, -2, "-2" }, { 513, -1, "NONE" }, { 513, 0, "NONE" }, { 513, 1, "Long-Short" }, { 513, 2, "Long-2Short" },
        { 513, 3, "Long-3Short" }, { 513, 4, "6 Short" }, { 513, 5, "8 Short" }, { 513, 6, "12 Short" },
        { 513, 7, "16 Short" }, { 513, 8, "8" },
        { 515, 19, "System" }, { 515, -1, "System" }, { 515, 20, "20 bpm" },
        { 516, 10, ".10" }, { 516, 9, ".09" }, { 516, 0, ".00" },
        { 518, -1, "NONE" }, { 518, 60, "C4" },
        { 519, 0, "NONE" }, { 519, 1, "NONE" }, { 519, 2, "Any Beat" }, { 519, 3, "3" }, { 519, -1, "-1" },
    });
}

// Listed values win over the fallback; unlisted ones up to 127 print "MIDI n".
TEST (ValueText, ControlSourceNames)
{
    const std::map<int, const char*> listed =
    {
        { -1, "OFF" }, { 0, "OFF" }, { 1, "Mod Wheel" }, { 2, "Breath" }, { 4, "Foot" }, { 5, "Port Time" },
        { 6, "Data" }, { 7, "Volume" }, { 8, "Balance" }, { 10, "Pan" }, { 11, "Expression" },
        { 16, "Control A" }, { 17, "Control B" }, { 18, "Control C" }, { 19, "Control D" },
        { 32, "Chan St" }, { 33, "MPress" }, { 34, "BMPRESS" }, { 35, "PWheel" }, { 36, "Bi-Mw1" },
        { 37, "AbsPw1" }, { 43, "Vol Ctl" }, { 44, "Bal Ctl" }, { 45, "Pan Ctl" }, { 46, "Chan Cnt" },
        { 47, "A Clk4" }, { 48, "~AClk4" }, { 49, "BClk4" }, { 50, "~BCkl4" }, { 51, "A CLk2" },
        { 52, "~A Ckl2" }, { 53, "BCkl2" }, { 54, "~BCkl2" }, { 55, "Tempo" }, { 56, "AClock" },
        { 57, "~A Clk" }, { 58, "BClock" }, { 59, "~ Bckl" }, { 60, "GPhase1" }, { 61, "GPhase2" },
        { 62, "GRand1" }, { 63, "GRand2" }, { 64, "Sustain" }, { 65, "Port Sw" }, { 66, "Sos Ped" },
        { 67, "Soft Ped" }, { 68, "Legato Sw" }, { 69, "Frez Pd" }, { 80, "Control E" }, { 81, "Control F" },
        { 82, "Control G" }, { 83, "Control H" }, { 91, "FX Depth" }, { 96, "Note St" }, { 97, "Key St" },
        { 98, "Key Num" }, { 99, "BKeyNum" }, { 100, "Attvel" }, { 101, "InvAVel" }, { 102, "PPress" },
        { 103, "BPPress" }, { 104, "RelVel" }, { 105, "B-AVel" }, { 106, "VTrig1" }, { 107, "VTrig2" },
        { 108, "RandV1" }, { 109, "RandV2" }, { 110, "ASR1" }, { 111, "ASR2" }, { 112, "FUN1" },
        { 113, "FUN2" }, { 114, "LFO1" }, { 115, "LFO1PH" }, { 116, "LFO2" }, { 117, "Data+MP" },
        { 118, "FUN 3" }, { 119, "FUN 4" }, { 120, "AMPENV" }, { 121, "ENV2" }, { 122, "ENV3" },
        { 123, "Loop St" }, { 124, "PB Rate" }, { 125, "Atk State" }, { 126, "Rel Stat" }, { 127, "ON" },
        { 128, "-ON" }, { 129, "GKeyNum" }, { 130, "GAttVel" }, { 131, "GLowKey" }, { 132, "GHiKey" },
        { 252, "Roll Off" }, { 253, "MPrs+MW" }, { 254, "Slider 9 + Sw 9" }, { 255, "Soft Pd+ MW" }
    };
    expectNamedOrMidi (ParDes::formatControlSourceName, listed);
    // Guards the size of the expectation table itself, so a lost row cannot quietly shrink the
    // check.
    EXPECT_EQ (listed.size(), 94u);
}

// Same rule as for control sources, but values 128 to 181 all have names, so none of them reaches
// the empty fallback.
TEST (ValueText, MidiControllerNames)
{
    const std::map<int, const char*> listed =
    {
        { -1, "NONE" }, { 0, "Bank" }, { 1, "Mod Wheel" }, { 2, "Breath" }, { 4, "Foot" },
        { 5, "Port Time" }, { 6, "Data" }, { 7, "Volume" }, { 8, "Balance" }, { 10, "Pan" },
        { 11, "Expression" }, { 16, "Control A" }, { 17, "Control B" }, { 18, "Control C" },
        { 19, "Control D" }, { 32, "Bank MSB" }, { 64, "Sustain" }, { 66, "Sostenut" }, { 67, "Soft Ped" },
        { 68, "Legato Sw" }, { 69, "Freeze" }, { 84, "Portamento" }, { 91, "GM Reverb" },
        { 93, "GM Chorus" }, { 96, "Data Incr" }, { 97, "Data Decr" }, { 98, "NRegParL" },
        { 99, "NRegParM" }, { 100, "RegParL" }, { 101, "RegParM" }, { 120, "Sound OFF" },
        { 121, "Rst Cntrs" }, { 122, "Local" }, { 123, "Notes OFF" }, { 124, "Poly" }, { 125, "Omni" },
        { 126, "Mono ON" }, { 127, "Mono OFF" }, { 128, "Pitch" }, { 129, "Pitch Rev" }, { 130, "Pitch Up" },
        { 131, "Pitch Down" }, { 132, "Pressure" }, { 133, "Tempo" }, { 134, "Key Num" }, { 135, "Key Vel" },
        { 136, "Prog Incr" }, { 137, "Prog Decr" }, { 138, "Prog Goto" }, { 139, "Multi Incr" },
        { 140, "Multi Decr" }, { 141, "Multi GoTo" }, { 142, "Start" }, { 143, "Stop" }, { 144, "Continue" },
        { 145, "Transp Up" }, { 146, "Transp Down" }, { 147, "Arp ON" }, { 148, "Unused" },
        { 149, "Mute Zn" }, { 150, "Arp Order" }, { 151, "Arp Beats" }, { 152, "Arp Shift" },
        { 153, "Arp Limit" }, { 154, "Arp Lmt Op" }, { 155, "Arp Vel" }, { 156, "Arp Dur" },
        { 157, "Latch" }, { 158, "Latch 2" }, { 159, "Arp Gliss" }, { 160, "Sus Latch" }, { 161, "Panic" },
        { 162, "Solo Zone" }, { 163, "Unused" }, { 164, "Unused" }, { 165, "Unused" }, { 166, "Unused" },
        { 167, "Unused" }, { 168, "Tap Tempo" }, { 169, "QD7 Mutes" }, { 170, "-Arp Shift" },
        { 171, "Shift Patt" }, { 172, "Shift Bank" }, { 173, "Vel Patt" }, { 174, "Vel Bank" },
        { 175, "Vel Fixed" }, { 176, "Shift Key Num" }, { 177, "Shift Key" }, { 178, "Shift Key Num+Vel" },
        { 179, "Favorites" }, { 180, "ChInt" }, { 181, "ChIntKey" }

    };
    expectNamedOrMidi (ParDes::formatMidiControllerName, listed);
    // 128 to 181 are all named: no value above 127 falls back to a number.
    for (int v = 128; v <= 181; ++v)
        EXPECT_TRUE (listed.count (v)) << v;
}

// Value 4 shows the literal text "MIDI 109"; -1 and 24 lie outside the table.
TEST (ValueText, ArpVelocityModes)
{
    expectList (ParDes::formatArpVelocityMode, {
        { -1, "" }, { 0, "First" }, { 1, "Played" }, { 2, "Last" }, { 3, "Aftertouch" }, { 4, "MIDI 109" },
        { 5, "Fixed" }, { 6, "Pattern" }, { 7, "Human1" }, { 8, "Human2" }, { 9, "Human3" }, { 10, "Human4" },
        { 11, "Chimp1" }, { 12, "Chimp2" }, { 13, "Chimp3" }, { 14, "Chimp4" }, { 15, "MissNotes1" },
        { 16, "MissNotes2" }, { 17, "MissNotes3" }, { 18, "MissNotes4" }, { 19, "MissNotes5" },
        { 20, "MissNotes6" }, { 21, "MissNotes7" }, { 22, "MissNotes8" }, { 23, "MissNotes9" }, { 24, "" },
    });
}

// After an irregular start up to 24, the steps widen per band: 25–34 by 0.005 from 0.050, 35–44 by
// 0.01 from 0.10, 45–59 by 0.02 from 0.20, and 60–151 by 0.05 from 0.50. So 100 gives 0.50 + 40 ×
// 0.05 = 2.50; 152 and negatives are blank.
TEST (ValueText, TimesInSeconds)
{
    expectList (ParDes::formatTimeValue, {
        { -1, "" },
        { 0, "0.010" }, { 1, "0.010" }, { 2, "0.011" }, { 3, "0.013" }, { 4, "0.014" }, { 5, "0.015" },
        { 6, "0.015" }, { 7, "0.016" }, { 8, "0.018" }, { 9, "0.019" }, { 10, "0.020" }, { 11, "0.021" },
        { 12, "0.024" }, { 13, "0.025" }, { 14, "0.028" }, { 15, "0.030" }, { 16, "0.031" }, { 17, "0.034" },
        { 18, "0.035" }, { 19, "0.038" }, { 20, "0.040" }, { 21, "0.041" }, { 22, "0.044" }, { 23, "0.045" },
        { 24, "0.048" },
        { 25, "0.050" }, { 26, "0.055" }, { 34, "0.095" },
        { 35, "0.10" }, { 36, "0.11" }, { 44, "0.19" },
        { 45, "0.20" }, { 46, "0.22" }, { 59, "0.48" },
        { 60, "0.50" }, { 61, "0.55" }, { 100, "2.50" }, { 151, "5.05" },
        { 152, "" },
    });
}

// 0–39 step 0.1 from 1, 40–64 step 0.2 from 5, and 65–84 step 0.5 from 10, followed by fixed
// values up to INF at 89. Whole ratios below 85 drop ".0" ("2:1", "10:1"), while the fixed ones
// keep it ("20.0:1").
TEST (ValueText, CompressorRatios)
{
    expectList (ParDes::formatCompressorRatio, {
        { -1, "" }, { 0, "1:1" }, { 1, "1.1:1" }, { 10, "2:1" }, { 39, "4.9:1" },
        { 40, "5:1" }, { 41, "5.2:1" }, { 64, "9.8:1" },
        { 65, "10:1" }, { 66, "10.5:1" }, { 84, "19.5:1" },
        { 85, "20.0:1" }, { 86, "30.0:1" }, { 87, "50.0:1" }, { 88, "100.0:1" }, { 89, "INF" }, { 90, "" },
    });
}

// Twelve steps double the rate: 45 → 220, 57 → 440, 69 → 880. Values from -20 to -3 all read 8 Hz,
// and -21 and 128 read 0 Hz.
TEST (ValueText, RatesInHertz)
{
    expectList (ParDes::formatRateHz, {
        { -21, "0 Hz" }, { -20, "8 Hz" }, { -10, "8 Hz" }, { -3, "8 Hz" }, { -2, "14 Hz" },
        { -1, "15 Hz" }, { 0, "16 Hz" }, { 45, "220 Hz" }, { 57, "440 Hz" }, { 58, "466 Hz" }, { 69, "880 Hz" },
        { 127, "25088 Hz" }, { 128, "0 Hz" },
    });
}

// 0–59 count milliseconds, and 60–102 step by 2 up to 144. 103–174 restart at 140 in steps of 5 up
// to 495. Then 175–224 step 10, 225–244 step 50, and 245–255 step 100 up to 3000.
TEST (ValueText, Milliseconds)
{
    expectList (ParDes::formatMilliseconds, {
        { -1, "" }, { 0, "0 mS" }, { 59, "59 mS" },
        { 60, "60 mS" }, { 102, "144 mS" },
        { 103, "140 mS" }, { 174, "495 mS" },       // the scale steps back at 103
        { 175, "500 mS" }, { 224, "990 mS" },
        { 225, "1000 mS" }, { 244, "1950 mS" },
        { 245, "2000 mS" }, { 255, "3000 mS" }, { 256, "" },
    });
}

// 0–99 are tenths, written without ".0" when whole (10 → "1 mS"). 100–189 step 1 from 10, and
// 190–255 step 2 from 100, so 255 gives 100 + 65 × 2 = 230.
TEST (ValueText, FineMilliseconds)
{
    expectList (ParDes::formatFineMilliseconds, {
        { -1, "" }, { 0, "0 mS" }, { 1, "0.1 mS" }, { 10, "1 mS" }, { 15, "1.5 mS" }, { 99, "9.9 mS" },
        { 100, "10 mS" }, { 189, "99 mS" }, { 190, "100 mS" }, { 255, "230 mS" }, { 256, "" },
    });
}

TEST (ValueText, HalfDecibels)
{
    expectList (ParDes::formatHalfDecibel, {
        { -129, "-64.5 dB" }, { -128, "OFF" }, { -127, "-79.0 dB" }, { -100, "-52.0 dB" }, { -96, "-48.0 dB" },
        { -95, "-47.5 dB" }, { -1, "-0.5 dB" }, { 0, "0.0 dB" }, { 1, "0.5 dB" }, { 24, "12.0 dB" },
    });
}

// Up to 20 the rate is 1.0 + 0.2 per step, continuing below zero (-10 → -1.0). Each band above
// repeats the one 39 values lower at ten times the rate: 21 → 5.3, 60 → 53, 99 → 530; 32 → 11, 71
// → 110, 110 → 1100.
TEST (ValueText, KeyRates)
{
    expectList (ParDes::formatKeyRate, {
        { -10, "-1.0 Key/s" }, { -1, "0.8 Key/s" }, { 0, "1.0 Key/s" }, { 20, "5.0 Key/s" },
        { 21, "5.3 Key/s" }, { 22, "5.6 Key/s" }, { 23, "6.0 Key/s" }, { 31, "10.0 Key/s" },
        { 32, "11.0 Key/s" }, { 47, "26.0 Key/s" }, { 48, "28.0 Key/s" }, { 59, "50.0 Key/s" },
        { 60, "53.0 Key/s" }, { 61, "56.0 Key/s" }, { 62, "60.0 Key/s" }, { 70, "100.0 Key/s" },
        { 71, "110.0 Key/s" }, { 86, "260.0 Key/s" }, { 87, "280.0 Key/s" }, { 98, "500.0 Key/s" },
        { 99, "530.0 Key/s" }, { 100, "560.0 Key/s" }, { 101, "600.0 Key/s" }, { 109, "1000.0 Key/s" },
        { 110, "1100.0 Key/s" }, { 125, "2600.0 Key/s" }, { 126, "2800.0 Key/s" }, { 127, "3000.0 Key/s" },
        { 128, "" },
    });
}

// 0–19 are plain cents, and then the steps widen up to 7200 at 123; 124 is blank. Negative values
// run on past -123 (-124 → -7700). INT_MIN yields a number larger than any int, so that path must
// compute in a type wider than int.
TEST (ValueText, Cents)
{
    expectList (ParDes::formatCents, {
        { 0, "0 ct" }, { 19, "19 ct" }, { 20, "22 ct" }, { 34, "50 ct" }, { 35, "55 ct" }, { 46, "110 ct" },
        { 47, "120 ct" }, { 55, "200 ct" }, { 56, "220 ct" }, { 65, "400 ct" }, { 66, "450 ct" }, { 77, "1000 ct" },
        { 78, "1100 ct" }, { 117, "5000 ct" }, { 118, "5300 ct" }, { 119, "5500 ct" }, { 120, "6000 ct" },
        { 121, "6500 ct" }, { 122, "6700 ct" }, { 123, "7200 ct" }, { 124, "" },
        { -1, "-1 ct" }, { -20, "-20 ct" }, { -21, "-22 ct" }, { -34, "-48 ct" }, { -35, "-50 ct" },
        { -44, "-95 ct" }, { -45, "-100 ct" }, { -54, "-190 ct" }, { -55, "-200 ct" }, { -64, "-380 ct" },
        { -65, "-400 ct" }, { -76, "-950 ct" }, { -77, "-1000 ct" }, { -117, "-5000 ct" },
        { -118, "-5300 ct" }, { -119, "-5200 ct" }, { -123, "-7200 ct" },     // down, then up again
        { -124, "-7700 ct" },
        { -2147483647 - 1, "-1073741769700 ct" },
    });
}

// 1–16 give "n Local + MIDI" and 17–32 give "n − 16 MIDI" (32 → "16 MIDI"); 33 and 34 are the Any
// forms. Zero and negatives are None, and 35 is blank.
TEST (ValueText, LocalMidiModes)
{
    expectList (ParDes::formatLocalMidiMode, {
        { -5, "None" }, { 0, "None" }, { 1, "1 Local + MIDI" }, { 16, "16 Local + MIDI" }, { 17, "1 MIDI" },
        { 32, "16 MIDI" }, { 33, "Any Local + MIDI" }, { 34, "Any MIDI" }, { 35, "" },
    });
}

TEST (ValueText, NoteNamesNeverLeaveTheirTable)
{
    // The octave is value / 12 − 1 with C++ truncating division. 131 = 10 × 12 + 11 gives B9,
    // INT_MAX leaves remainder 7 (G) with octave 178956970 − 1, and -13 / 12 = -1 gives "-2".
    expectList (ParDes::formatNoteName, {
        { 0, "C-1" }, { 1, "C#-1" }, { 11, "B-1" }, { 12, "C0" }, { 60, "C4" }, { 61, "C#4" }, { 127, "G9" },
        { 131, "B9" },
        { -12, "C-2" }, { -24, "C-3" },
        // Negative values between whole octaves have no letter; the remainder is negative there.
        { -1, "-1" }, { -11, "-1" }, { -13, "-2" }, { -2147483647 - 1, "-178956971" },
        { 2147483647, "G178956969" },
    });
    // Letters carry a trailing blank for joining with an octave, as code 132 does ("C# 4"); values
    // outside 0–11 are blank.
    expectList (ParDes::formatNoteLetter, {
        { -1, "" }, { 0, "C " }, { 1, "C# " }, { 2, "D " }, { 3, "D# " }, { 4, "E " }, { 5, "F " }, { 6, "F# " },
        { 7, "G " }, { 8, "G# " }, { 9, "A " }, { 10, "A# " }, { 11, "B " }, { 12, "" },
    });
}

TEST (ValueText, OnOffAndParameterNames)
{
    expectList (ParDes::formatOnOff, { { 0, "OFF" }, { 1, "ON" }, { -1, "ON" } });

    // Names cover 200 to 217 except 214; every other index shows "Index n", negatives included.
    expectList (ParDes::getChannelParameterName, {
        { 199, "Index 199" }, { 200, "Insert" }, { 201, "Insert Out" }, { 202, "FX Alloc" }, { 203, "AUX 1 FXC" },
        { 204, "Aux 1 Level" }, { 205, "AUX 1 Out" }, { 206, "AUX 2 FXC" }, { 207, "Aux 2 Level" },
        { 208, "AUX 2 Out" }, { 209, "Pan" }, { 210, "Level" }, { 211, "Program" }, { 212, "Solo" },
        { 213, "Mute" }, { 214, "Index 214" }, { 215, "Program Bank" }, { 216, "RFU" }, { 217, "Program No." },
        { 218, "Index 218" }, { -3, "Index -3" },
    });

    expectList (ParDes::getMultiParameterName, {
        { 399, "" }, { 400, "Playing Mode" }, { 401, "Multi" }, { 402, "AUX 1 Override" },
        { 403, "AUX 1 Ovr On/Off" }, { 404, "AUX 1 Ovr Mod" }, { 405, "AUX 2 Override" },
        { 406, "AUX 2 Ovr On/Off" }, { 407, "AUX 2 Ovr Mod" }, { 408, "Multi Prog No" },
        { 409, "Multi Bank No" }, { 410, "RFU Multi" }, { 411, "" },
    });

    // 43 master names for parameters 500 to 542; 499 and 543 are blank.
    const char* master[] =
    {
        "EQ In/Out", "EQ Out Gain", "EQ Bass Freq", "EQ Bass Gain", "EQ Treb Gain", "EQ Treb Freq",
        "EQ Mid1 Gain", "EQ Mid1 Freq", "EQ Mid1 Width", "EQ Mid2 Gain", "EQ Mid2 Freq", "EQ Mid2 Width",
        "EQ Mid3 Gain", "EQ Mid3 Freq", "EQ Mid3 Width", "Cmp In/Out", "Cmp SC Input", "Cmp Fdbk Com Prs",
        "Cmp Out Gain", "Cmp ComPrsChar", "Cmp Crossover 1", "Cmp Crossover 2", "Cmp LB Attack",
        "Cmp LB Release", "Cmp LB Smth", "Cmp LB Ratio", "Cmp LB Threshold", "Cmp LB MakeUp", "Cmp MB Attack",
        "Cmp MB Release", "Cmp MB Smth", "Cmp MB Ratio", "Cmp MB Threshold", "Cmp MB MakeUp", "Cmp HB Attack",
        "Cmp HB Release", "Cmp HB Smth", "Cmp HB Ratio", "Cmp HB Threshold", "Cmp HB MakeUp", "EQ-Cmp Order",
        "EQ-Cmp Bypass", "EQ-Cmp Mode"
    };
    ASSERT_EQ (std::size (master), 43u);
    for (int i = 0; i < 43; ++i)
        EXPECT_EQ (ParDes::getMasterParameterName (500 + i), master[i]) << 500 + i;
    EXPECT_EQ (ParDes::getMasterParameterName (499), "");
    EXPECT_EQ (ParDes::getMasterParameterName (543), "");
}

// The sweep checks only that no call crashes; the expectations at the end pin a few of its
// results.
TEST (ValueText, ExtremeValuesGiveTextForEveryCode)
{
    // Every code at the ends of the int range: no formatter may index outside its tables or overflow.
    for (int code = -1; code <= 3000; ++code)
        for (int value : { -2147483647 - 1, -129, -13, 2147483647 })
            (void) ParDes::getValueText (code, value, nullptr);

    // The table formatters and the parameter names, each at both ends.
    using Format = juce::String (*) (int);
    const Format tableFormats[] = {
        ParDes::getChannelParameterName, ParDes::getMultiParameterName, ParDes::getMasterParameterName,
        ParDes::formatArpVelocityMode, ParDes::formatNoteLetter, ParDes::formatLatchMode, ParDes::formatArpOrder,
        ParDes::formatShiftLimitMode, ParDes::formatDurationPattern, ParDes::formatTriggerMode,
        ParDes::formatRiffArpSource, ParDes::formatTempoSource, ParDes::formatCurveSegment,
        ParDes::formatResponseCurve, ParDes::formatBankMode, ParDes::formatMidiDestination, ParDes::formatAutoAB,
    };
    for (auto format : tableFormats)
        for (int value : { -2147483647 - 1, 2147483647 })
            (void) format (value);
    // The channel fallback prints INT_MIN unchanged, while the multi names and response curves
    // give blank.
    EXPECT_EQ (ParDes::getChannelParameterName (-2147483647 - 1), "Index -2147483648");
    EXPECT_EQ (ParDes::getMultiParameterName (-2147483647 - 1), "");
    EXPECT_EQ (ParDes::formatResponseCurve (-2147483647 - 1), "");

    // 744 shows value + 1, and INT_MAX + 1 must print as 2147483648, so the addition is carried
    // out beyond int range; the pan magnitude of INT_MIN below needs the same.
    EXPECT_EQ (ParDes::getValueText (744, 2147483647, nullptr), "Bank 2147483648");
    EXPECT_EQ (ParDes::getValueText (107, -2147483647 - 1, nullptr), "L: 2147483648");
}
