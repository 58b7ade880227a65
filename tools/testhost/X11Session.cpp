/*
 * On Windows every method is an inert stub that reports 0, false or an empty list, and only open
 * sets an error text. Elsewhere open loads libX11 (and, optionally, libXtst) with dlopen, connects
 * to the display, installs a counting error handler and interns a set of window-manager atoms.
 * Every other method looks up the Xlib or XTest function it needs by name through sym on each
 * call. Each one does nothing, or returns 0 or false, when the display, a library or a symbol is
 * missing, so open must succeed before anything else has an effect. close drops the display but
 * keeps both library handles.
 */
#include "X11Session.h"

#if defined(_WIN32)

X11Session::~X11Session() {}
int X11Session::errorCount() { return 0; }
// open is the only stub that sets lastError; the rest report nothing so callers skip the X11
// steps.
bool X11Session::open() { lastError = "no X11 on this platform"; return false; }
unsigned long X11Session::createWindow (int, int, int, int) { return 0; }
void X11Session::destroyWindow (unsigned long) {}
void X11Session::resizeWindow (unsigned long, int, int) {}
void X11Session::showWindow (unsigned long, bool) {}
bool X11Session::windowSize (unsigned long, int&, int&) { return false; }
unsigned long X11Session::firstChild (unsigned long) { return 0; }
std::vector<X11Session::TopLevel> X11Session::shownTopLevels() { return {}; }
unsigned long X11Session::rootWindow() { return 0; }
bool X11Session::movePointer (int, int) { return false; }
bool X11Session::pressButton (bool) { return false; }
bool X11Session::turnWheel (bool) { return false; }
bool X11Session::capture (unsigned long, int, int, std::vector<unsigned char>&, int, int) { return false; }
void X11Session::flush() {}
void X11Session::close() {}

#else

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace
{
    // The few Xlib declarations needed, as the library defines them.
    using Display = void;
    using Window = unsigned long;
    // The handler reads error_code and request_code through this struct, so its fields must keep
    // Xlib's order and types.
    struct XErrorEvent { int type; Display* display; unsigned long resourceid, serial; unsigned char error_code, request_code, minor_code; };
    using ErrorHandler = int (*) (Display*, XErrorEvent*);
    // XGetWindowAttributes writes the whole struct, so it must match Xlib's layout field for
    // field, even though shownTopLevels reads only the position, size, border and map_state.
    struct XWindowAttributes { int x, y, width, height, border_width, depth; void* visual; Window root; int c_class, bit_gravity,
                               win_gravity, backing_store; unsigned long backing_planes, backing_pixel; int save_under;
                               unsigned long colormap; int map_installed, map_state; long all_event_masks, your_event_mask,
                               do_not_propagate_mask; int override_redirect; void* screen; };
    // Xlib's map_state for a window that is mapped and whose ancestors are all mapped.
    constexpr int isViewable = 2;

    // The handler is a plain function with no session pointer, so this single counter collects
    // errors from every session in the process.
    std::atomic<int> errors { 0 };

    // Returning 0 lets Xlib carry on; a null event prints -1 for both codes.
    int quietErrorHandler (Display*, XErrorEvent* e)
    {
        ++errors;
        std::fprintf (stderr, "X error %d (request %d) ignored\n", e != nullptr ? e->error_code : -1, e != nullptr ? e->request_code : -1);
        return 0;
    }

    // A library that failed to load and a symbol that is absent both give null, so one null check
    // in each caller covers both cases; a null xtst makes every XTest lookup fail this way.
    template <typename Fn>
    Fn sym (void* lib, const char* name)
    {
        return lib != nullptr ? reinterpret_cast<Fn> (dlsym (lib, name)) : nullptr;
    }
}

X11Session::~X11Session()
{
    close();
}

int X11Session::errorCount()
{
    // Nothing here resets errors, so the count runs across every open and close in the process.
    return errors.load();
}

bool X11Session::open()
{
    // A second open on a live session succeeds without loading or connecting again.
    if (display != nullptr)
        return true;
    // The check comes before dlopen, so a machine without a display never loads libX11.
    if (std::getenv ("DISPLAY") == nullptr)
    {
        lastError = "no DISPLAY";
        return false;
    }
    // RTLD_GLOBAL makes these symbols available for resolving libraries loaded later.
    x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (x11 == nullptr)
    {
        lastError = "no libX11";
        return false;
    }
    // A failure here is not an error: only the pointer methods depend on this handle, and they
    // then return false.
    xtst = dlopen ("libXtst.so.6", RTLD_NOW | RTLD_GLOBAL);

    auto openDisplay = sym<Display* (*) (const char*)> (x11, "XOpenDisplay");
    auto setErrorHandler = sym<ErrorHandler (*) (ErrorHandler)> (x11, "XSetErrorHandler");
    // A null name makes XOpenDisplay use $DISPLAY.
    display = openDisplay != nullptr ? openDisplay (nullptr) : nullptr;
    if (display == nullptr)
    {
        lastError = "cannot open the display";
        return false;
    }
    // Xlib's own handler ends the process on any error; hosts keep going.
    if (setErrorHandler != nullptr)
        setErrorHandler (&quietErrorHandler);

    // A desktop's window manager defines these; a bare server does not, and toolkits that look them
    // up "only if they exist" would otherwise send requests naming no atom.
    if (auto intern = sym<unsigned long (*) (Display*, const char*, int)> (x11, "XInternAtom"))
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                  "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                  "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS",
                                  "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE_FULLSCREEN" })
            intern (display, name, 0);
    // Waits until the server has handled the atom requests, so the atoms exist before open
    // returns.
    flush();
    return true;
}

