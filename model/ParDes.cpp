/*
 * Turns a parameter's display code and raw value into the text the keyboard shows, and turns
 * parameter indices into channel, multi and master parameter names. getValueText chooses a
 * formatter by code band: the 100s common, 200s channel, 300s master, 500s arpeggiator, above 2000
 * object names read through an ObjectNameSource. Below 100 and 401..499 are plain decimal, while
 * code 400 and a few single codes between 600 and 2000 are handled inline. The formatters share
 * sorted name lists searched by binary search and index arrays read through pick. formatScaled
 * builds fixed-point text. Values outside a formatter's range mostly give empty text or plain
 * decimal.
 */
#include "model/ParDes.h"
#include "model/ObjectNameSource.h"

#include <algorithm>
#include <cmath>

namespace
{
    struct NamedValue { int value; const char* text; };

    // Sorted by value; values not listed fall to the list's own default.
    constexpr NamedValue controlSourceNames[] =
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
        { 67, "Soft Ped" }, { 68, "Legato Sw" }, { 69, "Frez Pd" }, { 80, "Control E" },
        { 81, "Control F" }, { 82, "Control G" }, { 83, "Control H" }, { 91, "FX Depth" },
        { 96, "Note St" }, { 97, "Key St" }, { 98, "Key Num" }, { 99, "BKeyNum" }, { 100, "Attvel" },
        { 101, "InvAVel" }, { 102, "PPress" }, { 103, "BPPress" }, { 104, "RelVel" }, { 105, "B-AVel" },
        { 106, "VTrig1" }, { 107, "VTrig2" }, { 108, "RandV1" }, { 109, "RandV2" }, { 110, "ASR1" },
        { 111, "ASR2" }, { 112, "FUN1" }, { 113, "FUN2" }, { 114, "LFO1" }, { 115, "LFO1PH" },
        { 116, "LFO2" }, { 117, "Data+MP" }, { 118, "FUN 3" }, { 119, "FUN 4" }, { 120, "AMPENV" },
        { 121, "ENV2" }, { 122, "ENV3" }, { 123, "Loop St" }, { 124, "PB Rate" }, { 125, "Atk State" },
        { 126, "Rel Stat" }, { 127, "ON" }, { 128, "-ON" }, { 129, "GKeyNum" }, { 130, "GAttVel" },
        { 131, "GLowKey" }, { 132, "GHiKey" }, { 252, "Roll Off" }, { 253, "MPrs+MW" },
        { 254, "Slider 9 + Sw 9" }, { 255, "Soft Pd+ MW" }
    };

    // Must stay sorted by value, like controlSourceNames, because findName searches with
    // lower_bound; an entry out of order would make lookups miss.
    constexpr NamedValue midiControllerNames[] =
    {
        { -1, "NONE" }, { 0, "Bank" }, { 1, "Mod Wheel" }, { 2, "Breath" }, { 4, "Foot" },
        { 5, "Port Time" }, { 6, "Data" }, { 7, "Volume" }, { 8, "Balance" }, { 10, "Pan" },
        { 11, "Expression" }, { 16, "Control A" }, { 17, "Control B" }, { 18, "Control C" },
        { 19, "Control D" }, { 32, "Bank MSB" }, { 64, "Sustain" }, { 66, "Sostenut" }, { 67, "Soft Ped" },
        { 68, "Legato Sw" }, { 69, "Freeze" }, { 84, "Portamento" }, { 91, "GM Reverb" },
        { 93, "GM Chorus" }, { 96, "Data Incr" }, { 97, "Data Decr" }, { 98, "NRegParL" },
        { 99, "NRegParM" }, { 100, "RegParL" }, { 101, "RegParM" }, { 120, "Sound OFF" },
        { 121, "Rst Cntrs" }, { 122, "Local" }, { 123, "Notes OFF" }, { 124, "Poly" }, { 125, "Omni" },
        { 126, "Mono ON" }, { 127, "Mono OFF" }, { 128, "Pitch" }, { 129, "Pitch Rev" },
        { 130, "Pitch Up" }, { 131, "Pitch Down" }, { 132, "Pressure" }, { 133, "Tempo" },
        { 134, "Key Num" }, { 135, "Key Vel" }, { 136, "Prog Incr" }, { 137, "Prog Decr" },
        { 138, "Prog Goto" }, { 139, "Multi Incr" }, { 140, "Multi Decr" }, { 141, "Multi GoTo" },
        { 142, "Start" }, { 143, "Stop" }, { 144, "Continue" }, { 145, "Transp Up" },
        { 146, "Transp Down" }, { 147, "Arp ON" }, { 148, "Unused" }, { 149, "Mute Zn" },
        { 150, "Arp Order" }, { 151, "Arp Beats" }, { 152, "Arp Shift" }, { 153, "Arp Limit" },
        { 154, "Arp Lmt Op" }, { 155, "Arp Vel" }, { 156, "Arp Dur" }, { 157, "Latch" }, { 158, "Latch 2" },
        { 159, "Arp Gliss" }, { 160, "Sus Latch" }, { 161, "Panic" }, { 162, "Solo Zone" },
        { 163, "Unused" }, { 164, "Unused" }, { 165, "Unused" }, { 166, "Unused" }, { 167, "Unused" },
        { 168, "Tap Tempo" }, { 169, "QD7 Mutes" }, { 170, "-Arp Shift" }, { 171, "Shift Patt" },
        { 172, "Shift Bank" }, { 173, "Vel Patt" }, { 174, "Vel Bank" }, { 175, "Vel Fixed" },
        { 176, "Shift Key Num" }, { 177, "Shift Key" }, { 178, "Shift Key Num+Vel" }, { 179, "Favorites" },
        { 180, "ChInt" }, { 181, "ChIntKey" }
    };

    const char* findName (const NamedValue* first, const NamedValue* last, int value) noexcept
    {
        // Binary search for the first entry not below value; it returns nullptr unless that
        // entry's value matches exactly.
        const auto* it = std::lower_bound (first, last, value,
                                           [] (const NamedValue& n, int v) { return n.value < v; });
        return (it != last && it->value == value) ? it->text : nullptr;
    }

    template <size_t N>
    juce::String pick (const char* const (&texts)[N], int value, int firstValue = 0)
    {
        // Example: formatResponseCurve passes firstValue 1, so value 1 reads "Linear" at index 0
        // and value 10 reads index 9, which is past the nine texts and gives empty text.
        const auto index = (int64_t) value - firstValue;   // 64 bits: no overflow at the ends of int
        if (index >= 0 && index < (int64_t) N)
            return texts[(size_t) index];
        return {};
    }

    juce::String decimal (int64_t value)         { return juce::String ((juce::int64) value); }

    // Up to six significant digits without trailing zeros, for numbers given in tenths.
    juce::String shortFromTenths (int tenths)
    {
        // 105 gives "10.5" and 100 gives "10"; the callers here pass only values of 0 or more.
        if (tenths % 10 == 0)
            return juce::String (tenths / 10);
        return juce::String (tenths / 10) + "." + juce::String (tenths % 10);
    }

    constexpr const char* noteLetters[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // The spaced letters are for code 132, where an octave number follows the letter, as in "C 4".
    constexpr const char* noteLettersSpaced[] = { "C ", "C# ", "D ", "D# ", "E ", "F ", "F# ", "G ", "G# ", "A ", "A# ", "B " };

    // Indexed by the raw value 0..24; these steps follow no single formula, unlike the ranges of
    // formatTimeValue above 24.
    constexpr const char* timeValuesBelow25[] =
    {
        "0.010", "0.010", "0.011", "0.013", "0.014", "0.015", "0.015", "0.016", "0.018", "0.019", "0.020",
        "0.021", "0.024", "0.025", "0.028", "0.030", "0.031", "0.034", "0.035", "0.038", "0.040", "0.041",
        "0.044", "0.045", "0.048"
    };

    constexpr const char* arpVelocityModes[] =
    {
        "First", "Played", "Last", "Aftertouch", "MIDI 109", "Fixed", "Pattern", "Human1", "Human2", "Human3",
        "Human4", "Chimp1", "Chimp2", "Chimp3", "Chimp4", "MissNotes1", "MissNotes2", "MissNotes3", "MissNotes4",
        "MissNotes5", "MissNotes6", "MissNotes7", "MissNotes8", "MissNotes9"
    };

    // Index = code - 200. The null entry at 214 makes getChannelParameterName fall back to "Index
    // 214".
    constexpr const char* channelParameterNames[] =
    {
        "Insert", "Insert Out", "FX Alloc", "AUX 1 FXC", "Aux 1 Level", "AUX 1 Out", "AUX 2 FXC", "Aux 2 Level",
        "AUX 2 Out", "Pan", "Level", "Program", "Solo", "Mute", nullptr, "Program Bank", "RFU", "Program No."
    };

    // Index = code - 400 here and code - 500 for masterParameterNames; codes outside either array
    // give empty text through pick.
    constexpr const char* multiParameterNames[] =
    {
        "Playing Mode", "Multi", "AUX 1 Override", "AUX 1 Ovr On/Off", "AUX 1 Ovr Mod", "AUX 2 Override",
        "AUX 2 Ovr On/Off", "AUX 2 Ovr Mod", "Multi Prog No", "Multi Bank No", "RFU Multi"
    };

    constexpr const char* masterParameterNames[] =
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
}

