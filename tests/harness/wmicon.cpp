// Prints the icon that a window's WM_HINTS name, for the window scenarios:
// a line "WIDTH HEIGHT", then one line per row of the icon with each pixel as
// RRGGBB, the colour the screen shows, or "-" where the icon's mask leaves it
// out. The display is $DISPLAY.
//
//     wizwmicon 0x200007

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int fault(const char* what)
{
    std::fprintf(stderr, "wizwmicon: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return fault("usage: wizwmicon WINDOW_ID");
    char* end = nullptr;
    const Window window = std::strtoul(argv[1], &end, 0);
    if (end == argv[1] || *end != '\0' || window == 0)
        return fault("not a window id");
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return fault("cannot open the display");

    XWMHints* hints = XGetWMHints(display, window);
    if (!hints)
        return fault("the window has no WM_HINTS");
    if (!(hints->flags & IconPixmapHint))
        return fault("the window's WM_HINTS name no icon pixmap");
    const Pixmap icon = hints->icon_pixmap;
    const Pixmap mask = hints->flags & IconMaskHint ? hints->icon_mask : None;
    XFree(hints);

    Window root;
    int x, y;
    unsigned width, height, border, depth;
    if (!XGetGeometry(display, icon, &root, &x, &y, &width, &height, &border, &depth))
        return fault("the icon pixmap cannot be read");
    XImage* image = XGetImage(display, icon, 0, 0, width, height, AllPlanes, ZPixmap);
    XImage* shape = mask != None ? XGetImage(display, mask, 0, 0, width, height, 1, XYPixmap)
                                 : nullptr;
    if (!image || (mask != None && !shape))
        return fault("the icon's pixels cannot be fetched");

    // The icon is drawn in the screen's colours, so the default colour map
    // turns its pixel values into the colours shown.
    std::vector<XColor> colours(static_cast<size_t>(width) * height);
    for (unsigned row = 0; row < height; row++)
        for (unsigned column = 0; column < width; column++)
            colours[row * width + column].pixel = XGetPixel(image, column, row);
    XQueryColors(display, DefaultColormap(display, DefaultScreen(display)), colours.data(),
                 static_cast<int>(colours.size()));

    std::printf("%u %u\n", width, height);
    for (unsigned row = 0; row < height; row++) {
        for (unsigned column = 0; column < width; column++) {
            const XColor& c = colours[row * width + column];
            if (column)
                std::putchar(' ');
            if (shape && !XGetPixel(shape, column, row))
                std::putchar('-');
            else
                std::printf("%02X%02X%02X", c.red >> 8, c.green >> 8, c.blue >> 8);
        }
        std::putchar('\n');
    }
    XDestroyImage(image);
    if (shape)
        XDestroyImage(shape);
    XCloseDisplay(display);
    return 0;
}