unsigned long X11Session::createWindow (int width, int height, int x, int y)
{
    if (display == nullptr)
        return 0;
    // Both border and background are the screen's black pixel, and the border is 0 wide.
    auto defaultScreen = sym<int (*) (Display*)> (x11, "XDefaultScreen");
    auto rootWindow = sym<Window (*) (Display*, int)> (x11, "XRootWindow");
    auto blackPixel = sym<unsigned long (*) (Display*, int)> (x11, "XBlackPixel");
    auto create = sym<Window (*) (Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long)> (x11, "XCreateSimpleWindow");
    auto map = sym<int (*) (Display*, Window)> (x11, "XMapWindow");
    auto sync = sym<int (*) (Display*, int)> (x11, "XSync");
    if (defaultScreen == nullptr || rootWindow == nullptr || create == nullptr || map == nullptr)
        return 0;

    const int screen = defaultScreen (display);
    const Window w = create (display, rootWindow (display, screen), x, y, (unsigned) width, (unsigned) height, 0,
                             blackPixel (display, screen), blackPixel (display, screen));
    map (display, w);
    // Waiting here means the window exists and has been mapped on the server before its id is
    // handed out.
    if (sync != nullptr)
        sync (display, 0);
    return w;
}

void X11Session::destroyWindow (unsigned long window)
{
    auto destroy = sym<int (*) (Display*, Window)> (x11, "XDestroyWindow");
    if (display != nullptr && window != 0 && destroy != nullptr)
        destroy (display, window);
    flush();
}

void X11Session::resizeWindow (unsigned long window, int width, int height)
{
    auto resize = sym<int (*) (Display*, Window, unsigned, unsigned)> (x11, "XResizeWindow");
    // XResizeWindow takes unsigned sizes, so zero or negative ones are dropped rather than cast.
    if (display != nullptr && window != 0 && resize != nullptr && width > 0 && height > 0)
        resize (display, window, (unsigned) width, (unsigned) height);
    flush();
}

void X11Session::showWindow (unsigned long window, bool shown)
{
    // Mapping and unmapping share one signature, so the flag only picks the symbol.
    auto change = sym<int (*) (Display*, Window)> (x11, shown ? "XMapWindow" : "XUnmapWindow");
    auto sync = sym<int (*) (Display*, int)> (x11, "XSync");
    if (display == nullptr || window == 0 || change == nullptr)
        return;
    change (display, window);
    if (sync != nullptr)
        sync (display, 0);
}

bool X11Session::windowSize (unsigned long window, int& width, int& height)
{
    auto getGeometry = sym<int (*) (Display*, Window, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*)> (x11, "XGetGeometry");
    if (display == nullptr || window == 0 || getGeometry == nullptr)
        return false;
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    // A zero result leaves width and height untouched; a bad window also reaches the error
    // handler.
    if (getGeometry (display, window, &root, &x, &y, &w, &h, &border, &depth) == 0)
        return false;
    width = (int) w;
    height = (int) h;
    return true;
}

unsigned long X11Session::firstChild (unsigned long window)
{
    auto queryTree = sym<int (*) (Display*, Window, Window*, Window*, Window**, unsigned*)> (x11, "XQueryTree");
    auto xfree = sym<int (*) (void*)> (x11, "XFree");
    if (display == nullptr || queryTree == nullptr)
        return 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (queryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;
    // The child is copied before the list is freed; XQueryTree lists children bottom-most first.
    const Window first = count > 0 ? children[0] : 0;
    if (children != nullptr && xfree != nullptr)
        xfree (children);
    return first;
}

unsigned long X11Session::rootWindow()
{
    auto defaultScreen = sym<int (*) (Display*)> (x11, "XDefaultScreen");
    auto root = sym<Window (*) (Display*, int)> (x11, "XRootWindow");
    return display != nullptr && defaultScreen != nullptr && root != nullptr ? root (display, defaultScreen (display)) : 0;
}

std::vector<X11Session::TopLevel> X11Session::shownTopLevels()
{
    auto queryTree = sym<int (*) (Display*, Window, Window*, Window*, Window**, unsigned*)> (x11, "XQueryTree");
    auto attributes = sym<int (*) (Display*, Window, XWindowAttributes*)> (x11, "XGetWindowAttributes");
    auto xfree = sym<int (*) (void*)> (x11, "XFree");
    std::vector<TopLevel> shown;
    const Window rootId = rootWindow();
    if (rootId == 0 || queryTree == nullptr || attributes == nullptr)
        return shown;
    // Pending requests reach the server first, so windows just created or mapped appear in the
    // tree.
    flush();
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (queryTree (display, rootId, &root, &parent, &children, &count) == 0)
        return shown;
    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes a {};
        // A child that fails the query, for example one destroyed meanwhile, is skipped. The box
        // includes the border on both sides: a 300-pixel-wide window with a 1-pixel border is
        // reported 302 wide.
        if (attributes (display, children[i], &a) != 0 && a.map_state == isViewable)
            shown.push_back ({ children[i], a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width });
    }
    if (children != nullptr && xfree != nullptr)
        xfree (children);
    return shown;
}

