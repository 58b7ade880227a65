#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>

// The 16 channels of one arrangement: program number, program name and category icon per channel.
// It only shows what its owner writes into it; reading an arrangement for it changes nothing.
class LibPreview : public juce::Component
{
public:
    static constexpr int numChannels = 16;
    using Programs = std::array<int, numChannels>;

    // What the preview shows of one program of the program bank.
    struct ProgramInfo
    {
        juce::String name;
        int category = 0;
        int subCategory = 0;
    };
    using ProgramLookup = std::function<ProgramInfo (int programId)>;

    LibPreview();

    // The 16 program numbers of a program chunk ("TZ5PluginSettings" ..., at least 327 bytes), or of
    // a bare 300-byte arrangement record; nothing for anything else.
    static std::optional<Programs> readChannelValues (const void* chunk, size_t numBytes);
    static Programs readRecordPrograms (const uint8_t* record300) noexcept;

    // Fills the rows: "0007"-style numbers and the lookup's names and categories; no numbers fill
    // every row with program 0.
    void fillRows (const std::optional<Programs>& programs, const ProgramLookup& lookup);

    // hide: blank and invisible; otherwise shows the title and the rows.
    void showArrangement (const juce::String& title, bool hide);

    bool isBlank() const noexcept                     { return blank; }
    const juce::String& getTitle() const noexcept     { return title; }

    std::array<juce::String, numChannels> numberTexts, programNames;
    std::array<int, numChannels> categories {}, subCategories {};

    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    juce::String title;
    std::array<juce::String, numChannels> channelLabels;
    juce::Image sheet;
    bool blank = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibPreview)
};
