#pragma once

// A connection to the X server for the test host, with libX11 (and libXtst for pointer input) loaded
// at run time, so the host itself links no X library. It gives a plug-in editor a parent window as a
// DAW would, installs a non-fatal X error handler as DAWs do, and can move and press the pointer.

#include <string>
#include <vector>

class X11Session
{
public:
    X11Session() = default;
    ~X11Session();

    // Connects to $DISPLAY; false (with error() set) when there is no display or no libX11.
    bool open();
    const std::string& error() const noexcept { return lastError; }
    bool isOpen() const noexcept              { return display != nullptr; }

    // A plain top-level window of the given size at (x, y) of the screen, mapped; returns its id (0 on
    // failure).
    unsigned long createWindow (int width, int height, int x = 0, int y = 0);
    void destroyWindow (unsigned long window);
    void resizeWindow (unsigned long window, int width, int height);
    // Maps or unmaps the window (its children go off the screen with it, still mapped themselves).
    void showWindow (unsigned long window, bool shown);

    // Window geometry as the server sees it (the plug-in's child windows included).
    bool windowSize (unsigned long window, int& width, int& height);
    unsigned long firstChild (unsigned long window);

    // A window directly under the root (a program's own top-level window) and where it is on screen.
    struct TopLevel
    {
        unsigned long window = 0;
        int x = 0, y = 0, width = 0, height = 0;
    };
    // The top-level windows shown now, bottom to top.
    std::vector<TopLevel> shownTopLevels();
    unsigned long rootWindow();

    // Pointer input through the XTest extension; false when it is not available.
    bool movePointer (int x, int y);
    bool pressButton (bool down);
    // One notch of the wheel (buttons 4 up and 5 down), pressed and released.
    bool turnWheel (bool up);

    // The window's pixels as 8-bit RGB rows (width x height from (x, y)); false when the server's
    // format is not 32 bits per pixel.
    bool capture (unsigned long window, int width, int height, std::vector<unsigned char>& rgb, int x = 0, int y = 0);

    void flush();
    void close();

    // Errors the server reported since the connection was opened (the handler never exits).
    static int errorCount();

private:
    void* x11 = nullptr;
    void* xtst = nullptr;
    void* display = nullptr;
    std::string lastError;
};