bool X11Session::movePointer (int x, int y)
{
    auto motion = sym<int (*) (Display*, int, int, int, unsigned long)> (xtst, "XTestFakeMotionEvent");
    // The call gives 0 when the server lacks the extension, as a missing library gives no call.
    if (display == nullptr || motion == nullptr || motion (display, -1, x, y, 0) == 0)
        return false;
    flush();
    return true;
}

bool X11Session::pressButton (bool down)
{
    auto button = sym<int (*) (Display*, unsigned, int, unsigned long)> (xtst, "XTestFakeButtonEvent");
    // Button 1 is the primary button; down selects press, otherwise release.
    if (display == nullptr || button == nullptr || button (display, 1, down ? 1 : 0, 0) == 0)
        return false;
    flush();
    return true;
}

bool X11Session::turnWheel (bool up)
{
    auto button = sym<int (*) (Display*, unsigned, int, unsigned long)> (xtst, "XTestFakeButtonEvent");
    // Only the press decides the result; the release that follows is sent without checking it.
    if (display == nullptr || button == nullptr || button (display, up ? 4u : 5u, 1, 0) == 0)
        return false;
    button (display, up ? 4u : 5u, 0, 0);
    flush();
    return true;
}

void X11Session::flush()
{
    // XSync with discard 0 waits until the server has handled every request, so any errors have
    // reached the handler by the time it returns.
    auto sync = sym<int (*) (Display*, int)> (x11, "XSync");
    if (display != nullptr && sync != nullptr)
        sync (display, 0);
}

void X11Session::close()
{
    auto closeDisplay = sym<int (*) (Display*)> (x11, "XCloseDisplay");
    if (display != nullptr && closeDisplay != nullptr)
        closeDisplay (display);
    // Cleared even when XCloseDisplay is missing, so isOpen turns false either way.
    display = nullptr;
    // The libraries stay loaded: the plug-in may hold the same ones.
}

bool X11Session::capture (unsigned long window, int width, int height, std::vector<unsigned char>& rgb, int x0, int y0)
{
    // The start of Xlib's XImage, as the library lays it out.
    struct XImagePrefix { int width, height, xoffset, format; char* data; int byte_order, bitmap_unit, bitmap_bit_order,
                          bitmap_pad, depth, bytes_per_line, bits_per_pixel; };
    // Only these leading fields are read, so the rest of XImage never needs declaring.
    auto getImage = sym<XImagePrefix* (*) (Display*, Window, int, int, unsigned, unsigned, unsigned long, int)> (x11, "XGetImage");
    auto destroyImage = sym<int (*) (XImagePrefix*)> (x11, "XDestroyImage");
    if (display == nullptr || getImage == nullptr)
        return false;
    flush();
    // The coordinates are relative to the window, and the plane mask of all ones keeps every bit
    // of each pixel.
    auto* img = getImage (display, window, x0, y0, (unsigned) width, (unsigned) height, ~0ul, 2 /* ZPixmap */);
    if (img == nullptr)
        return false;
    // Any other depth leaves rgb unchanged and returns false.
    const bool ok = img->bits_per_pixel == 32;
    if (ok)
    {
        // Three bytes per pixel: a 4 by 2 capture gives 24 bytes.
        rgb.resize ((size_t) width * (size_t) height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Rows are stepped by bytes_per_line because they may be padded; with 40 bytes per
                // line, pixel (3, 1) starts at byte 40 + 12 = 52, and for width 4 it lands at
                // output byte (1 * 4 + 3) * 3 = 21.
                const auto* p = reinterpret_cast<const unsigned char*> (img->data + y * img->bytes_per_line + x * 4);
                auto* q = &rgb[((size_t) y * (size_t) width + (size_t) x) * 3];
                q[0] = p[2]; q[1] = p[1]; q[2] = p[0];   // little-endian BGRX
            }
    }
    // The image is freed whether or not it was converted.
    if (destroyImage != nullptr)
        destroyImage (img);
    return ok;
}

#endif