//======================================================================================================
juce::String ParDes::getValueText (int code, int value, const ObjectNameSource* names)
{
    // The checks are cumulative, so their order matters: 400 must be tested before the general
    // "below 500" band. 500..599 belong to the arpeggiator. Codes from 600 to 2000 that the switch
    // below does not list give empty text, 2000 included.
    if (code < 100)   return decimal (value);
    if (code < 200)   return formatCommonValue (code, value);
    if (code < 300)   return formatChannelValue (code, value);
    if (code < 400)   return formatMasterValue (code, value);
    if (code == 400)
    {
        switch (value)
        {
            case 0:  return "NONE";
            case 1:  return "PROGRAM";
            case 2:  return "MULTI";
            default: return decimal (value);
        }
    }
    if (code < 500)   return decimal (value);
    if (code < 600)   return formatArpValue (code, value);
    if (code > 2000)  return getObjectDisplayName (code, value, names);

    switch (code)
    {
        // Banks are stored from 0, so 0 shows as "Bank 1"; the addition is done in 64 bits so that
        // int's maximum does not overflow.
        case 744: return "Bank " + decimal ((int64_t) value + 1);
        case 777: return formatNoteName (value);
        case 778: return value == 0 ? "OFF" : "ON";
        // Codes 779 and 783 show decimal for 0 and up, and a fixed word for negatives.
        case 779: return value >= 0 ? decimal (value) : juce::String ("OFF");
        case 780: return decimal (value) + " ST";
        case 781: return decimal (value) + " ct";
        case 782: return decimal (value) + "%";
        case 783: return value >= 0 ? decimal (value) : juce::String ("NONE");
        case 784: return decimal (value) + " dB";
        default:  return {};
    }
}

