/*
 * Shows one program's details on a tiled panel picture: its category tile, name, number and info
 * lines, or a number being typed in. Each show or set call stores fields and asks for a repaint,
 * and paint draws from those fields at the current scale. A mouse press is sorted into one of
 * three zones and delivered to listeners at once; the release follows as a posted change message.
 */
#include "ui/frame/LCD_Comp.h"
#include "ui/frame/TextFit.h"

#include "model/ObjectCategories.h"

#include "ui/frame/Artwork.h"

LCD_Comp::LCD_Comp (int type, int w, int h)
    : displayType (type), width (w), height (h),
      offsetX ((w - panelWidth) / 2), offsetY ((h - panelHeight) / 2)
{
    panelStrip = Artwork::get (Artwork::Id::lcdTiles);
    scale = 1.0f;
    // Keeps the current position and takes the unscaled size.
    setBounds (getX(), getY(), width, height);
}

void LCD_Comp::showObject (int number, int categoryByte, int subCategoryByte, const juce::String& name,
                           const juce::String& info1, const juce::String& info2, const juce::String& info3)
{
    numberMode = false;
    typedNumber = 0;
    objectId = number;
    // Numbers below 1 show no identifier.
    idText = number < 1 ? juce::String() : juce::String (number);
    category = categoryByte;
    subCategory = subCategoryByte;
    nameText = name;
    infoText1 = info1;
    infoText2 = info2;
    infoText3 = info3;
    repaint();
}

void LCD_Comp::showNumber (int n)
{
    numberMode = true;
    typedNumber = n;
    typedText = juce::String (n);
    repaint();
}

void LCD_Comp::typeDigit (int digit)
{
    if (digit < 0 || digit > 9)
        return;
    // A leading zero is ignored, and digits are added only while the number is below 1000, so it
    // holds at most four digits. Typing 1, 2, 3, 4, 5 shows 1234.
    if (typedNumber < 1)
    {
        if (digit != 0)
            showNumber (digit);
    }
    else if (typedNumber < 1000)
        showNumber (typedNumber * 10 + digit);
}

void LCD_Comp::clearTypedNumber()
{
    numberMode = false;
    typedNumber = 0;
    repaint();
}

void LCD_Comp::setText (const juce::String& text)
{
    nameText = text;
    numberMode = false;
    typedNumber = 0;
    repaint();
}

void LCD_Comp::setCodeAndText (int code, const juce::String& text)
{
    category = code;
    infoText1 = text;
    numberMode = false;
    typedNumber = 0;
    repaint();
}

void LCD_Comp::setSubCategory (int value)
{
    subCategory = value;
    repaint();
}

void LCD_Comp::setPositionAndScale (int x, int y, float newScale)
{
    posX = x;
    posY = y;
    // The bounds are the unscaled size times the new scale; the position itself is not scaled.
    setBounds (x, y, (int) ((float) width * newScale), (int) ((float) height * newScale));
    scale = newScale;
    repaint();
}

void LCD_Comp::setPosition (int x, int y)
{
    // Skips the move when the position is unchanged; the size is left as it is.
    if (x == posX && y == posY)
        return;
    posX = x;
    posY = y;
    setTopLeftPosition (x, y);
}

void LCD_Comp::moveBy (int dx, int dy)
{
    // Offsets from the last stored position without storing the new one, so calls do not add up:
    // moveBy (5, 0) twice leaves the component 5 pixels right of posX.
    setBounds (posX + dx, posY + dy, (int) ((float) width * scale), (int) ((float) height * scale));
}

juce::Point<int> LCD_Comp::tileFor (int categoryByte, int subCategoryByte)
{
    const int code = ObjectCategories::getCategoryCode (categoryByte, subCategoryByte);
    // The code packs the column and row as code / 128 and code % 128, so code 130 is column 1, row
    // 2.
    const int column = code / 128, row = code % 128;
    // Category bytes come from program images: anything the sheet has no tile for shows the blank one.
    if (code < 0 || column >= sheetColumns || row >= sheetRows)
        return {};
    return { column, row };
}

