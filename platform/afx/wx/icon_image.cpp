#include "platform/afx/wx/icon_image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <wx/bitmap.h>
#include <wx/icon.h>

#include <cstddef>

#include "platform/afx/xpm_image.h"

namespace afx::wx {

// The toolkit's own XPM reader, and its way from an image to a bitmap, cost some milliseconds
// for each of the larger images at every start. Ours reads the form our resources use straight
// into the pixel buffer the window's icon list takes, and leaves anything else to the toolkit.
wxIcon IconFromXpm(const char* const* xpm) {
    const auto size = ReadXpmSize(xpm);
    GdkPixbuf* pixbuf =
        size ? gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size->width, size->height) : nullptr;
    if (pixbuf == nullptr) return wxIcon(xpm);
    if (!DecodeXpmInto(xpm, gdk_pixbuf_get_pixels(pixbuf),
                       static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf)))) {
        g_object_unref(pixbuf);
        return wxIcon(xpm);
    }
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(pixbuf));  // the bitmap takes over the pixbuf
    return icon;
}

}  // namespace afx::wx