int ParDes::getObjectTypeOfDisplayCode (int code) noexcept
{
    // Maps a display code family (xx00, xx01, and also 2102) to the bank type code passed to
    // ObjectNameSource; 0 means the code has no bank, and the caller then shows only the number.
    switch (code)
    {
        case 2100: case 2101: case 2102: return 138;
        case 2200: case 2201:            return 156;
        case 2300: case 2301:            return 112;
        case 2400: case 2401:            return 163;
        case 2500: case 2501:            return 164;
        case 2600: case 2601:            return 103;
        case 2700: case 2701:            return 133;
        case 2800: case 2801:            return 155;
        case 2900: case 2901:            return 168;
        default:                         return 0;
    }
}

juce::String ParDes::getObjectDisplayName (int code, int id, const ObjectNameSource* names)
{
    if (id < 1)
        return "NONE";

    // The trailing space stays even when no name follows: an unknown code with id 5 gives "5 ".
    const auto prefix = decimal (id) + " ";
    const int type = getObjectTypeOfDisplayCode (code);
    if (type == 0)
        return prefix;

    // Arpeggiator 1 is the one being edited; its stored name means nothing in a list.
    if (code == 2900 && id == 1)
        return "Edited Arp";

    // Without a name source the name is empty, so a name-only code such as 2101 then gives empty
    // text.
    const auto name = names != nullptr ? names->getObjectName (type, id) : juce::String();
    // Codes ending in 01 show the name alone: id 5 under 2100 gives "5 " plus the name, and under
    // 2101 just the name. Code 2901 with id 1 still reads the stored name, because the special
    // case above matches only 2900.
    const bool nameOnly = code != 2102 && code % 100 == 1;
    return nameOnly ? name : prefix + name;
}

//======================================================================================================
juce::String ParDes::getChannelParameterName (int nameCode)
{
    const auto index = (int64_t) nameCode - 200;
    // The index is taken in 64 bits so that extreme codes cannot overflow. Codes outside 200..217,
    // or on the null entry, fall back to "Index " and the code.
    if (index >= 0 && index < (int64_t) std::size (channelParameterNames) && channelParameterNames[index] != nullptr)
        return channelParameterNames[index];
    return "Index " + decimal (nameCode);
}

juce::String ParDes::getMultiParameterName (int nameCode)
{
    return pick (multiParameterNames, nameCode, 400);
}

juce::String ParDes::getMasterParameterName (int nameCode)
{
    return pick (masterParameterNames, nameCode, 500);
}

//======================================================================================================
juce::String ParDes::formatCommonValue (int code, int v)
{
    switch (code)
    {
        case 103: return formatKeyRate (v);
        case 104: return formatCents (v);
        case 105: return formatMidiControllerName (v);
        // 0 and 1 have their own texts, and every other value is read as a key rate.
        case 106: return v == 0 ? "Fixed" : v == 1 ? "+MIDI" : formatKeyRate (v);
        case 107:
            if (v == 0) return "< 0 >";
            // Example: -5 gives "L: 5". Negating in 64 bits keeps int's minimum from overflowing.
            return v > 0 ? "R: " + decimal (v) : "L: " + decimal (-(int64_t) v);
        case 108: return decimal (v) + " dB";
        case 109:
            switch (v)
            {
                case 0:  return "OFF";
                case 1:  return "Zent 1";
                case 2:  return "Zent 2";
                default: return decimal (v) + " dB";
            }
        // These codes give empty text for any value.
        case 112: case 117: case 123: case 124: case 125: case 127:
            return {};
        // The stored value is offset by 96: 96 gives "0 dB" and 90 gives "-6 dB", while 0 means
        // off.
        case 118: case 119: return v == 0 ? "OFF" : decimal ((int64_t) v - 96) + " dB";
        case 120: return v == 0 ? "Pre" : "Post";
        case 121: return v == 0 ? "A" : "B";
        case 122: return formatOnOff (v);
        // 0 and 1 select the unit text; other values use the same 96 offset as 118 and 119.
        case 126: return v == 0 ? "dB" : v == 1 ? "%" : decimal ((int64_t) v - 96) + " dB";
        case 130: return v < 0 ? "Current" : v == 0 ? "Auto" : "Channel " + decimal (v);
        case 131:
            if (v < 0)  return "Switch";
            if (v == 0) return "Arp";
            if (v == 1) return "CC Sequencer";
            if (v == 2) return "Note/Chords";
            // Values from 3 up show one less: 3 gives "2".
            return decimal ((int64_t) v - 1);
        // Letter plus octave with the octave numbered from -1: 60 gives "C 4" and 0 gives "C -1".
        // Any negative value gives "None".
        case 132: return v < 0 ? juce::String ("None") : formatNoteLetter (v % 12) + decimal (v / 12 - 1);
        case 134: return v == 0 ? "Off" : "On";
        case 135: return v < 0 ? "Per Note" : v == 0 ? "Auto" : decimal (v);
        default:  return decimal (v);
    }
}

