#include "platform/afx/wx/icon_image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <wx/bitmap.h>
#include <wx/icon.h>

#include <cstring>

#include "platform/afx/xpm_image.h"

namespace afx::wx {

// The toolkit's own XPM reader, and its way from an image to a bitmap, cost some milliseconds
// for each of the larger images at every start. Ours reads the form our resources use straight
// into the pixel buffer the window's icon list takes, and leaves anything else to the toolkit.
wxIcon IconFromXpm(const char* const* xpm) {
    const auto decoded = DecodeXpm(xpm);
    if (!decoded) return wxIcon(xpm);
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, decoded->width, decoded->height);
    if (pixbuf == nullptr) return wxIcon(xpm);
    const auto rowBytes = static_cast<std::size_t>(decoded->width) * 4;
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (std::size_t y = 0; y < static_cast<std::size_t>(decoded->height); ++y)
        std::memcpy(pixels + y * stride, decoded->rgba.data() + y * rowBytes, rowBytes);
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(pixbuf));  // the bitmap takes over the pixbuf
    return icon;
}

}  // namespace afx::wx
