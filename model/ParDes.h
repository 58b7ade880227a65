#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ObjectNameSource;

// The keyboard's value-to-text formatters and parameter name lists. Stateless: every operation
// builds a new text from its arguments alone, so any thread may call them. The object model keeps
// one instance to carry them; the operations are static so that callers need no instance.
class ParDes : public juce::Component
{
public:
    ParDes() = default;
    ~ParDes() override = default;

    //==================================================================================================
    // The text of a raw value by display code. Codes from 2001 up name an object through names
    // (null: no bank to read, as for an object that does not exist).
    static juce::String getValueText (int displayCode, int value, const ObjectNameSource* names);
    static juce::String getObjectDisplayName (int displayCode, int id, const ObjectNameSource* names);

    // Object type code of the bank behind an object-name display code, or 0 when it names none.
    static int getObjectTypeOfDisplayCode (int displayCode) noexcept;

    //==================================================================================================
    // Parameter names by name code.
    static juce::String getChannelParameterName (int nameCode);
    static juce::String getMultiParameterName (int nameCode);
    static juce::String getMasterParameterName (int nameCode);

    //==================================================================================================
    // Block formatters.
    static juce::String formatCommonValue (int displayCode, int value);
    static juce::String formatChannelValue (int displayCode, int value);
    static juce::String formatMasterValue (int displayCode, int value);
    static juce::String formatArpValue (int displayCode, int value);

    // One-value lists and scales.
    static juce::String formatOnOff (int value);
    static juce::String formatControlSourceName (int value);
    static juce::String formatMidiControllerName (int value);
    static juce::String formatArpVelocityMode (int value);
    static juce::String formatTimeValue (int value);
    static juce::String formatCompressorRatio (int value);
    static juce::String formatRateHz (int value);
    static juce::String formatMilliseconds (int value);
    static juce::String formatFineMilliseconds (int value);
    static juce::String formatHalfDecibel (int value);
    static juce::String formatKeyRate (int value);
    static juce::String formatCents (int value);
    static juce::String formatLocalMidiMode (int value);
    static juce::String formatNoteName (int value);
    static juce::String formatNoteLetter (int value);

    static juce::String formatLatchMode (int value);
    static juce::String formatArpOrder (int value);
    static juce::String formatShiftLimitMode (int value);
    static juce::String formatDurationPattern (int value);
    static juce::String formatTriggerMode (int value);
    static juce::String formatRiffArpSource (int value);
    static juce::String formatTempoSource (int value);
    static juce::String formatCurveSegment (int value);
    static juce::String formatResponseCurve (int value);
    static juce::String formatBankMode (int value);
    static juce::String formatSoloState (int value);
    static juce::String formatMidiDestination (int value);
    static juce::String formatAutoAB (int value);
    static juce::String formatChannelOrAll (int value);

    //==================================================================================================
    // A number with exactly `places` digits after the point, given as scaled = number * 10^places.
    static juce::String formatScaled (int64_t scaled, int places);

    JUCE_DECLARE_NON_COPYABLE (ParDes)
};