juce::String ParDes::formatChannelValue (int code, int v)
{
    switch (code)
    {
        case 204: case 254: case 259:
            return formatCents (v);
        case 206: return v == 0 ? "OFF" : "ON";
        case 207: case 255:
            return decimal (v) + " ST";
        case 209: case 210: case 211: case 212: case 213: case 214: case 243: case 249: case 252:
            return formatMidiControllerName (v);
        case 245: return decimal (v) + " dB";
        case 256: return decimal (v) + " ct";
        case 260: return formatOnOff (v);
        case 261: return v == 0 ? "Pre" : "Post";
        case 200: case 201: case 215: case 220: case 241: case 262:
            return decimal (v);
        default:
            // Codes 202..263 not listed above show empty text; the rest of the 200s band shows
            // decimal. Codes 215, 220, 241 and 262 are listed explicitly so that they show decimal
            // despite lying in that span.
            return (code >= 202 && code <= 263) ? juce::String() : decimal (v);
    }
}

namespace
{
    // Codes 339, 340 and 377: two own texts at 0 and 1 (or one at 0), the response curves up to 9.
    juce::String curveOrPerKey (int v, const char* at0, const char* at1)
    {
        // For 377 there is no text at 1, so 1 falls through to curve 1, "Linear"; for 339, 1 gives
        // "Relative" and 2 gives curve 2, "Compress". 10 and up show decimal, -1 "NONE" and -2 or
        // below "PER KEY".
        if (v == 0)                     return at0;
        if (v == 1 && at1 != nullptr)   return at1;
        if (v >= 1 && v <= 9)           return ParDes::formatResponseCurve (v);
        if (v == -1)                    return "NONE";
        if (v < -1)                     return "PER KEY";
        return decimal (v);
    }

    juce::String namedOrPerKey (int v, const char* at0, const char* at1)
    {
        // Like curveOrPerKey without the curve range: 2 and up show decimal.
        if (v == 0)  return at0;
        if (v == 1)  return at1;
        if (v == -1) return "NONE";
        if (v < -1)  return "PER KEY";
        return decimal (v);
    }

    juce::String threeOrEmpty (int v, const char* a, const char* b, const char* c)
    {
        const char* texts[] = { a, b, c };
        // Only 0..2 pick a text; any other value gives empty text.
        return (v >= 0 && v <= 2) ? juce::String (texts[v]) : juce::String();
    }
}

