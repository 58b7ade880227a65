#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class ObjectChoice;
class ObjMultiClass;
class ZetCont;
class ZoneKeyClass;
class courtain;

// The key-zone rows of the multi page: per zone of the current multi its number, program, low key,
// key-range keyboard and high key. Every edit goes to the keyboard at once as an addressed edit on
// channel 0; the rows keep no copy of the zones beyond what their controls show.
class ZonesArray : public juce::Component, public juce::ChangeListener, public juce::ChangeBroadcaster
{
public:
    static constexpr int numRows = 16;
    // The zone section of the multi's addressed edits and the codes of its zone parameters.
    static constexpr int zoneSection = 43;
    enum ZoneCode { codeStatus = 2, codeLow = 17, codeHigh = 18, codeProgram = 93 };
    // The last address byte that names each zone parameter on the keyboard.
    enum ZoneAddress { addressProgram = 14, addressLow = 15, addressHigh = 16 };

    explicit ZonesArray (ObjectChoice* objects);
    ~ZonesArray() override;

    void refreshRows();
    void loadZones (const ObjMultiClass& multi);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void paint (juce::Graphics&) override;
    void resized() override {}
    void mouseDown (const juce::MouseEvent&) override {}

    int getZoneCount() const noexcept               { return zoneCount; }
    ZetCont& getProgram (int row) const             { return *programControls[(size_t) row]; }
    ZetCont& getLow (int row) const                 { return *lowControls[(size_t) row]; }
    ZetCont& getHigh (int row) const                { return *highControls[(size_t) row]; }
    ZetCont& getStatus (int row) const              { return *statusControls[(size_t) row]; }
    ZoneKeyClass& getKeyboard (int row) const       { return *keyboards[(size_t) row]; }
    courtain& getCurtain (int row) const            { return *curtains[(size_t) row]; }

    const juce::Rectangle<int> homeBounds { 290, 174, 670, 460 };

private:
    void buildRows();
    void showKeyRange (int row);

    ObjectChoice* objects;
    int zoneCount = 0;   // no rows until a multi is shown: rows that show no zone send nothing
    std::array<std::unique_ptr<courtain>, numRows> curtains;
    std::array<std::unique_ptr<ZetCont>, numRows> programControls, lowControls, highControls, statusControls;
    std::array<std::unique_ptr<ZoneKeyClass>, numRows> keyboards;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZonesArray)
};
