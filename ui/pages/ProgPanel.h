#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class EditorSession;
class ObjectBankStore;
class StsBut;
class StsGrid;

// The program browser laid over the program page: the program list, the bank and category filter
// buttons, the keypad and CLOSE. It decides nothing: the page listens to every button and to the
// list and carries out each choice; the panel holds the content, its layout and the list's filter.
class ProgPanel : public juce::Component
{
public:
    // Button identifiers.
    enum ButtonId
    {
        idClose = 0,
        idFactory = 0, idUser = 1, idAll = 200,
        idFirstCategory = 100,
        idClear = 99, idEnter = 100, idPrevious = 200, idNext = 201
    };

    // List filters (of the bank store's id lists).
    enum Filter { filterBank = 1, filterCategory = 2, filterAll = 4 };

    static constexpr int numCategories = 15;
    static constexpr int numKeypadButtons = 14;
    static constexpr int contentHeightOpen = 598;
    static constexpr juce::uint32 fillColour = 0xff131313;

    // The list shows the bank's programs; the session, when given, records the panel's page code.
    ProgPanel (const ObjectBankStore* programs, EditorSession* session);
    ~ProgPanel() override;

    // Opens the panel over a page of the given size for the channel.
    void openPanel (int channel, int width, int height);
    // Places the list and the buttons relative to the content area.
    void placeChildren();

    // Stores the filter, reloads the list with it and lights the one button that names it, so the
    // lit button always says what the list holds (a filter no button names lights none).
    void applyFilter (int filter, int argument);

    StsGrid& getList() const noexcept                     { return *list; }
    StsBut& getCloseButton() const noexcept               { return *closeButton; }
    StsBut& getBankButton (int i) const                   { return *bankButtons[(size_t) i]; }
    StsBut& getCategoryButton (int i) const               { return *categoryButtons[(size_t) i]; }
    StsBut& getKeypadButton (int i) const                 { return *keypadButtons[(size_t) i]; }
    // The keypad button with an identifier; null when there is none.
    StsBut* findKeypadButton (int id) const;

    // Which group a button belongs to, and its index there; -1 when it is not one of them.
    int bankIndexOf (const StsBut* b) const noexcept;
    int categoryIndexOf (const StsBut* b) const noexcept;
    int keypadIndexOf (const StsBut* b) const noexcept;

    int getListFilter() const noexcept                    { return listFilter; }
    int getListFilterArgument() const noexcept            { return listFilterArgument; }
    int getLitBankButton() const noexcept                 { return litBankButton; }
    int getLitCategoryButton() const noexcept             { return litCategoryButton; }
    int getPanelChannel() const noexcept                  { return panelChannel; }
    juce::Rectangle<int> getListBounds() const noexcept   { return listBounds; }
    juce::Rectangle<int> getContentArea() const noexcept  { return { contentX, contentY, contentWidth, contentHeight }; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}

    bool shown = false;

    static constexpr int bankCount = 3;

private:
    StsBut& makeButton (std::unique_ptr<StsBut>& slot, const juce::String& caption, int id, float fontHeight,
                        int x, int y, int w, int h);
    void lightFilterButton();

    EditorSession* session;
    std::array<std::unique_ptr<StsBut>, bankCount> bankButtons;
    std::array<std::unique_ptr<StsBut>, numCategories> categoryButtons;
    std::array<std::unique_ptr<StsBut>, numKeypadButtons> keypadButtons;
    int litBankButton = 0, litCategoryButton = 0;
    std::unique_ptr<StsGrid> list;
    std::unique_ptr<StsBut> closeButton;
    int panelChannel = 0;
    int listFilter = 0, listFilterArgument = 0;
    int contentX = 0, contentY = 0, contentWidth = 0, contentHeight = 0;
    juce::Rectangle<int> listBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgPanel)
};