juce::String ParDes::formatMasterValue (int code, int v)
{
    switch (code)
    {
        // For 303..305, 0 and 1 have their own texts and larger values read as fine milliseconds:
        // 150 gives "60 mS".
        case 303: return v == 0 ? "MASTER" : v == 1 ? "MULTI" : formatFineMilliseconds (v);
        case 304: return v == 0 ? "EQ=>Compressor" : v == 1 ? "Compressor=>EQ" : formatFineMilliseconds (v);
        case 305: return v == 0 ? "Master FX Enabled" : v == 1 ? "Master FX Bypassed" : formatFineMilliseconds (v);
        case 306: return formatFineMilliseconds (v);
        case 307: return formatMilliseconds (v);
        case 308: return formatTimeValue (v);
        case 309: return formatRateHz (v);
        case 310: return formatCompressorRatio (v);
        case 311: return formatHalfDecibel (v);
        case 312: return threeOrEmpty (v, "OUT", "IN", "RIGHT");
        case 313: return threeOrEmpty (v, "L+R", "LEFT", "RIGHT");
        case 314: return threeOrEmpty (v, "(L + R) / 2", "LEFT", "RIGHT");
        case 315: return threeOrEmpty (v, "N", "(Y)", "Y");
        case 317: return formatAutoAB (v);
        case 318: return v == 0 ? "NO" : v == 1 ? "YES" : formatMidiControllerName (v);
        case 319: case 337:
            return formatMidiControllerName (v);
        case 320: return threeOrEmpty (v, "Zone Mutes ", "QD7 Control", "Once");
        case 321: return threeOrEmpty (v, "None", "Forever", "Once");
        // Channels are stored from 0, so 0 shows "Channel 1".
        case 324: return "Channel " + decimal ((int64_t) v + 1);
        case 327: return formatSoloState (v);
        case 328: return formatMidiDestination (v);
        case 329: return formatBankMode (v);
        case 330: return v == -1 ? juce::String ("NONE") : decimal (v);
        case 331: return decimal (v) + " ST";
        case 332: return formatCurveSegment (v);
        case 333: case 366:
            return decimal (v) + "%";
        case 336: return formatResponseCurve (v);
        case 339: return curveOrPerKey (v, "Absolute", "Relative");
        case 340: return curveOrPerKey (v, "One Section", "Three Sections");
        case 344: return v == 0 ? "OFF" : "Arp " + decimal (v);
        // Negative values mean the program's own setting, here and for 353.
        case 352: return v < 0 ? juce::String ("PROG") : decimal (v) + " ST";
        case 353: return v < 0 ? juce::String ("PROG") : decimal (v) + " ct";
        case 354: return v < 0 ? juce::String ("NONE") : decimal (v);
        case 355: return formatRiffArpSource (v);
        case 356: return "1/" + decimal (v);
        case 357: return formatTriggerMode (v);
        case 358: return formatChannelOrAll (v);
        case 359: return decimal (v) + " bpm";
        case 363: return v < 0 ? juce::String ("NONE") : formatNoteName (v);
        case 364: return v == -1 ? juce::String ("PRG") : decimal (v);
        case 365: return formatOnOff (v);
        case 368: return v == 0 ? "Internal" : v == 1 ? "External" : "";
        case 370: return v == 0 ? juce::String ("AUTO") : decimal (v);
        case 371: return threeOrEmpty (v, "This Zone", "All Zones", "PRE");
        case 372: return threeOrEmpty (v, "Start/Stop", "One Shot", "PRE");
        case 373: return threeOrEmpty (v, "Parameter", "Controller", "PRE");
        case 375: return threeOrEmpty (v, "PRG", "POST", "PRE");
        case 376: return formatLocalMidiMode (v);
        case 377: return curveOrPerKey (v, "Momentary", nullptr);
        case 378: return namedOrPerKey (v, "Momentary", "Toggled");
        case 379: return namedOrPerKey (v, "OFF", "ON");
        case 380: return formatTempoSource (v);
        case 381: return formatControlSourceName (v);
        case 382:
            if (v == -1) return "OFF";
            if (v == 0)  return "MIDI CC";
            if (v == 1)  return "Chord";
            if (v < -1)  return "PER KEY";
            return decimal (v);
        // Every negative value gives "PER KEY", -1 included, unlike 382 where -1 means off.
        case 383: return v == 0 ? "Both" : v == 1 ? "Only SW" : v < 0 ? "PER KEY" : decimal (v);
        case 384: return v == 0 ? "AUTO" : v < 0 ? "PER KEY" : decimal (v);
        case 385: return v == 0 ? "Traditional" : "Fixed";
        // These codes give empty text for any value.
        case 338: case 341: case 342: case 343: case 367: case 369:
            return {};
        default:  return decimal (v);
    }
}

juce::String ParDes::formatArpValue (int code, int v)
{
    switch (code)
    {
        case 500: return v == 0 ? "OFF" : "ON";
        case 501: return formatLatchMode (v);
        case 502: return formatArpOrder (v);
        case 504: return "1/" + decimal (v);
        // Values other than -1, 0 and 1 give empty text; 508 behaves the same way outside 0 and 1.
        case 505: return v == -1 ? "Off" : v == 0 ? "Classic" : v == 1 ? "Step Sequencer" : "";
        case 506: return formatShiftLimitMode (v);
        case 507: return v == 0 ? "Fixed" : "Pattern";
        case 508: return v == 0 ? "Alg" : v == 1 ? "Pattern" : "";
        case 509: return decimal (v) + "%";
        case 511: return formatArpVelocityMode (v);
        case 512: return decimal (v) + " ST";
        case 513: return formatDurationPattern (v);
        // Any tempo below 20 shows "System".
        case 515: return v < 20 ? juce::String ("System") : decimal (v) + " bpm";
        // Two-digit fraction text: 5 gives ".05" and 12 gives ".12".
        case 516: return (v > 9 ? "." : ".0") + decimal (v);
        case 518: return v < 0 ? juce::String ("NONE") : formatNoteName (v);
        // 0 and 1 both show "NONE".
        case 519: return (v == 0 || v == 1) ? juce::String ("NONE") : v == 2 ? juce::String ("Any Beat") : decimal (v);
        default:  return decimal (v);
    }
}

//======================================================================================================
juce::String ParDes::formatOnOff (int value)
{
    return value != 0 ? "ON" : "OFF";
}

