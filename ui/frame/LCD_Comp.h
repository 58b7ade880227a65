#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small display drawn like the keyboard's LCD: the current object's number and name, or the
// number being typed on the keypad; the program display adds the category as a picture tile and text.
// A press is reported to the owner at once (synchronous change message) and the release afterwards,
// so an owner that reads clickCode in its change callback sees both even for the fastest click.
class LCD_Comp : public juce::Component, public juce::ChangeBroadcaster
{
public:
    enum Type { programDisplay = 0, multiDisplay = 1 };
    enum ClickCode { clickUpperLeft = 501, clickLower = 502, clickUpperRight = 503, clickReleased = 506 };

    static constexpr int panelWidth = 212, panelHeight = 103;
    static constexpr int sheetColumns = 21, sheetRows = 5;

    LCD_Comp (int type, int width, int height);

    void showObject (int number, int categoryByte, int subCategoryByte, const juce::String& name,
                     const juce::String& info1, const juce::String& info2, const juce::String& info3);
    void showNumber (int n);
    // A keypad digit added to the typed number: a number never starts with 0 and has at most four
    // digits; a digit beyond that is ignored.
    void typeDigit (int digit);
    // The keypad's Clear: no number typed, the object number shown again.
    void clearTypedNumber();
    int getTypedNumber() const noexcept { return typedNumber; }
    void setText (const juce::String& text);
    void setCodeAndText (int code, const juce::String& text);
    void setSubCategory (int value);

    void setPositionAndScale (int x, int y, float newScale);
    void setPosition (int x, int y);
    void moveBy (int dx, int dy);

    // The tile of the panel sheet shown for a category pair, as (column, row); a pair that points
    // outside the sheet shows the first tile.
    static juce::Point<int> tileFor (int categoryByte, int subCategoryByte);
    // The category line of the program display.
    static juce::String categoryText (int categoryByte, int subCategoryByte);

    juce::String getNumberText() const  { return numberMode ? typedText : idText; }
    const juce::String& getNameText() const noexcept { return nameText; }
    bool isNumberMode() const noexcept { return numberMode; }
    int getCategory() const noexcept { return category; }
    int getSubCategory() const noexcept { return subCategory; }

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    int clickCode = 0;
    juce::String infoText1, infoText2, infoText3;
    juce::String fontName { "Arial" };

private:
    void drawHighlightBar (juce::Graphics& g) const;
    void drawText (juce::Graphics& g, const juce::String& text, float x, float y, float w, float h, juce::Justification j) const;

    const int displayType;
    const int width, height;
    const int offsetX, offsetY;
    float scale = 1.0f;
    int posX = 0, posY = 0;
    bool numberMode = false;
    int typedNumber = 0;
    juce::String typedText;
    int objectId = 0;
    juce::String idText;
    int category = 0, subCategory = 0;
    juce::String nameText;
    juce::Image panelStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LCD_Comp)
};