juce::String LCD_Comp::categoryText (int categoryByte, int subCategoryByte)
{
    auto text = ObjectCategories::getLcdCategoryName (categoryByte);
    const auto sub = ObjectCategories::getSubCategoryName (categoryByte, subCategoryByte);
    // The subcategory is appended after a colon only when it has a name.
    if (sub.isNotEmpty())
        text << ": " << sub;
    return text;
}

void LCD_Comp::drawHighlightBar (juce::Graphics& g) const
{
    // The bar is 212 by 24 scaled units, starting 5 pixels above scaled row 32. The outline
    // extends one pixel above and below the fill.
    const int y0 = (int) ((float) offsetY + 32.0f * scale - 5.0f);
    const int w = (int) (212.0f * scale), h = (int) (24.0f * scale);
    g.setColour (juce::Colour (0xe51f1c26));
    g.fillRect (offsetX, y0, w, h);
    g.setColour (juce::Colour (0x991f1c26));
    g.drawRect (offsetX, y0 - 1, w, h + 2, 1);
}

void LCD_Comp::drawText (juce::Graphics& g, const juce::String& text, float x, float y, float w, float h, juce::Justification j) const
{
    // The whole rectangle, position included, is multiplied by scale, so callers pass unscaled
    // panel coordinates.
    TextFit::drawLine (g, *this, text, juce::Rectangle<float> (x, y, w, h) * scale, j);
}

void LCD_Comp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    // The multi display always shows the tile at column 0, row 1, while other types show their
    // category's tile. The tile is drawn scaled to 212 x 103 at the panel offset.
    const auto tile = displayType == multiDisplay ? juce::Point<int> (0, 1) : tileFor (category, subCategory);
    if (panelStrip.isValid())
        g.drawImage (panelStrip, offsetX, offsetY, (int) (212.0f * scale), (int) (103.0f * scale),
                     tile.x * panelWidth, tile.y * panelHeight, panelWidth, panelHeight);

    drawHighlightBar (g);

    const float ox = (float) offsetX, oy = (float) offsetY;
    const auto left = juce::Justification::centredLeft;

    if (displayType != multiDisplay)
    {
        g.setColour (juce::Colour (0xffd0a304));
        g.setFont (juce::Font ("Arial", 12.0f * scale, juce::Font::plain));
        drawText (g, categoryText (category, subCategory), ox + 4, oy + 104, 108, 13, left);
        drawText (g, infoText2, ox + 4, oy - 14, 130, 14, left);
        drawText (g, infoText3, ox, oy + 104, 204, 14, juce::Justification::centredRight);
    }

    const juce::Font bold (fontName, 17.0f * scale, juce::Font::bold);
    g.setFont (bold);
    g.setColour (juce::Colour (0xffeeeeee));
    drawText (g, nameText, ox + 50, oy + 32, 200, 12, left);
    g.setColour (juce::Colour (0xffe0e0e0));
    drawText (g, getNumberText(), ox + 4, oy + 32, 130, 12, left);
}

void LCD_Comp::mouseDown (const juce::MouseEvent& e)
{
    // Zones are measured in scaled pixels. Below row 32 is the lower zone; above it, right of
    // column 62 is upper right, and the rest is upper left.
    if ((float) e.y > 32.0f * scale)
        clickCode = clickLower;
    else if ((float) e.x > 62.0f * scale)
        clickCode = clickUpperRight;
    else
        clickCode = clickUpperLeft;
    // Delivered now: an asynchronous message would merge with the release's and the owner would
    // only ever see 506 for a quick click.
    sendSynchronousChangeMessage();
}

void LCD_Comp::mouseUp (const juce::MouseEvent&)
{
    // The release is posted asynchronously, after the press has already been delivered.
    clickCode = clickReleased;
    sendChangeMessage();
}