juce::String ParDes::formatControlSourceName (int value)
{
    if (const auto* name = findName (std::begin (controlSourceNames), std::end (controlSourceNames), value))
        return name;
    // Values up to 127 that have no listed name show as "MIDI" plus the number, for example 3
    // gives "MIDI 3". Larger unlisted values give empty text.
    return value <= 127 ? "MIDI " + decimal (value) : juce::String();
}

juce::String ParDes::formatMidiControllerName (int value)
{
    if (const auto* name = findName (std::begin (midiControllerNames), std::end (midiControllerNames), value))
        return name;
    // Same fallback as formatControlSourceName, but over the controller list, where for example 3
    // is also unlisted.
    return value <= 127 ? "MIDI " + decimal (value) : juce::String();
}

juce::String ParDes::formatArpVelocityMode (int value)
{
    return pick (arpVelocityModes, value);
}

juce::String ParDes::formatScaled (int64_t scaled, int places)
{
    // unit is 10^places; the callers here use 1 to 3 places, well inside 64 bits.
    int64_t unit = 1;
    for (int i = 0; i < places; ++i)
        unit *= 10;

    const bool negative = scaled < 0;
    // The magnitude is taken in unsigned arithmetic so that the most negative int64 still converts
    // without overflow.
    const uint64_t magnitude = negative ? (uint64_t) 0 - (uint64_t) scaled : (uint64_t) scaled;
    auto text = juce::String ((juce::uint64) (magnitude / (uint64_t) unit));
    if (places > 0)
        text << "." << juce::String ((juce::uint64) (magnitude % (uint64_t) unit)).paddedLeft ('0', places);
    return negative ? "-" + text : text;
}

juce::String ParDes::formatTimeValue (int v)
{
    // Held in thousandths or hundredths so that every step is exact.
    if (v >= 0 && v <= 24)   return timeValuesBelow25[v];
    // 25 gives "0.050" and 34 gives "0.095", in thousandths.
    if (v >= 25 && v <= 34)  return formatScaled (50 + 5 * (v - 25), 3);
    // 35 gives "0.10" and 44 gives "0.19", now in hundredths.
    if (v >= 35 && v <= 44)  return formatScaled (10 + (v - 35), 2);
    if (v >= 45 && v <= 59)  return formatScaled (20 + 2 * (v - 45), 2);
    // 60 gives "0.50" and 151 gives 50 + 455 = 505 hundredths, "5.05"; values above 151 or below 0
    // give empty text.
    if (v >= 60 && v <= 151) return formatScaled (50 + 5 * (v - 60), 2);
    return {};
}

juce::String ParDes::formatCompressorRatio (int v)
{
    int tenths = -1;
    // 0 gives 10 tenths, "1:1"; 5 gives "1.5:1"; 40 gives "5:1"; 64 gives 98 tenths, "9.8:1"; 65
    // gives "10:1"; 84 gives 195 tenths, "19.5:1".
    if (v >= 0 && v <= 39)       tenths = 10 + v;
    else if (v >= 40 && v <= 64) tenths = 50 + 2 * (v - 40);
    else if (v >= 65 && v <= 84) tenths = 100 + 5 * (v - 65);

    if (tenths >= 0)
        return shortFromTenths (tenths) + ":1";

    switch (v)
    {
        // The fixed ratios keep their ".0", unlike the computed ones above, where a whole number
        // is shown without one.
        case 85: return "20.0:1";
        case 86: return "30.0:1";
        case 87: return "50.0:1";
        case 88: return "100.0:1";
        case 89: return "INF";
        default: return {};
    }
}

juce::String ParDes::formatRateHz (int v)
{
    if (v >= -20 && v <= -3)
        return "8 Hz";
    if (v == -2)
        return "14 Hz";
    if (v >= -1 && v <= 127)
        return decimal (std::lround (440.0 * std::pow (2.0, (v - 57) / 12.0))) + " Hz";
    return "0 Hz";
}

juce::String ParDes::formatMilliseconds (int v)
{
    int ms = -1;
    // Piecewise scale: 59 gives 59, 60 gives 60, 175 gives 500, 225 gives 1000 and 255 gives 3000;
    // values outside 0..255 give empty text.
    if (v >= 0 && v <= 59)          ms = v;
    else if (v >= 60 && v <= 102)   ms = 2 * v - 60;
    else if (v >= 103 && v <= 174)  ms = 5 * (v - 75);
    else if (v >= 175 && v <= 224)  ms = 10 * (v - 125);
    else if (v >= 225 && v <= 244)  ms = 50 * (v - 205);
    else if (v >= 245 && v <= 255)  ms = 100 * (v - 225);

    return ms >= 0 ? decimal (ms) + " mS" : juce::String();
}

