#pragma once

// Editor state that outlives one editor window: the next window opens where the last one was.
// Message thread.
class EditorSession
{
public:
    virtual ~EditorSession() = default;

    virtual bool isAboutShown() const noexcept = 0;
    virtual void setAboutShown (bool shown) noexcept = 0;
    virtual void setMidiChannel (int channel) noexcept = 0;   // 0..15
    virtual bool isKeyboardShown() const noexcept = 0;
    virtual void setKeyboardShown (bool shown) noexcept = 0;
    virtual int getSelectedMulti() const noexcept = 0;
    virtual void setSelectedMulti (int multi) noexcept = 0;
    virtual int getCurrentPage() const noexcept = 0;
    virtual int getPreviousPage() const noexcept = 0;
    virtual void recordPage (int pageCode) = 0;
    // The editor's size, kept in the settings for the next window.
    virtual void setEditorSize (int width, int height) = 0;
};