juce::String ParDes::formatFineMilliseconds (int v)
{
    // 15 gives "1.5 mS", 100 gives "10 mS", 189 gives "99 mS", 190 gives "100 mS" and 255 gives
    // "230 mS".
    if (v >= 0 && v <= 99)     return shortFromTenths (v) + " mS";
    if (v >= 100 && v <= 189)  return decimal (v - 90) + " mS";
    if (v >= 190 && v <= 255)  return decimal (2 * v - 280) + " mS";
    return {};
}

juce::String ParDes::formatHalfDecibel (int v)
{
    if (v == -128)
        return "OFF";
    // From -127 to -96 the steps are whole decibels offset by 48: -96 gives "-48.0 dB" and -127
    // "-79.0 dB". Every other value is half decibels: -95 gives "-47.5 dB" and 4 "2.0 dB".
    const int64_t tenths = (v >= -127 && v <= -96) ? 10 * ((int64_t) v + 48) : 5 * (int64_t) v;
    return formatScaled (tenths, 1) + " dB";
}

juce::String ParDes::formatKeyRate (int v)
{
    struct Stretch { int first, last; int64_t startTenths, stepTenths; };
    // Each stretch starts at startTenths and adds stepTenths per value: 21 gives 5.3, 23 gives
    // 6.0, 32 gives 11.0 and 127 gives 28000 + 2000 = 30000 tenths, "3000.0 Key/s"; values above
    // 127 give empty text.
    static constexpr Stretch stretches[] =
    {
        { 21, 22, 53, 3 }, { 23, 31, 60, 5 }, { 32, 47, 110, 10 }, { 48, 59, 280, 20 },
        { 60, 61, 530, 30 }, { 62, 70, 600, 50 }, { 71, 86, 1100, 100 }, { 87, 98, 2800, 200 },
        { 99, 100, 5300, 300 }, { 101, 109, 6000, 500 }, { 110, 125, 11000, 1000 }, { 126, 127, 28000, 2000 }
    };

    // Values below 21 step by 0.2 from 1.0: 0 gives "1.0 Key/s" and 20 gives "5.0 Key/s".
    if (v < 21)
        return formatScaled (10 + 2 * (int64_t) v, 1) + " Key/s";
    for (const auto& s : stretches)
        if (v >= s.first && v <= s.last)
            return formatScaled (s.startTenths + s.stepTenths * (v - s.first), 1) + " Key/s";
    return {};
}

juce::String ParDes::formatCents (int v)
{
    static constexpr int above117[] = { 5300, 5500, 6000, 6500, 6700, 7200 };

    int64_t number = 0;
    if (v >= 0)
    {
        // Positive steps: 20 gives 22, 35 gives 55, 47 gives 120, 66 gives 450 and 117 gives 5000;
        // 118..123 come from above117, and anything above 123 gives empty text.
        if (v <= 19)        number = v;
        else if (v <= 34)   number = 22 + 2 * (v - 20);
        else if (v <= 46)   number = 55 + 5 * (v - 35);
        else if (v <= 55)   number = 120 + 10 * (v - 47);
        else if (v <= 65)   number = 220 + 20 * (v - 56);
        else if (v <= 77)   number = 450 + 50 * (v - 66);
        else if (v <= 117)  number = 1100 + 100 * (v - 78);
        else if (v <= 123)  number = above117[v - 118];
        else                return {};
    }
    else
    {
        // The keyboard's negative scale is not the mirror of the positive one.
        const int64_t m = -(int64_t) v;
        // Negative steps: -21 gives -22, -35 gives -50 and -118 gives -5300. From -119 the
        // magnitude starts at 5200 and grows by 500 per step, so -120 gives "-5700 ct"; 64-bit
        // arithmetic keeps that from overflowing.
        if (m <= 20)        number = m;
        else if (m <= 34)   number = 22 + 2 * (m - 21);
        else if (m <= 44)   number = 50 + 5 * (m - 35);
        else if (m <= 54)   number = 100 + 10 * (m - 45);
        else if (m <= 64)   number = 200 + 20 * (m - 55);
        else if (m <= 76)   number = 400 + 50 * (m - 65);
        else if (m <= 117)  number = 1000 + 100 * (m - 77);
        else if (m == 118)  number = 5300;
        else                number = 5200 + 500 * (m - 119);
        number = -number;
    }
    return decimal (number) + " ct";
}

juce::String ParDes::formatLocalMidiMode (int v)
{
    // 5 gives "5 Local + MIDI", 20 gives "4 MIDI", and anything above 34 gives empty text.
    if (v <= 0)             return "None";
    if (v <= 16)            return decimal (v) + " Local + MIDI";
    if (v <= 32)            return decimal (v - 16) + " MIDI";
    if (v == 33)            return "Any Local + MIDI";
    if (v == 34)            return "Any MIDI";
    return {};
}

juce::String ParDes::formatNoteName (int value)
{
    // C++ division truncates toward zero, so a negative value that is not a whole octave has a
    // negative remainder: it has no letter, only the octave number.
    const int remainder = value % 12;
    // 60 gives "C4", 0 gives "C-1" and -12 gives "C-2"; -5 has remainder -5 and octave 0 - 1, so
    // it shows just "-1".
    const auto octave = decimal (value / 12 - 1);
    if (remainder < 0)
        return octave;
    return noteLetters[remainder] + octave;
}

juce::String ParDes::formatNoteLetter (int value)
{
    return pick (noteLettersSpaced, value);
}

//======================================================================================================
juce::String ParDes::formatLatchMode (int v)
{
    static constexpr const char* texts[] = { "Keys", "Overplay", "Arpeg", "Add", "Auto", "Pedals", "AutoHold",
                                             "1NoteAuto", "1NoteAutoLow", "1NoteAutoHi" };
    return pick (texts, v);
}

juce::String ParDes::formatArpOrder (int v)
{
    static constexpr const char* texts[] = { "Played", "Upwards", "Downwards", "UpDown", "UpDown Repeat", "Random",
                                             "Shuffle", "Walking", "Simultaneous" };
    return pick (texts, v);
}

juce::String ParDes::formatShiftLimitMode (int v)
{
    static constexpr const char* texts[] = { "Stop", "Reset", "Unipolar", "Bipolar", "Float Reset",
                                             "Float Unipolar", "Float Bipolar" };
    return pick (texts, v);
}

juce::String ParDes::formatDurationPattern (int v)
{
    static constexpr const char* texts[] = { "NONE", "NONE", "Long-Short", "Long-2Short", "Long-3Short",
                                             "6 Short", "8 Short", "12 Short", "16 Short" };
    // texts is indexed by v + 1, so -1 and 0 both give "NONE" and 7 gives "16 Short"; values
    // outside -1..7 show decimal.
    if (v >= -1 && v <= 7)
        return pick (texts, v, -1);
    return decimal (v);
}

juce::String ParDes::formatTriggerMode (int v)
{
    static constexpr const char* texts[] = { "-----", "Down Beat", "Any Beat", "DownBeat Wait", "Any Beat Wait",
                                             "Start", "Loop", "Stop", "Start Wait", "Loop Wait", "Stop Wait" };
    return pick (texts, v);
}

juce::String ParDes::formatRiffArpSource (int v)
{
    if (v == 0)             return "First Available";
    if (v >= 1 && v <= 16)  return "Riff " + decimal (v);
    if (v == 17)            return "Main Seq.";
    // 18 gives "Arp 1" and 33 gives "Arp 16"; values outside 0..35 give empty text.
    if (v >= 18 && v <= 33) return "Arp " + decimal (v - 17);
    if (v == 34)            return "First Riff Avl";
    if (v == 35)            return "First Arp Avl";
    return {};
}

juce::String ParDes::formatTempoSource (int v)
{
    switch (v)
    {
        case -2: return "SEQUENCE";
        case -1: return "MULTI";
        case 0:  return "EXTERNAL";
        // Every value besides -2, -1 and 0 shows "BPM".
        default: return "BPM";
    }
}

juce::String ParDes::formatCurveSegment (int v)
{
    static constexpr const char* texts[] = { "OFF", "Linear", "1 of 2", "2 of 2", "1 of 3", "2 of 3", "3 of 3",
                                             "1 of 4", "2 of 4", "3 of 4", "4 of 4", "Inverse", "Constant" };
    return pick (texts, v);
}

juce::String ParDes::formatResponseCurve (int v)
{
    static constexpr const char* texts[] = { "Linear", "Compress", "Expand", "Crossfade", "Bump", "Rvrs Linear",
                                             "Rvrs Expand", "Rvrs Compress", "Rvrs Crossfade" };
    // Curves are numbered from 1; 0 and anything above 9 give empty text.
    return pick (texts, v, 1);
}

juce::String ParDes::formatBankMode (int v)
{
    static constexpr const char* texts[] = { "---", "Ctl 0", "Ctl 32", "Ctl 0/32", "ZM7300" };
    return pick (texts, v);
}

juce::String ParDes::formatSoloState (int v)
{
    switch (v)
    {
        // Only 1, 2, 5 and 6 have texts; every other value gives empty text.
        case 1:  return "Muted";
        case 2:  return "Active";
        case 5:  return "Solo + Muted";
        case 6:  return "Solo";
        default: return {};
    }
}

juce::String ParDes::formatMidiDestination (int v)
{
    static constexpr const char* texts[] = { "LOCAL", "MIDI", "MIDI+LOCAL", "USB_MIDI", "USB_MIDI+LOCAL",
                                             "USB_MIDI MIDI", "USB_MIDI+MIDI+LOCAL" };
    // Destinations are numbered from 1, so 0 gives empty text and 7 gives the last entry.
    return pick (texts, v, 1);
}

juce::String ParDes::formatAutoAB (int v)
{
    return threeOrEmpty (v, "Auto", "A", "B");
}

juce::String ParDes::formatChannelOrAll (int v)
{
    // Channels are stored from 0: 0 gives "1", -1 gives "ALL" and -3 gives "-2".
    return v == -1 ? juce::String ("ALL") : decimal ((int64_t) v + 1);
}

